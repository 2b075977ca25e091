/*
 * Runs the xls subcommands. runXls takes the first word as the subcommand and builds a CliArgs
 * from the remaining words, with --sheet as the named option. It then hands them to dumpSheet,
 * which prints one sheet's rows as text lines, or to putSheetFromText, which parses a text file
 * into a sheet and stores it in the workbook.
 */
#include "CliArgs.h"
#include "Commands.h"

#include "Workbook.h"
#include "util/FileIO.h"
#include "util/Format.h"
#include "util/SheetText.h"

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
    // With no --sheet the predicate holds for every sheet, so the first sheet is printed; with a
    // name, the match ignores case and the first match wins.
    const auto sheet = std::find_if(book->sheets.begin(), book->sheets.end(), [&](const auto& s) {
        return !name || equalsNoCase(s.name, *name);
    });
    if (sheet == book->sheets.end())
        return fail(file + ": no sheet named " + *name);
    for (const auto& row : sheet->cells)
        std::cout << sheetTextLine(row) << '\n';
    return kExitOk;
}

int putSheetFromText(const CliArgs& args) {
    args.expectPositional(2);
    const std::string& file = args.positional()[0];
    Result<Bytes> text = readFileBytes(args.positional()[1]);
    if (!text)
        return fail(text.message());
    xls::Sheet sheet;
    sheet.name = args.requireOption("--sheet");
    sheet.cells =
        parseSheetText(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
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
