#include "CommandTableFile.h"

#include "Workbook.h"
#include "util/FileIO.h"

#include <algorithm>

namespace calvane::xls {

Result<bool> loadCommandTable(const std::filesystem::path& file, CommandTable& table) {
    if (!fileExists(file))
        return false;
    Result<Workbook> book = readWorkbook(file);
    if (!book)
        return book.status();
    const Sheet& sheet = book->sheets.front(); // a read workbook has at least one sheet
    TextGrid& grid = table.grid();
    grid.clearCells();
    // The header row stays even when the sheet is empty.
    grid.resize(std::max(1, sheet.rowCount()), sheet.colCount());
    grid.setFixed(1, 0);
    for (int r = 0; r < sheet.rowCount(); ++r)
        grid.setRow(r, sheet.cells[static_cast<std::size_t>(r)]);
    table.columnWidths() = sheet.columnWidths;
    table.rowHeights() = sheet.rowHeights;
    return true;
}

Status saveCommandTable(const std::filesystem::path& file, const CommandTable& table) {
    const TextGrid& grid = table.grid();
    Sheet sheet;
    sheet.name = kCommandTableSheet;
    for (int r = 0; r < grid.rowCount(); ++r)
        sheet.cells.push_back(grid.row(r));
    // Sizes kept for rows or columns that were deleted since are not the table's any more.
    const auto& widths = table.columnWidths();
    const auto& heights = table.rowHeights();
    sheet.columnWidths.assign(
        widths.begin(), widths.begin() + std::min<std::ptrdiff_t>(widths.size(), grid.colCount()));
    sheet.rowHeights.assign(heights.begin(),
                            heights.begin() +
                                std::min<std::ptrdiff_t>(heights.size(), grid.rowCount()));
    return putSheet(file, sheet);
}

} // namespace calvane::xls
