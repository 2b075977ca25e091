/*
 * Checks the definition editor's grid operations on a TextGrid whose row 0 is the header of a
 * fresh DefFile: clearing a rectangle, the select-all rectangle, importing tag rows from another
 * grid and inserting a blank tag row. The helpers build grids whose tag rows have only NAME and
 * ADDR filled, and they read the names back from row 1 on.
 */
#include "defedit/DefEditorOps.h"
#include "defs/DefFile.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

TextGrid tagGrid(const std::vector<std::pair<std::string, std::string>>& nameAddr) {
    DefFile def;
    TextGrid grid = def.cells();
    // Resizing keeps the header row and adds one row per tag, each kDefColumnCount wide.
    grid.resize(static_cast<int>(nameAddr.size()) + 1, kDefColumnCount);
    for (std::size_t i = 0; i < nameAddr.size(); ++i) {
        grid.setCell(static_cast<int>(i) + 1, colNAME, nameAddr[i].first);
        grid.setCell(static_cast<int>(i) + 1, colADDR, nameAddr[i].second);
    }
    return grid;
}

std::vector<std::string> names(const TextGrid& grid) {
    std::vector<std::string> out;
    for (int r = 1; r < grid.rowCount(); ++r)
        out.push_back(grid.cell(r, colNAME));
    return out;
}

TEST(DefEditorCut, EmptiesTheRectangleButNeverTheHeader) {
    TextGrid grid = tagGrid({{"a", "1000"}, {"b", "2000"}, {"c", "3000"}});
    // GridRect reads left, top, right, bottom. This one spans the header and row 1, yet only row 1
    // is emptied and no row is removed.
    clearCells(grid, GridRect{colNAME, 0, colADDR, 1});
    EXPECT_EQ(grid.cell(0, colNAME), "NAME");
    EXPECT_EQ(grid.cell(0, colADDR), "ADDR");
    EXPECT_EQ(grid.cell(1, colNAME), "");
    EXPECT_EQ(grid.cell(1, colADDR), "");
    EXPECT_EQ(grid.cell(2, colNAME), "b");
    EXPECT_EQ(grid.cell(2, colADDR), "2000");
    EXPECT_EQ(grid.rowCount(), 4);
}

TEST(DefEditorSelectAll, CoversEveryColumnOfTheTagRows) {
    const TextGrid grid = tagGrid({{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(tagRowsRect(grid), (GridRect{0, 1, kDefColumnCount - 1, 2}));
    TextGrid headerOnly = grid;
    headerOnly.resize(1, kDefColumnCount);
    // With no tag rows the rectangle is empty, its bottom above its top.
    EXPECT_LT(tagRowsRect(headerOnly).bottom, tagRowsRect(headerOnly).top);
}

TEST(DefEditorImport, AppendsRowsAndReplacesTheBlankRowOfAFreshDefinition) {
    TextGrid source = tagGrid({{"x", "10"}, {"", ""}, {"y", "20"}});
    source.setCell(3, colLEVEL, "3");

    TextGrid fresh = DefFile().cells();
    // A fresh definition holds a header and one blank row, and the import replaces that blank row.
    // Source rows without a name are skipped, so only x and y arrive, carrying their other cells
    // such as LEVEL.
    EXPECT_EQ(appendTagRows(fresh, source), 2);
    EXPECT_EQ(names(fresh), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(fresh.cell(2, colLEVEL), "3");
    EXPECT_EQ(fresh.colCount(), kDefColumnCount);

    TextGrid existing = tagGrid({{"a", "1"}});
    EXPECT_EQ(appendTagRows(existing, source), 2);
    EXPECT_EQ(names(existing), (std::vector<std::string>{"a", "x", "y"}));

    // Nothing to import leaves even the blank row of a fresh definition in place.
    TextGrid untouched = DefFile().cells();
    EXPECT_EQ(appendTagRows(untouched, DefFile().cells()), 0);
    EXPECT_EQ(untouched.rowCount(), 2);
}

TEST(DefEditorInsertRow, InsertsBelowTheHeaderAtMost) {
    TextGrid grid = tagGrid({{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(insertTagRow(grid, 2), 2);
    EXPECT_EQ(names(grid), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(insertTagRow(grid, 0), 1);
    EXPECT_EQ(grid.cell(0, colNAME), "NAME");
    EXPECT_EQ(names(grid), (std::vector<std::string>{"", "a", "", "b"}));
    // A row past the end is clamped to the row count (5 here), so the new row goes last. Row 0 is
    // raised to 1, so the header stays on top.
    EXPECT_EQ(insertTagRow(grid, 99), 5);
    EXPECT_EQ(grid.rowCount(), 6);
}

} // namespace
} // namespace calvane
