// Showing a tag in the grid (shape, headers, values, units, status line, value range) and
// storing the grid back into the image.

#include "editor/TagGrid.h"
#include "EditFixture.h"
#include "editor/EditResult.h"
#include "editor/GridShape.h"
#include "editor/StatusLine.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::cells;
using test::makeDef;
using test::makeImage;
using test::slice;

// A scalar word, a 3 × 2 function with a third column that is never shown, a 2 × 3 signed
// byte table and a tag of a type the editor does not know.
class TagGrid : public ::testing::Test {
protected:
    // Addresses are hex text, matching the byte runs placed at 0x10, 0x20, 0x40 and 0x50; an unset
    // multiplier acts as 1.
    DefFile def = makeDef({
        {.name = "rev_limit", .addr = "10", .size = 2, .xbp = 2, .rowName = "RPM"},
        {.name = "fn",
         .addr = "20",
         .size = 1,
         .ysign = 1,
         .ybp = 1,
         .rows = 3,
         .cols = 3,
         .rowName = "Volts",
         .rowUnits = "V",
         .colName = "flow",
         .colUnits = "kg/hr",
         .type = "Function"},
        {.name = "tbl",
         .addr = "40",
         .size = 1,
         .xsign = 1,
         .rows = 2,
         .cols = 3,
         .rowName = "LOAD",
         .rowUnits = "deg",
         .type = "Table",
         .xmult = "0.5"},
        {.name = "odd", .addr = "50", .rows = 2, .cols = 2, .type = "Unknown"},
    });
    // fn's nine bytes are three rows of three; its column 1 is signed with YBP 1, so 0xFE, 4, 2
    // show -1, 2, 1, and tbl's signed bytes halved by XMULT 0.5 show 1, 2, 3, -1, -64, 5.
    BinImage image = makeImage(0x60, 0,
                               {{0x10, {0x40, 0x1F}},
                                {0x20, {5, 0xFE, 9, 6, 4, 9, 7, 2, 9}},
                                {0x40, {2, 4, 6, 0xFE, 0x80, 10}},
                                {0x50, {1, 2, 3, 4}}});
    TextGrid grid;

    // Each call refills the one shared grid from the fixture's image and definitions.
    TagView show(const std::string& name) {
        return FillTagGrid(grid, image.imageBytes(), def, name);
    }
};

// GridShape is rows, columns, fixed rows, fixed columns: Function adds a header row and keeps its
// unused third column, Table adds a header row and column, and Scalar, unknown types and missing
// names get none.
TEST_F(TagGrid, ShapeFollowsTheType) {
    struct Case {
        const char* name;
        GridShape shape;
    };
    for (const auto& c :
         {Case{"rev_limit", {1, 1, 0, 0}}, Case{"fn", {4, 3, 1, 0}}, Case{"tbl", {3, 4, 1, 1}},
          Case{"odd", {2, 2, 0, 0}}, Case{"missing", {0, 0, 0, 0}}}) {
        show(c.name);
        EXPECT_EQ((GridShape{grid.rowCount(), grid.colCount(), grid.fixedRows(), grid.fixedCols()}),
                  c.shape)
            << c.name;
    }
}

TEST_F(TagGrid, ValuesAndHeadersLandInTheirGridCells) {
    show("rev_limit");
    EXPECT_EQ(grid.cell(0, 0), "2000"); // 0x1F40 / 4

    show("FN"); // names are looked up in lower case
    // The header row holds the upper-cased row name over column 0 and column name over column 1;
    // the third column stays blank.
    EXPECT_EQ(cells(grid, 0, 0, 3, 2), (std::vector<std::string>{"VOLTS", "FLOW", "", "5", "-1", "",
                                                                 "6", "2", "", "7", "1", ""}));

    const TagView table = show("tbl");
    EXPECT_EQ(cells(grid, 0, 0, 2, 3),
              (std::vector<std::string>{"", "", "", "", "", "1", "2", "3", "", "-1", "-64", "5"}));
    // The range spans the shown values, -64 to 5, and third is a third of that 69-wide span, 23.
    ASSERT_TRUE(table.range.has_value());
    EXPECT_EQ(table.range->max, 5.0);
    EXPECT_EQ(table.range->min, -64.0);
    EXPECT_DOUBLE_EQ(table.range->third, 23.0);

    const TagView odd = show("odd");
    // An unknown type keeps its 2 × 2 shape but shows no values, range or graph.
    EXPECT_EQ(cells(grid, 0, 0, 1, 1), std::vector<std::string>(4, ""));
    EXPECT_FALSE(odd.range.has_value());
    EXPECT_FALSE(odd.hasGraph);
}

// With one row, the header row numbers columns from 1 and the row header shows the upper-cased row
// name; the data 2, 4, 6 are the fixture's bytes at 0x40.
TEST_F(TagGrid, TableOfOneRowNumbersItsColumns) {
    def = makeDef({{.name = "row",
                    .addr = "40",
                    .rows = 1,
                    .cols = 3,
                    .rowName = "LOAD",
                    .rowLabel = "20",
                    .type = "Table"}});
    show("row");
    EXPECT_EQ(cells(grid, 0, 0, 1, 3),
              (std::vector<std::string>{"", "1", "2", "3", "LOAD", "2", "4", "6"}));
}

// The first word at 0xDFFE lies inside the image and shows 7; the second would start at 0xE000,
// past the end, so it shows blank and storing 300 there leaves that byte as it was.
TEST_F(TagGrid, CellsOutsideTheImageStayEmpty) {
    // A small file opens as one 56 KB bank: the image ends at 0xE000.
    ASSERT_EQ(image.imageLength(), 0xE000u);
    def = makeDef(
        {{.name = "edge", .addr = "DFFE", .size = 2, .rows = 1, .cols = 2, .type = "Table"}});
    image.working()[0xDFFE] = 7;
    image.working()[0xDFFF] = 0;
    show("edge");
    EXPECT_EQ(grid.cell(1, 1), "7");
    EXPECT_EQ(grid.cell(1, 2), "");
    grid.setCell(1, 2, "300");
    StoreTagGrid(grid, editableBytes(image), def.tagByName("edge"));
    EXPECT_EQ(image.working()[0xE000], 0xFF); // the slack is not written
}

TEST_F(TagGrid, UnknownNameGivesAnEmptyGridAndAZeroStatus) {
    // Starting from 3 × 3 shows that a missing tag empties the grid instead of leaving old cells.
    grid = TextGrid(3, 3);
    const TagView view = show("nope");
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(view.statusLine, "    addr=0[0x0] size=0 type= xbp=0 ybp=0 xmult=0.00 ymult=0.00");
    EXPECT_EQ(view.unitsLabel, "");
}

// A Table's labels name the tag at that address in brackets, so 7430 gives x_rpm and 9999 gives
// []. Scalar drops the Y fields; multipliers print with two decimals, so 0.126 shows 0.13 and
// 1.005, held as a float just under that, shows 1.00.
TEST_F(TagGrid, StatusLineHasOneFormatPerType) {
    def = makeDef({
        {.name = "x_rpm", .addr = "7430", .type = "Function"},
        {.name = "spark",
         .addr = "7488",
         .size = 1,
         .xsign = 1,
         .xbp = 1,
         .ybp = -2,
         .rows = 10,
         .cols = 12,
         .rowLabel = "7430",
         .colLabel = "9999",
         .type = "Table",
         .xmult = "0.126",
         .ymult = "3"},
        {.name = "inj", .addr = "7062", .size = 2, .xbp = 21, .type = "Scalar", .xmult = "3600"},
        {.name = "fn",
         .addr = "ABC",
         .size = 2,
         .xbp = 12,
         .ybp = 2,
         .rows = 30,
         .cols = 2,
         .type = "Function",
         .ymult = "1.005"},
    });
    EXPECT_EQ(show("spark").statusLine,
              "  spark  addr=7488[10x12] row_label=7430[x_rpm] col_label=9999[] size=1 "
              "type=Table xbp=1 ybp=-2 xmult=0.13 ymult=3.00");
    EXPECT_EQ(show("inj").statusLine,
              "  inj  addr=7062[1x1] size=2 type=Scalar xbp=21 xmult=3600.00");
    EXPECT_EQ(show("fn").statusLine,
              "  fn  addr=ABC[30x2] size=2 type=Function xbp=12 ybp=2 xmult=1.00 ymult=1.00");
}

// Table shows only row units after a leading space, and nothing when they are empty; Function
// brackets each given unit and joins them with a space; other types show none.
TEST(TagGridUnits, LabelDependsOnTypeAndWhichUnitsAreGiven) {
    struct Case {
        const char* type;
        const char* rowUnits;
        const char* colUnits;
        const char* label;
    };
    const std::vector<Case> cases = {
        {"Table", "deg", "rpm", " [deg]"},
        {"Table", "", "rpm", ""},
        {"Function", "V", "kg/hr", "[V] [kg/hr]"},
        {"Function", "V", "", "[V]"},
        {"Function", "", "kg/hr", "[kg/hr]"},
        {"Function", "", "", ""},
        {"Scalar", "rpm", "x", ""},
        {"Unknown", "a", "b", ""},
    };
    for (const auto& c : cases) {
        TagDef tag;
        tag.type = c.type;
        tag.rowUnits = c.rowUnits;
        tag.colUnits = c.colUnits;
        EXPECT_EQ(unitsLabel(tag), c.label) << c.type << " " << c.rowUnits << " " << c.colUnits;
    }
}

// Header cells in row 0 and column 0 are skipped, so only grid cell (1, 2), data row 0 column 1 at
// 0x41, changes, to -7 = 0xF9; with nothing clamped the returned list is empty.
TEST_F(TagGrid, StoreWritesEveryDataCellAndNeverReadsHeaders) {
    const TagView view = show("tbl");
    grid.setCell(1, 2, "-3.9"); // x 0.5 → -7.8 → -7
    grid.setCell(0, 1, "999");  // headers are not data
    grid.setCell(1, 0, "999");
    const auto clamped = StoreTagGrid(grid, editableBytes(image), view.tag);
    EXPECT_TRUE(clamped.empty());
    EXPECT_EQ(slice(image, 0x40, 6), (std::vector<std::uint8_t>{2, 0xF9, 6, 0xFE, 0x80, 10}));
}

// Column 2 is not stored, so byte 0x22 keeps 9, while column 0 writes 8 and column 1 writes -5 as
// 0xFB.
TEST_F(TagGrid, StoreSkipsFunctionColumnsPastTheSecond) {
    const TagView view = show("fn");
    grid.setCell(1, 0, "8");
    grid.setCell(1, 1, "-2.5"); // YBP 1, signed: -5
    grid.setCell(1, 2, "77");
    EXPECT_TRUE(StoreTagGrid(grid, editableBytes(image), view.tag).empty());
    EXPECT_EQ(slice(image, 0x20, 3), (std::vector<std::uint8_t>{8, 0xFB, 9}));
}

TEST_F(TagGrid, StoreClampsAndReportsTheCellsInGridCoordinates) {
    const TagView view = show("tbl");
    grid.setCell(1, 3, "100");  // 200 > 127
    grid.setCell(2, 1, "-100"); // -200 < -128
    const auto clamped = StoreTagGrid(grid, editableBytes(image), view.tag);
    // Each entry is grid row, grid column, truncated value and stored value, in row order; grid
    // (1, 3) is data row 0 column 2 at 0x42 and grid (2, 1) is data row 1 column 0 at 0x43.
    EXPECT_EQ(clamped, (std::vector<ClampedCell>{{1, 3, 200, 127}, {2, 1, -200, -128}}));
    EXPECT_EQ(image.working()[0x42], 0x7F);
    EXPECT_EQ(image.working()[0x43], 0x80);
    EXPECT_EQ(clampedText(clamped), "clamped: row 1 col 3: 200 -> 127, row 2 col 1: -200 -> -128");
    EXPECT_EQ(clampedText({}), "");
}

// Storing after editing a cell of an unknown type leaves its four bytes unchanged.
TEST_F(TagGrid, UnknownTypeIsNeverWritten) {
    const TagView view = show("odd");
    grid.setCell(0, 0, "9");
    StoreTagGrid(grid, editableBytes(image), view.tag);
    EXPECT_EQ(slice(image, 0x50, 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(TagGrid, SelectionSurvivesARefill) {
    show("tbl");
    grid.setSelection({1, 1, 2, 2});
    show("tbl");
    EXPECT_EQ(grid.selection(), (GridRect{1, 1, 2, 2}));
}

// A Scalar returns no popup items, so the popup keeps its old contents; Table and unknown types
// return a list, and Function also reports a graph.
TEST_F(TagGrid, ScalarLeavesThePopupAsItWasOtherTypesRebuildIt) {
    EXPECT_FALSE(show("rev_limit").popupItems.has_value());
    EXPECT_TRUE(show("tbl").popupItems.has_value());
    EXPECT_TRUE(show("odd").popupItems.has_value());
    EXPECT_TRUE(show("fn").hasGraph);
}

// Rows of -4 give no data rows, so the Table shows only its header row over 3 + 1 columns; huge
// dimensions are cut until the cell count fits kMaxTagCells.
TEST(TagGridShape, DamagedDimensionsAreCut) {
    TagDef tag;
    tag.type = "Table";
    tag.rows = -4;
    tag.cols = 3;
    EXPECT_EQ(gridShape(tag), (GridShape{1, 4, 1, 1}));
    tag.rows = 2000000000;
    tag.cols = 2000000000;
    const TagDims dims = tagDims(tag);
    EXPECT_LE(static_cast<long long>(dims.rows) * dims.cols, kMaxTagCells);
}

} // namespace
} // namespace calvane
