/*
 * Keeps the cells as rows of strings, with the column count held separately in m_cols. resize,
 * setRow and insertRow pad or cut every row to m_cols, so all rows stay the same width. Operations
 * that can shrink the grid call setSelection again to bring the selection back inside. Reads
 * outside the grid return references to static empty objects, and writes outside the grid do
 * nothing.
 */
#include "TextGrid.h"

#include <algorithm>

namespace calvane {

TextGrid::TextGrid(int rows, int cols, int fixedRows, int fixedCols) {
    // setFixed only keeps the counts from going negative; it does not limit them to the grid's
    // size.
    resize(rows, cols);
    setFixed(fixedRows, fixedCols);
}

void TextGrid::setFixed(int fixedRows, int fixedCols) {
    m_fixedRows = std::max(0, fixedRows);
    m_fixedCols = std::max(0, fixedCols);
}

void TextGrid::resize(int rows, int cols) {
    rows = std::max(0, rows);
    m_cols = std::max(0, cols);
    m_rows.resize(static_cast<std::size_t>(rows));
    for (Row& r : m_rows)
        r.resize(static_cast<std::size_t>(m_cols));
    // Re-applying the current selection clamps it into the new, possibly smaller, size.
    setSelection(m_selection);
}

void TextGrid::clearCells() {
    for (Row& r : m_rows)
        std::fill(r.begin(), r.end(), std::string());
}

const std::string& TextGrid::cell(int row, int col) const {
    // A static object is returned so the reference stays valid after the call.
    static const std::string empty;
    if (!inside(row, col))
        return empty;
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TextGrid::setCell(int row, int col, std::string text) {
    if (inside(row, col))
        m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
}

const TextGrid::Row& TextGrid::row(int r) const {
    static const Row empty;
    if (r < 0 || r >= rowCount())
        return empty;
    return m_rows[static_cast<std::size_t>(r)];
}

void TextGrid::setRow(int r, Row cells) {
    if (r < 0 || r >= rowCount())
        return;
    // The row is padded or cut to the grid's width before it is stored.
    cells.resize(static_cast<std::size_t>(m_cols));
    m_rows[static_cast<std::size_t>(r)] = std::move(cells);
}

void TextGrid::insertRow(int at, Row cells) {
    // Positions outside the grid insert at the front or the end.
    at = std::clamp(at, 0, rowCount());
    cells.resize(static_cast<std::size_t>(m_cols));
    m_rows.insert(m_rows.begin() + at, std::move(cells));
}

void TextGrid::removeRows(int first, int count) {
    // The end comes from the range as given, so rows before 0 count toward `count`, and a
    // count up to INT_MAX cannot overflow.
    const long long end = static_cast<long long>(first) + std::max(0, count);
    // With first −2 and count 5, end is 3 and first becomes 0, so rows 0 to 2 are erased.
    const int last = static_cast<int>(std::clamp<long long>(end, 0, rowCount()));
    first = std::clamp(first, 0, rowCount());
    if (last > first)
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last);
    setSelection(m_selection);
}

void TextGrid::insertCol(int at) {
    // m_cols grows even when there are no rows, so rows added later get the new width.
    at = std::clamp(at, 0, m_cols);
    for (Row& r : m_rows)
        r.insert(r.begin() + at, std::string());
    ++m_cols;
}

void TextGrid::removeCol(int col) {
    if (col < 0 || col >= m_cols)
        return;
    for (Row& r : m_rows)
        r.erase(r.begin() + col);
    --m_cols;
    setSelection(m_selection);
}

void TextGrid::sortRows(int first, int last,
                        const std::function<bool(const Row&, const Row&)>& less) {
    first = std::max(0, first);
    // The range is inclusive, hence last + 1 below; when first is not less than last, the range
    // has at most one row and is already sorted.
    last = std::min(last, rowCount() - 1);
    if (first >= last)
        return;
    std::stable_sort(m_rows.begin() + first, m_rows.begin() + last + 1, less);
}

void TextGrid::setSelection(GridRect rect) {
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
    // The max with 0 keeps the clamp bounds ordered for an empty grid, where the selection becomes
    // cell (0, 0).
    const int maxCol = std::max(0, m_cols - 1);
    const int maxRow = std::max(0, rowCount() - 1);
    rect.left = std::clamp(rect.left, 0, maxCol);
    rect.right = std::clamp(rect.right, 0, maxCol);
    rect.top = std::clamp(rect.top, 0, maxRow);
    rect.bottom = std::clamp(rect.bottom, 0, maxRow);
    m_selection = rect;
}

} // namespace calvane
