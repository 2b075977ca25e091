/*
 * Reads and writes PID lists and logs as workbook sheets. Loading goes through readFirstSheet or
 * firstSheet, which turn a workbook into its first sheet or its failure. Then pidListFrom or
 * logFrom builds a new grid and moves it over the caller's only once it is complete, so a failure
 * leaves that grid untouched. Saving builds a Sheet from the grid (pidListSheet, logSheet) and
 * hands it to putSheet. Streamed logs are cut into sheets of at most kMaxRows - 1 samples, each
 * repeating the titles, and readLogTable joins those sheets back together.
 */
#include "DatalogFiles.h"

#include "BiffRecords.h"
#include "datalog/CsvLog.h"
#include "datalog/LogStep.h"
#include "datalog/PidList.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane::xls {

namespace {

// Takes the workbook by value so its first sheet can be moved out rather than copied; a failed
// read passes its status on unchanged.
Result<Sheet> firstSheet(Result<Workbook> book) {
    if (!book)
        return book.status();
    return std::move(book->sheets.front()); // a read workbook has at least one sheet
}

Result<Sheet> readFirstSheet(const std::filesystem::path& file) {
    // A path that is not a regular file is refused before the workbook reader sees it.
    if (Status regular = checkRegularFile(file); !regular)
        return regular;
    return firstSheet(readWorkbook(file));
}

Status pidListFrom(Result<Sheet> sheet, TextGrid& grid) {
    if (!sheet)
        return sheet.status();
    // The list keeps all its columns even when the file holds fewer.
    TextGrid loaded(sheet->rowCount() + 1,
                    std::max<int>(sheet->colCount() + 1, datalog::kPidColumnCount));
    // Every stored cell moves one row down and one column right: row 0 takes the header from
    // setPidHeader, and column 0, the LOG column, stays empty. A sheet of 3 rows by 2 columns
    // lands in rows 1-3 and columns 1-2 of a 4-row grid.
    for (int r = 0; r < sheet->rowCount(); ++r)
        for (int c = 0; c < sheet->colCount(); ++c)
            loaded.setCell(r + 1, c + 1,
                           sheet->cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    datalog::setPidHeader(loaded);
    grid = std::move(loaded);
    return Status::success();
}

Status logFrom(Result<Sheet> sheet, TextGrid& grid) {
    if (!sheet)
        return sheet.status();
    // At least one row is kept, so an empty sheet still gives a grid with its fixed title row.
    TextGrid loaded(std::max(1, sheet->rowCount()), sheet->colCount(), 1, 0);
    for (int r = 0; r < sheet->rowCount(); ++r)
        loaded.setRow(r, sheet->cells[static_cast<std::size_t>(r)]);
    grid = std::move(loaded);
    return Status::success();
}

std::filesystem::path withExtension(const std::filesystem::path& file, const std::string& ext) {
    const std::string name = file.string();
    // The extension is expected in lower case and only the name's tail is lowered. So "DATA.PID"
    // stays as it is, while "data.pidx" becomes "data.pidx.pid".
    if (name.size() >= ext.size() && toLower(name.substr(name.size() - ext.size())) == ext)
        return file;
    return name + ext;
}

} // namespace

Status loadPidList(const std::filesystem::path& file, TextGrid& grid) {
    return pidListFrom(readFirstSheet(file), grid);
}

Status loadPidListBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                        TextGrid& grid) {
    return pidListFrom(firstSheet(readWorkbookBytes(bytes, name)), grid);
}

Sheet pidListSheet(const TextGrid& grid) {
    Sheet sheet;
    sheet.name = kPidSheet;
    // Row 0, the header, is not stored.
    for (int r = 1; r < grid.rowCount(); ++r) {
        const TextGrid::Row& row = grid.row(r);
        // Column 0, the LOG column, is dropped from each row; the min keeps an empty row from
        // stepping past its end.
        sheet.cells.emplace_back(row.begin() + std::min<std::ptrdiff_t>(1, std::ssize(row)),
                                 row.end());
    }
    return sheet;
}

Status savePidList(const std::filesystem::path& file, const TextGrid& grid) {
    return putSheet(file, pidListSheet(grid));
}

Status loadLog(const std::filesystem::path& file, TextGrid& grid) {
    return logFrom(readFirstSheet(file), grid);
}

Status loadLogBytes(std::span<const std::uint8_t> bytes, const std::string& name, TextGrid& grid) {
    return logFrom(firstSheet(readWorkbookBytes(bytes, name)), grid);
}

Result<datalog::LogTable> readLogTable(const std::filesystem::path& file) {
    if (Status regular = checkRegularFile(file); !regular)
        return regular;
    Result<Workbook> book = readWorkbook(file);
    if (!book)
        return book.status();
    datalog::LogTable table;
    for (std::size_t s = 0; s < book->sheets.size(); ++s) {
        const Sheet& sheet = book->sheets[s];
        // A later sheet counts only while its name keeps step with its place: index 1 must be "LOG
        // 2", index 2 "LOG 3". The first sheet that breaks the run ends the table, even if more
        // LOG sheets follow it.
        if (s > 0 && sheet.name != strprintf("%s %zu", kLogSheet, s + 1))
            break;
        // An empty sheet adds nothing; if it is the first sheet, the titles stay empty.
        if (sheet.cells.empty())
            continue;
        if (s == 0)
            table.titles = sheet.cells.front();
        // Every sheet's first row is its titles, since saveStreamedLog repeats them on each sheet,
        // so only the rows below are samples.
        table.rows.insert(table.rows.end(), sheet.cells.begin() + 1, sheet.cells.end());
    }
    return table;
}

Sheet logSheet(const TextGrid& grid) {
    Sheet sheet;
    sheet.name = kLogSheet;
    for (int r = 0; r < grid.rowCount(); ++r)
        sheet.cells.push_back(grid.row(r));
    for (int c = 0; c < grid.colCount(); ++c)
        sheet.columnWidths.push_back(datalog::dataTitleWidth(grid.cell(0, c)));
    return sheet;
}

Status saveLog(const std::filesystem::path& file, const TextGrid& grid) {
    return putSheet(file, logSheet(grid));
}

Status saveStreamedLog(const std::filesystem::path& file,
                       const std::vector<datalog::PidRecord>& records,
                       const std::filesystem::path& csv) {
    Result<std::vector<std::vector<std::string>>> values = datalog::readCsvLogValues(csv);
    if (!values)
        return values.status();
    const TextGrid titles = datalog::makeDataGrid(records);
    // kMaxRows - 1 leaves one row of each sheet for the titles. With 70,000 samples, (70,000 +
    // 65,534) / 65,535 gives 2 sheets: samples 0-65,534 on the first and 65,535-69,999 on the
    // second. No samples still gives one sheet holding only the titles.
    const std::size_t perSheet = biff::kMaxRows - 1;
    const std::size_t sheetCount =
        std::max<std::size_t>(1, (values->size() + perSheet - 1) / perSheet);
    std::vector<Sheet> sheets;
    for (std::size_t s = 0; s < sheetCount; ++s) {
        TextGrid grid = titles;
        const std::size_t end = std::min(values->size(), (s + 1) * perSheet);
        for (std::size_t i = s * perSheet; i < end; ++i) {
            TextGrid::Row row(records.size());
            // A row has one cell per record: extra CSV values are dropped, and a short CSV line
            // leaves its last cells empty.
            for (std::size_t c = 0; c < row.size() && c < (*values)[i].size(); ++c)
                row[c] = datalog::gridValueText(records[c], (*values)[i][c]);
            grid.appendRow(std::move(row));
        }
        sheets.push_back(logSheet(grid));
        // logSheet names every sheet "LOG", so each one after the first is renamed to the numbered
        // name that readLogTable looks for.
        if (s > 0)
            sheets.back().name = strprintf("%s %zu", kLogSheet, s + 1);
    }
    // Each sheet not yet in the file goes in before the first: the last goes first.
    for (auto sheet = sheets.rbegin(); sheet != sheets.rend(); ++sheet)
        if (Status put = putSheet(file, *sheet); !put)
            return put;
    return Status::success();
}

std::filesystem::path withPidExtension(const std::filesystem::path& file) {
    return withExtension(file, ".pid");
}

std::filesystem::path withLogExtension(const std::filesystem::path& file) {
    return withExtension(file, ".log");
}

} // namespace calvane::xls
