#include "CliArgs.h"
#include "Commands.h"

#include "Workbook.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <algorithm>
#include <iostream>

namespace calvane::cli {

namespace {

int dumpSheet(const CliArgs& args) {
    args.expectPositional(1);
    const std::string& file = args.positional()[0];
    Result<xls::Workbook> book = xls::readWorkbook(file);
    if (!book)
        return fail(book.message());
    const std::optional<std::string> name = args.option("--sheet");
    const auto sheet = std::find_if(book->sheets.begin(), book->sheets.end(), [&](const auto& s) {
        return !name || equalsNoCase(s.name, *name);
    });
    if (sheet == book->sheets.end())
        return fail(file + ": no sheet named " + *name);
    for (const auto& row : sheet->cells) {
        for (std::size_t c = 0; c < row.size(); ++c)
            std::cout << (c ? "\t" : "") << row[c];
        std::cout << '\n';
    }
    return kExitOk;
}

// Lines of tab-separated cells; a carriage return before a line end is dropped, and rows are
// padded to the widest.
xls::Sheet sheetFromText(const std::string& name, std::string_view text) {
    xls::Sheet sheet;
    sheet.name = name;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string> row;
        for (std::size_t start = 0;;) {
            const std::size_t tab = std::min(line.find('\t', start), line.size());
            row.emplace_back(line.substr(start, tab - start));
            if (tab == line.size())
                break;
            start = tab + 1;
        }
        sheet.cells.push_back(std::move(row));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    std::size_t width = 0;
    for (const auto& row : sheet.cells)
        width = std::max(width, row.size());
    for (auto& row : sheet.cells)
        row.resize(width);
    return sheet;
}

int putSheetFromText(const CliArgs& args) {
    args.expectPositional(2);
    const std::string& file = args.positional()[0];
    Result<Bytes> text = readFileBytes(args.positional()[1]);
    if (!text)
        return fail(text.message());
    const xls::Sheet sheet =
        sheetFromText(args.requireOption("--sheet"),
                      std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    const Status put = xls::putSheet(file, sheet);
    if (!put)
        return fail(put.message());
    return kExitOk;
}

} // namespace

int runXls(const Words& words) {
    if (words.empty())
        throw UsageError{"xls needs a subcommand: dump, put"};
    const std::string& sub = words[0];
    const CliArgs args(Words(words.begin() + 1, words.end()), {"--sheet"});
    if (sub == "dump")
        return dumpSheet(args);
    if (sub == "put")
        return putSheetFromText(args);
    throw UsageError{"unknown xls subcommand " + sub};
}

} // namespace calvane::cli
