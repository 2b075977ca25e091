/*
 * Implements the def subcommands, which runDef selects by the first word. show prints a
 * definition's rows, load loads one and reports its warnings, import builds one from a
 * tab-separated text file, and import-xdf converts an XDF with an optional report. unscramble
 * writes a plain copy of a definition file, and scramble scrambles one in place by path. Each
 * subcommand parses its own words with CliArgs and turns a failed Status or Result into fail's
 * exit status.
 */
#include "CliArgs.h"
#include "Commands.h"

#include "defs/DefFile.h"
#include "defs/Scramble.h"
#include "formats/xdf/XdfImport.h"
#include "util/FileIO.h"

#include <fstream>
#include <iostream>

namespace calvane::cli {

namespace {

void printRows(const TextGrid& grid) {
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.colCount(); ++c) {
            if (c > 0)
                std::cout << '\t';
            std::cout << grid.cell(r, c);
        }
        std::cout << '\n';
    }
}

// Splits at every tab and keeps empty cells. "a\t\tb" gives "a", "" and "b", a trailing tab gives
// a trailing empty cell, and an empty line gives one empty cell.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const auto tab = line.find('\t', start);
        cells.push_back(
            line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return cells;
}

// The first line must be exactly the column names, in order. Each later non-empty line is appended
// as a row of at most kDefColumnCount cells, each no longer than 255 bytes, and the first bad line
// stops the import with its line number.
Result<DefFile> importRows(const std::string& path) {
    if (const Status regular = checkRegularFile(path); !regular)
        return regular;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Status::failure(path + ": cannot open for reading");
    DefFile def;
    // The cell table is sized to one row of the full column count before any data rows are
    // appended after it.
    def.cells().resize(1, kDefColumnCount);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // A carriage return left by CRLF line endings is dropped, so it does not end up in the
        // last header name or the last cell.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto cells = splitTabs(line);
        const std::string where = path + ": line " + std::to_string(lineNumber);
        if (lineNumber == 1) {
            if (cells.size() != kDefColumnCount)
                return Status::failure(where + ": the header must hold the 19 column names");
            for (int c = 0; c < kDefColumnCount; ++c)
                if (cells[static_cast<std::size_t>(c)] !=
                    kDefColumnNames[static_cast<std::size_t>(c)])
                    return Status::failure(
                        where + ": column " + std::to_string(c + 1) + " is \"" +
                        cells[static_cast<std::size_t>(c)] + "\", expected " +
                        std::string(kDefColumnNames[static_cast<std::size_t>(c)]));
            // The header is only checked; it is never appended as a row.
            continue;
        }
        // Only truly empty lines are skipped; a line holding only tabs becomes a row of empty
        // cells.
        if (line.empty())
            continue;
        // A row with fewer cells than the column count is accepted; only extra cells are refused.
        if (cells.size() > kDefColumnCount)
            return Status::failure(where + ": more than 19 cells");
        for (const auto& cell : cells)
            if (cell.size() > 255)
                return Status::failure(where + ": a cell is longer than 255 bytes");
        def.cells().appendRow(cells);
    }
    // A file with no lines never reaches the header check, so it is refused here.
    if (lineNumber == 0)
        return Status::failure(path + ": empty file, expected the 19 column names");
    return def;
}

int defShow(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(1);
    const std::string path = args.positional()[0];
    auto rows = readDefinitionRows(path);
    if (!rows)
        return fail(rows.message());
    printRows(rows->rows);
    return kExitOk;
}

int defLoad(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(1);
    const std::string path = args.positional()[0];
    // LoadDefFile starts a new definition for a missing file; here that is an error.
    if (const Status regular = checkRegularFile(path); !regular)
        return fail(regular.message());
    DefFile def;
    auto report = LoadDefFile(def, path);
    if (!report)
        return fail(report.message());
    // Warnings go to stderr, so stdout holds only the rows.
    for (const auto& warning : report->warnings)
        std::cerr << "calvane-cli: warning: " << warning << '\n';
    printRows(def.cells());
    return kExitOk;
}

int defImport(const Words& words) {
    CliArgs args(words, {"-o"});
    args.expectPositional(1);
    const std::string out = args.requireOption("-o");
    auto def = importRows(args.positional()[0]);
    if (!def)
        return fail(def.message());
    auto saved = SaveDefFile(*def, out);
    if (!saved)
        return fail(saved.message());
    // The path SaveDefFile reports is printed, not the -o text as given.
    std::cout << saved->string() << '\n';
    return kExitOk;
}

// Everything is checked before anything is written: a refused XDF, an unwritable report or
// definition leaves no half of the pair behind.
int defImportXdf(const Words& words) {
    CliArgs args(words, {"-o", "--report"});
    args.expectPositional(1);
    const std::string out = args.requireOption("-o");
    auto imported = importXdfFile(args.positional()[0]);
    if (!imported)
        return fail(imported.message());
    if (const auto reportPath = args.option("--report")) {
        const std::string text = reportText(imported->report);
        // The report text is handed to writeFileAtomic as raw bytes.
        const Status written = writeFileAtomic(
            *reportPath,
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        if (!written)
            return fail(written.message());
    }
    auto saved = SaveDefFile(imported->definition, out);
    if (!saved)
        return fail(saved.message());
    // The import summary is printed just before the saved path.
    std::cout << summaryText(imported->report) << saved->string() << '\n';
    return kExitOk;
}

int defUnscramble(const Words& words) {
    CliArgs args(words, {"-o"});
    args.expectPositional(1);
    const std::string out = args.requireOption("-o");
    const std::string path = args.positional()[0];
    auto plain = UnscrambleDefFile(path);
    if (!plain)
        return fail(plain.message());
    // The unscrambled bytes go to the -o file through writeFileAtomic.
    const Status written = writeFileAtomic(out, *plain);
    if (!written)
        return fail(written.message());
    return kExitOk;
}

int defScramble(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(1);
    const std::string path = args.positional()[0];
    // ScrambleDefFile gets only the path, so -o is not accepted, and nothing is printed on
    // success.
    const Status scrambled = ScrambleDefFile(path);
    if (!scrambled)
        return fail(scrambled.message());
    return kExitOk;
}

} // namespace

// The first word picks the subcommand and the rest go to it. An empty or unknown subcommand throws
// UsageError instead of returning a status.
int runDef(const Words& words) {
    if (words.empty())
        throw UsageError{
            "def needs a subcommand: show, load, import, import-xdf, unscramble, scramble"};
    const Words rest(words.begin() + 1, words.end());
    const std::string& sub = words[0];
    if (sub == "show")
        return defShow(rest);
    if (sub == "load")
        return defLoad(rest);
    if (sub == "import")
        return defImport(rest);
    if (sub == "import-xdf")
        return defImportXdf(rest);
    if (sub == "unscramble")
        return defUnscramble(rest);
    if (sub == "scramble")
        return defScramble(rest);
    throw UsageError{"unknown def subcommand " + sub};
}

} // namespace calvane::cli
