/*
 * Converts a MafTable to and from tab-separated text. Copying writes one volts/flow line for each
 * row from 1 to count. Pasting splits the text into lines and rebuilds the table's grid from them.
 * Paste checks the line count against kMaxMafRows before it changes anything in the table. It then
 * turns sampling off, clears the fit points, resets the rows and fills every cell. Only after that
 * does it set the count, the pasted flag and the y range.
 */
#include "maf/MafClipboard.h"

#include "maf/MafNumbers.h"
#include "util/Format.h"

#include <vector>

namespace calvane::maf {

namespace {

// The lines of a text without their line ends; a final line end starts no further line.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Empty text yields no lines, so pasting it leaves a table of zero rows. Text such as "a\n\nb"
    // yields "a", "" and "b", and the empty middle line becomes a row with volts 0 and flow 0.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // When no '\n' is left, end is the text size, so start passes the size and the loop stops.
        // A trailing "\n" therefore adds no empty line.
        start = end + 1;
    }
    return lines;
}

// "%f": single precision, 0 when the text holds no number there.
float scanFloat(std::string_view line, std::size_t& pos) {
    return static_cast<float>(readReal(line, pos).value_or(0.0));
}

} // namespace

std::string clipboardText(const MafTable& table) {
    std::string text;
    for (int row = 1; row <= table.count(); ++row)
        text += strprintf("%10.6f\t%10.6f\n", table.volts(row), table.flow(row));
    return text;
}

Status pasteClipboardText(MafTable& table, std::string_view text) {
    const std::vector<std::string_view> lines = linesOf(text);
    if (lines.size() > static_cast<std::size_t>(kMaxMafRows))
        return Status::failure(strprintf("the clipboard holds %zu lines; a MAF table takes at "
                                         "most %d rows: nothing was pasted",
                                         lines.size(), kMaxMafRows));
    table.setSampleActive(false);
    table.fit().SetNumberPoints(0);
    table.resetRows(static_cast<int>(lines.size()));
    const MafScales scales = table.scales();
    TextGrid& grid = table.grid();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t pos = 0;
        const float volts = scanFloat(lines[i], pos);
        // The flow is read only when the volts read moved pos past the line's start. Otherwise the
        // row's flow is 0.
        const float flow = pos > 0 ? scanFloat(lines[i], pos) : 0.0f;
        const int row = static_cast<int>(i) + 1;
        grid.setCell(row, colLabel, std::to_string(row));
        grid.setCell(row, colVolts, formatReal(volts));
        grid.setCell(row, colFlow, formatReal(flow));
        // The raw words use the scales held before the loop: volts times scales.x, and flow times
        // scales.y.
        grid.setCell(row, colRawX,
                     strprintf("%04X", wordOf(static_cast<double>(volts) * scales.x)));
        grid.setCell(row, colRawY, strprintf("%04X", wordOf(static_cast<double>(flow) * scales.y)));
    }
    table.setCount(static_cast<int>(lines.size()));
    table.setPasted(true);
    table.updateYRange();
    return Status::success();
}

} // namespace calvane::maf
