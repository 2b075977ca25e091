/*
 * Tests the grid of strings: its size and fixed rows and columns, reads and writes outside it, row
 * and column insertion and removal, a stable sort of a row range, and a selection rectangle that
 * stays inside the grid. labelledGrid writes each cell's own coordinates into it, so moved cells
 * show where they came from. Out-of-range positions and counts are expected to be clipped or
 * ignored, never to fail.
 */
#include "grid/TextGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace calvane {
namespace {

std::string label(int row, int col) {
    return std::to_string(row) + "," + std::to_string(col);
}

// Every cell holds "row,col" so moved cells show where they came from.
TextGrid labelledGrid(int rows, int cols) {
    TextGrid grid(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid.setCell(r, c, label(r, c));
    return grid;
}

// column reads through cell, so it returns one entry per row even after rows were inserted,
// removed or sorted.
std::vector<std::string> column(const TextGrid& grid, int col) {
    std::vector<std::string> out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out.push_back(grid.cell(r, col));
    return out;
}

TEST(TextGridCells, ConstructionSetsSizeAndFixedCells) {
    // The arguments are rows, columns, fixed rows and fixed columns, in that order. Every cell
    // starts empty.
    const TextGrid grid(4, 3, 1, 2);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.colCount(), 3);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.fixedCols(), 2);
    EXPECT_EQ(grid.cell(3, 2), "");
}

// A cell survives a resize only if both its row and column fit the new size; the new column 3
// starts empty.
TEST(TextGridCells, ResizeKeepsCellsInsideTheNewSize) {
    TextGrid grid = labelledGrid(3, 3);
    grid.resize(2, 4);
    ASSERT_EQ(grid.rowCount(), 2);
    ASSERT_EQ(grid.colCount(), 4);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(grid.cell(r, c), label(r, c));
        EXPECT_EQ(grid.cell(r, 3), "");
    }

    // Cells cut off by shrinking are gone, not hidden.
    grid.resize(3, 1);
    // Growing back from 3×1 shows empty cells where "0,1" and "2,0" were, so the shrink dropped
    // them rather than hiding them.
    grid.resize(3, 3);
    EXPECT_EQ(grid.cell(0, 0), "0,0");
    EXPECT_EQ(grid.cell(0, 1), "");
    EXPECT_EQ(grid.cell(2, 0), "");

    // Negative sizes are clamped to zero rows and columns.
    grid.resize(-1, -5);
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.colCount(), 0);
}

// Each coordinate is outside the 3×2 grid on at least one axis. Reads give the empty string, and
// setCell and setRow must leave the grid equal to the copy taken before.
TEST(TextGridCells, OutsideReadsEmptyAndWritesAreIgnored) {
    TextGrid grid = labelledGrid(3, 2);
    const TextGrid before = grid;
    const struct {
        int row;
        int col;
    } outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}, {-1, -1}, {1000, 1000}};
    for (const auto& p : outside) {
        EXPECT_EQ(grid.cell(p.row, p.col), "") << p.row << "," << p.col;
        grid.setCell(p.row, p.col, "x");
    }
    for (int row : {-1, 3, 1000})
        grid.setRow(row, {"x", "x"});
    EXPECT_EQ(grid, before);
}

// setRow pads a short row with empty cells and cuts a long one to the column count. clearCells
// empties every cell but keeps the size, so the grid equals a fresh 2×3 one.
TEST(TextGridCells, SetRowFitsTheCellsToTheColumnCount) {
    TextGrid grid(2, 3);
    grid.setRow(0, {"a"});
    grid.setRow(1, {"b", "c", "d", "e"});
    EXPECT_EQ(grid.row(0), (TextGrid::Row{"a", "", ""}));
    EXPECT_EQ(grid.row(1), (TextGrid::Row{"b", "c", "d"}));
    grid.clearCells();
    EXPECT_EQ(grid, TextGrid(2, 3));
}

// Trace of column 0: inserting at 1 gives 0,0 new 1,0. Position −4 clamps to 0, putting "first" on
// top and dropping "cut" beyond two columns. Position 99 clamps to the end for "last", and
// appendRow adds an empty row.
TEST(TextGridRows, InsertRowPadsOrCutsAndClampsThePosition) {
    TextGrid grid = labelledGrid(2, 2);
    grid.insertRow(1, {"new"});
    grid.insertRow(-4, {"first", "x", "cut"});
    grid.insertRow(99, {"last"});
    grid.appendRow();
    ASSERT_EQ(grid.rowCount(), 6);
    EXPECT_EQ(column(grid, 0),
              (std::vector<std::string>{"first", "0,0", "new", "1,0", "last", ""}));
    EXPECT_EQ(grid.row(0), (TextGrid::Row{"first", "x"}));
    EXPECT_EQ(grid.row(2), (TextGrid::Row{"new", ""}));
}

// The range first..first+count−1 is intersected with rows 0..3. {-1,3} covers −1..1 and removes
// rows 0 and 1; {-2,1} covers only −2 and removes nothing. A zero or negative count removes
// nothing, and INT_MAX from row 1 must not overflow: it removes rows 1 to the end.
TEST(TextGridRows, RemoveRowsClipsTheRange) {
    const struct {
        int first;
        int count;
        std::vector<std::string> left;
    } cases[] = {
        {1, 2, {"0,0", "3,0"}},
        {3, 5, {"0,0", "1,0", "2,0"}},
        {0, 4, {}},
        {2, 0, {"0,0", "1,0", "2,0", "3,0"}},
        {2, -3, {"0,0", "1,0", "2,0", "3,0"}},
        {1, INT_MAX, {"0,0"}},
        {-2, 1, {"0,0", "1,0", "2,0", "3,0"}},
        {-1, 3, {"2,0", "3,0"}},
        {4, 1, {"0,0", "1,0", "2,0", "3,0"}},
    };
    for (const auto& c : cases) {
        TextGrid grid = labelledGrid(4, 2);
        grid.removeRows(c.first, c.count);
        EXPECT_EQ(column(grid, 0), c.left) << c.first << "+" << c.count;
    }
}

// insertCol shifts later cells right and fills the new column with empty cells; position 99
// appends. removeCol with −1 or 4 on a four-column grid changes nothing.
TEST(TextGridColumns, InsertAndRemoveShiftCells) {
    TextGrid grid = labelledGrid(2, 3);
    grid.insertCol(1);
    ASSERT_EQ(grid.colCount(), 4);
    EXPECT_EQ(grid.row(1), (TextGrid::Row{"1,0", "", "1,1", "1,2"}));
    grid.insertCol(99);
    EXPECT_EQ(grid.row(0), (TextGrid::Row{"0,0", "", "0,1", "0,2", ""}));

    grid.removeCol(0);
    EXPECT_EQ(grid.row(0), (TextGrid::Row{"", "0,1", "0,2", ""}));
    const TextGrid before = grid;
    grid.removeCol(-1);
    grid.removeCol(4);
    EXPECT_EQ(grid, before);

    // New rows take the new width.
    grid.appendRow({"a", "b", "c", "d", "e"});
    // appendRow with cells fits them to the current four columns, cutting "e".
    EXPECT_EQ(grid.row(2), (TextGrid::Row{"a", "b", "c", "d"}));
}

// sortRows(1, 4, ...) sorts rows 1 to 4 only, leaving head and tail in place. Column 1 proves the
// sort is stable: the equal "a" rows keep order 2 then 4, and the "b" rows 1 then 3.
TEST(TextGridSort, SortsOnlyTheRangeAndKeepsEqualRowsInOrder) {
    TextGrid grid(6, 2);
    const char* keys[] = {"head", "b", "a", "b", "a", "tail"};
    for (int r = 0; r < 6; ++r) {
        grid.setCell(r, 0, keys[r]);
        grid.setCell(r, 1, std::to_string(r));
    }
    const auto byKey = [](const TextGrid::Row& x, const TextGrid::Row& y) { return x[0] < y[0]; };
    grid.sortRows(1, 4, byKey);
    EXPECT_EQ(column(grid, 0), (std::vector<std::string>{"head", "a", "a", "b", "b", "tail"}));
    EXPECT_EQ(column(grid, 1), (std::vector<std::string>{"0", "2", "4", "1", "3", "5"}));
}

// A count of 1 or 0 leaves the grid unchanged. The range −5 with count 50 is clipped to all three
// rows.
TEST(TextGridSort, RangeIsClippedToTheGrid) {
    TextGrid grid(3, 1);
    grid.setRow(0, {"c"});
    grid.setRow(1, {"b"});
    grid.setRow(2, {"a"});
    const auto byKey = [](const TextGrid::Row& x, const TextGrid::Row& y) { return x[0] < y[0]; };

    TextGrid single = grid;
    single.sortRows(1, 1, byKey);
    single.sortRows(2, 0, byKey);
    EXPECT_EQ(single, grid);

    grid.sortRows(-5, 50, byKey);
    EXPECT_EQ(column(grid, 0), (std::vector<std::string>{"a", "b", "c"}));
}

// GridRect is left, top, right, bottom, as the failure message prints it. Swapped corners are put
// in order, then clamped to columns 0..4 and rows 0..5. For example, {-2,-1,9,99} becomes
// {0,0,4,5}, and {7,8,6,7} clamps both corners to {4,5}.
TEST(TextGridSelection, IsNormalisedAndClamped) {
    const struct {
        GridRect given;
        GridRect kept;
    } cases[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}},    {{3, 4, 1, 2}, {1, 2, 3, 4}},
        {{-2, -1, 9, 99}, {0, 0, 4, 5}}, {{7, 8, 6, 7}, {4, 5, 4, 5}},
        {{2, 9, 2, -9}, {2, 0, 2, 5}},
    };
    for (const auto& c : cases) {
        TextGrid grid(6, 5);
        grid.setSelection(c.given);
        EXPECT_EQ(grid.selection(), c.kept)
            << c.given.left << "," << c.given.top << "," << c.given.right << "," << c.given.bottom;
    }

    TextGrid grid(6, 5);
    // selectCell takes row then column, giving left = right = 2 and top = bottom = 3. contains
    // also takes row then column, so (3,2) is inside and (2,3) is not.
    grid.selectCell(3, 2);
    EXPECT_EQ(grid.selection(), (GridRect{2, 3, 2, 3}));
    EXPECT_TRUE(grid.selection().contains(3, 2));
    EXPECT_FALSE(grid.selection().contains(2, 3));
}

// Removing rows 3..5 leaves rows 0..2, so bottom 5 becomes 2. Removing column 4 pulls right back
// to 3. Resizing to 2×2 clamps every edge to 1, and an empty grid gives all zeros.
TEST(TextGridSelection, FollowsTheGridWhenItShrinks) {
    TextGrid grid(6, 5);
    grid.setSelection({1, 2, 4, 5});
    grid.removeRows(3, 3);
    EXPECT_EQ(grid.selection(), (GridRect{1, 2, 4, 2}));
    grid.removeCol(4);
    EXPECT_EQ(grid.selection(), (GridRect{1, 2, 3, 2}));
    grid.resize(2, 2);
    EXPECT_EQ(grid.selection(), (GridRect{1, 1, 1, 1}));
    grid.resize(0, 0);
    EXPECT_EQ(grid.selection(), (GridRect{0, 0, 0, 0}));
}

} // namespace
} // namespace calvane
