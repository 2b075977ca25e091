#pragma once

#include <functional>
#include <string>
#include <vector>

namespace calvane {

// A rectangle of grid cells, inclusive on all sides, in grid coordinates (fixed rows and
// columns count).
struct GridRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool contains(int row, int col) const {
        return row >= top && row <= bottom && col >= left && col <= right;
    }
    bool operator==(const GridRect&) const = default;
};

// Rows × columns of text cells with fixed header rows and columns and one selection
// rectangle. Every grid of the program (data, definitions, command table, PID list,
// explorer, hex) is one of these; windows only show it.
class TextGrid {
public:
    using Row = std::vector<std::string>;

    TextGrid() = default;
    TextGrid(int rows, int cols, int fixedRows = 0, int fixedCols = 0);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int colCount() const { return m_cols; }
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    void setFixed(int fixedRows, int fixedCols);

    // Keeps the cells that stay inside the new size; new cells are empty.
    void resize(int rows, int cols);
    void clearCells();

    bool inside(int row, int col) const {
        return row >= 0 && row < rowCount() && col >= 0 && col < m_cols;
    }
    // Reading outside the grid gives an empty text; writing outside is ignored.
    const std::string& cell(int row, int col) const;
    void setCell(int row, int col, std::string text);
    // Rows outside the grid read as an empty row.
    const Row& row(int r) const;
    void setRow(int r, Row cells);

    void insertRow(int at, Row cells = {});
    void removeRows(int first, int count);
    void appendRow(Row cells = {}) { insertRow(rowCount(), std::move(cells)); }
    void insertCol(int at);
    void removeCol(int col);

    // Stable sort of rows [first, last] by a strict weak order on whole rows.
    void sortRows(int first, int last, const std::function<bool(const Row&, const Row&)>& less);

    const GridRect& selection() const { return m_selection; }
    // The selection is normalised (left ≤ right, top ≤ bottom) and clamped into the grid.
    void setSelection(GridRect rect);
    void selectCell(int row, int col) { setSelection({col, row, col, row}); }

    bool operator==(const TextGrid&) const = default;

private:
    Row blankRow() const { return Row(static_cast<std::size_t>(m_cols)); }

    std::vector<Row> m_rows;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    GridRect m_selection;
};

} // namespace calvane
