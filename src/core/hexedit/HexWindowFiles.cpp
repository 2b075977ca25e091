/*
 * Decides how a hex window's contents are saved and reports on a byte save. The path helpers
 * choose between a text report and a byte file and settle the extension. textReportFileText
 * normalises line breaks before saveTextReport writes the result through writeFileAtomic, and
 * hexSaveNotice turns the save report's invalid and wide cell lists into a message.
 */
#include "HexWindowFiles.h"

#include "util/FileIO.h"
#include "util/Format.h"

#include <algorithm>
#include <span>
#include <vector>

namespace calvane {

namespace fs = std::filesystem;

bool isTextReportPath(std::string_view path) {
    constexpr std::string_view kExtension = ".txt";
    // Only the last four characters are compared, so a path of exactly ".TXT" counts and any
    // shorter path never does.
    return path.size() >= kExtension.size() &&
           equalsNoCase(path.substr(path.size() - kExtension.size()), kExtension);
}

fs::path forceTxtExtension(const fs::path& path) {
    fs::path out = path;
    // replace_extension also adds ".txt" to a name that has no extension.
    out.replace_extension(".txt");
    return out;
}

fs::path hexSaveAsTarget(const fs::path& chosen) {
    if (chosen.has_extension())
        return chosen;
    fs::path target = chosen;
    // operator+= appends to the filename, so "bin" becomes "bin.EEC".
    target += ".EEC";
    return target;
}

std::string textReportFileText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        out.append(text.substr(lineStart, i - lineStart));
        out += "\r\n";
        // A CR directly followed by LF is one break, so the LF is skipped. Example: "a\rb\n\n"
        // becomes "a\r\nb\r\n\r\n".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lineStart = i + 1;
    }
    // Text after the last break gets its own CR LF. When the text ends in a break, nothing is left
    // here.
    if (lineStart < text.size()) {
        out.append(text.substr(lineStart));
        out += "\r\n";
    }
    return out;
}

Status saveTextReport(const fs::path& path, std::string_view text) {
    const std::string content = textReportFileText(text);
    return writeFileAtomic(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(content.data()),
                                            content.size()));
}

namespace {

void listCells(std::string& out, const HexGrid& grid, const std::vector<std::size_t>& cells) {
    const std::size_t shown = std::min(cells.size(), kHexNoticeListLimit);
    for (std::size_t k = 0; k < shown; ++k) {
        const std::string_view text = grid.byteText(cells[k]);
        out += strprintf("%s \"%.*s\" -> %02lX\n",
                         hexAddr(static_cast<std::uint32_t>(cells[k])).c_str(),
                         static_cast<int>(text.size()), text.data(), scanHex(text) & 0xFF);
    }
    // Cells beyond kHexNoticeListLimit are only counted.
    if (cells.size() > shown)
        out += strprintf("... and %zu more\n", cells.size() - shown);
}

} // namespace

std::string hexSaveNotice(const HexGrid& grid, const HexSaveReport& report) {
    std::string out;
    if (!report.invalidCells.empty()) {
        out += "Cells that are not plain hexadecimal, with the byte written for each:\n";
        listCells(out, grid, report.invalidCells);
    }
    if (!report.wideCells.empty()) {
        out += "Cells holding more than a byte, written as their low 8 bits:\n";
        listCells(out, grid, report.wideCells);
    }
    // Every listed line ends in a newline, and the last one is removed so the notice has no
    // trailing break.
    if (!out.empty())
        out.pop_back();
    return out;
}

} // namespace calvane
