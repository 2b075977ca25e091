/*
 * Carries out the definition editor's Cut, Select All, Import and Insert Row commands on the tag
 * grid by row index. Row 0 is the header and tag rows start at 1.
 */
#include "DefEditorOps.h"

#include <algorithm>

namespace calvane {

namespace {
bool isBlankRow(const TextGrid::Row& row) {
    return std::all_of(row.begin(), row.end(),
                       [](const std::string& cell) { return cell.empty(); });
}
} // namespace

void clearCells(TextGrid& grid, const GridRect& rect) {
    // Clearing starts below the fixed rows, so a rectangle that begins at row 0 leaves the header
    // names in place.
    const int top = std::max(rect.top, grid.fixedRows());
    for (int r = top; r <= rect.bottom; ++r)
        for (int c = rect.left; c <= rect.right; ++c)
            grid.setCell(r, c, std::string());
}

GridRect tagRowsRect(const TextGrid& grid) {
    return GridRect{0, 1, grid.colCount() - 1, grid.rowCount() - 1};
}

int appendTagRows(TextGrid& target, const TextGrid& source) {
    std::vector<TextGrid::Row> rows;
    for (int r = 1; r < source.rowCount(); ++r)
        if (!isBlankRow(source.row(r)))
            rows.push_back(source.row(r));
    if (rows.empty())
        return 0;
    // The blank row of a fresh target goes only after the empty check above, so an import with
    // nothing to add leaves the target as it was.
    if (target.rowCount() == 2 && isBlankRow(target.row(1)))
        target.removeRows(1, 1);
    for (TextGrid::Row& row : rows)
        target.appendRow(std::move(row));
    return static_cast<int>(rows.size());
}

int insertTagRow(TextGrid& grid, int row) {
    // rowCount itself is allowed and inserts below the last row. Row 0 becomes 1, and row 99 in a
    // grid of 5 rows becomes 5.
    const int at = std::clamp(row, 1, grid.rowCount());
    grid.insertRow(at);
    return at;
}

} // namespace calvane
