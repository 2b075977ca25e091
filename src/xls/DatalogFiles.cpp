#include "DatalogFiles.h"

#include "Workbook.h"
#include "datalog/PidList.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane::xls {

namespace {

Result<Sheet> firstSheet(const std::filesystem::path& file) {
    Result<Workbook> book = readWorkbook(file);
    if (!book)
        return book.status();
    return std::move(book->sheets.front()); // a read workbook has at least one sheet
}

std::filesystem::path withExtension(const std::filesystem::path& file, const std::string& ext) {
    const std::string name = file.string();
    if (name.size() >= ext.size() && toLower(name.substr(name.size() - ext.size())) == ext)
        return file;
    return name + ext;
}

} // namespace

Status loadPidList(const std::filesystem::path& file, TextGrid& grid) {
    Result<Sheet> sheet = firstSheet(file);
    if (!sheet)
        return sheet.status();
    // The list keeps all its columns even when the file holds fewer.
    TextGrid loaded(sheet->rowCount() + 1,
                    std::max<int>(sheet->colCount() + 1, datalog::kPidColumnCount));
    for (int r = 0; r < sheet->rowCount(); ++r)
        for (int c = 0; c < sheet->colCount(); ++c)
            loaded.setCell(r + 1, c + 1,
                           sheet->cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    datalog::setPidHeader(loaded);
    grid = std::move(loaded);
    return Status::success();
}

Status savePidList(const std::filesystem::path& file, const TextGrid& grid) {
    Sheet sheet;
    sheet.name = kPidSheet;
    for (int r = 1; r < grid.rowCount(); ++r) {
        const TextGrid::Row& row = grid.row(r);
        sheet.cells.emplace_back(row.begin() + std::min<std::ptrdiff_t>(1, std::ssize(row)),
                                 row.end());
    }
    return putSheet(file, sheet);
}

Status loadLog(const std::filesystem::path& file, TextGrid& grid) {
    Result<Sheet> sheet = firstSheet(file);
    if (!sheet)
        return sheet.status();
    TextGrid loaded(std::max(1, sheet->rowCount()), sheet->colCount(), 1, 0);
    for (int r = 0; r < sheet->rowCount(); ++r)
        loaded.setRow(r, sheet->cells[static_cast<std::size_t>(r)]);
    grid = std::move(loaded);
    return Status::success();
}

Status saveLog(const std::filesystem::path& file, const TextGrid& grid) {
    Sheet sheet;
    sheet.name = kLogSheet;
    for (int r = 0; r < grid.rowCount(); ++r)
        sheet.cells.push_back(grid.row(r));
    for (int c = 0; c < grid.colCount(); ++c)
        sheet.columnWidths.push_back(datalog::dataTitleWidth(grid.cell(0, c)));
    return putSheet(file, sheet);
}

std::filesystem::path withPidExtension(const std::filesystem::path& file) {
    return withExtension(file, ".pid");
}

std::filesystem::path withLogExtension(const std::filesystem::path& file) {
    return withExtension(file, ".log");
}

} // namespace calvane::xls
