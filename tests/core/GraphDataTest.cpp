// What the data editor's charts draw from the grid, and what a dragged line writes back.

#include "graph/GraphData.h"
#include "EditFixture.h"
#include "editor/EditResult.h"
#include "editor/TagGrid.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::makeDef;
using test::makeImage;
using test::slice;

// The first row sets the column count, so rows must not be empty. The fixed rows and columns are
// the header rows and columns that the axis and point functions skip.
TextGrid gridOf(std::vector<std::vector<std::string>> rows, int fixedRows, int fixedCols) {
    TextGrid grid(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()), fixedRows,
                  fixedCols);
    for (int r = 0; r < grid.rowCount(); ++r)
        grid.setRow(r, rows[static_cast<std::size_t>(r)]);
    return grid;
}

// Each header is read as a real. When every header reads the same value, as with all empty, all
// "7" or {"0", "", "rpm"} which all read 0, the axis becomes 1..n. {"rpm", "5"} reads 0 and 5,
// which differ, so they are kept. A single header is always "all equal" and gives {1}. Descending
// headers keep their order here.
TEST(GraphAxis, HeadersReadAsRealsUnlessAllEqual) {
    struct Case {
        std::vector<std::string> headers;
        std::vector<double> values;
    };
    const Case cases[] = {
        {{"500", "1000", "2500"}, {500, 1000, 2500}},
        {{"2.5", " -0.125", "+7"}, {2.5, -0.125, 7}},
        {{"3000", "2000", "1000"}, {3000, 2000, 1000}},
        {{"", "", "", ""}, {1, 2, 3, 4}},
        {{"7", "7", "7"}, {1, 2, 3}},
        {{"0", "", "rpm"}, {1, 2, 3}}, // all read as 0
        {{"rpm", "5"}, {0, 5}},
        {{"12"}, {1}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // Bracketing each header makes empty headers visible in a failure message.
        std::string label;
        for (const auto& h : c.headers)
            label += "[" + h + "]";
        EXPECT_EQ(axisValues(c.headers), c.values) << label;
    }
}

// The corner cell belongs to neither axis: columns come from row 0 right of the fixed column, rows
// from column 0 below the fixed row.
TEST(GraphAxis, TableAxesComeFromRowZeroAndColumnZero) {
    const TextGrid grid = gridOf(
        {{"corner", "500", "1000", "2000"}, {"0.25", "10", "11", "12"}, {"0.75", "20", "21", "22"}},
        1, 1);
    EXPECT_EQ(columnAxisValues(grid), (std::vector<double>{500, 1000, 2000}));
    EXPECT_EQ(rowAxisValues(grid), (std::vector<double>{0.25, 0.75}));
}

// Each point is (column header, cell value, row header), so y is the cell. All rows of one column
// come before the next column.
TEST(GraphSurface, OnePointPerCellColumnByColumn) {
    const TextGrid grid = gridOf(
        {{"", "500", "1000", "2000"}, {"0.25", "10", "11.5", "-12"}, {"0.75", "20", "x", "22"}}, 1,
        1);
    const std::vector<SurfacePoint> expected = {
        {500, 10, 0.25},    {500, 20, 0.75},
        {1000, 11.5, 0.25}, {1000, 0, 0.75}, // not a number reads as 0
        {2000, -12, 0.25},  {2000, 22, 0.75},
    };
    EXPECT_EQ(surfacePoints(grid), expected);
}

using GraphOnEditedTags = test::EditorTest;

// Empty headers number the axes 1..4 and 1..3. Point k * 3 + l is column k, row l, and its value
// is the fixture byte at l * 4 + k, i.e. row-major with four columns per row.
TEST_F(GraphOnEditedTags, TableWithEmptyHeadersIsDrawnAgainstCellNumbers) {
    // The fixture's 3 × 4 table has no normalizers, so FillTagGrid leaves its headers empty.
    show("tb");
    const std::vector<SurfacePoint> points = surfacePoints(grid);
    ASSERT_EQ(points.size(), 12u);
    const std::vector<std::uint8_t> bytes = tbBytes();
    for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 3; ++l) {
            const SurfacePoint p = points[static_cast<std::size_t>(k * 3 + l)];
            EXPECT_EQ(p, (SurfacePoint{k + 1.0, double(bytes[std::size_t(l * 4 + k)]), l + 1.0}))
                << k << "," << l;
        }
}

TEST_F(GraphOnEditedTags, FunctionPointsAreItsDecodedRows) {
    show("fn");
    // The points are read from the grid that show() filled, not from the raw bytes.
    EXPECT_EQ(functionPoints(grid), (std::vector<GraphPoint>{{16, 1}, {32, -2}, {48, 3}}));
}

TEST(GraphSurface, RowsAreOrderedByAscendingAxes) {
    // Headers that run downwards still give rows of ascending z, each of ascending x.
    const TextGrid grid = gridOf(
        {{"", "3000", "1000", "2000"}, {"0.9", "1", "2", "3"}, {"0.1", "4", "5", "6"}}, 1, 1);
    const auto rows = surfaceRows(grid);
    // Row header 0.1 sits lower in the grid but comes first. Its cells 4, 5, 6 under 3000, 1000,
    // 2000 reorder to 5, 6, 4.
    const std::vector<std::vector<SurfacePoint>> expected = {
        {{1000, 5, 0.1}, {2000, 6, 0.1}, {3000, 4, 0.1}},
        {{1000, 2, 0.9}, {2000, 3, 0.9}, {3000, 1, 0.9}},
    };
    EXPECT_EQ(rows, expected);
}

// Columns past 1 are ignored and an empty x reads 0. linePoints sorts by x and keeps each point's
// grid row, so (0, 7) carries row 3.
TEST(GraphFunction, PointsAreColumnsZeroAndOneOfEveryRow) {
    const TextGrid grid = gridOf(
        {{"VOLTS", "FLOW", "extra"}, {"5", "300", "9"}, {"2.5", "-1.25", "9"}, {"", "7", "9"}}, 1,
        0);
    EXPECT_EQ(functionPoints(grid), (std::vector<GraphPoint>{{5, 300}, {2.5, -1.25}, {0, 7}}));
    EXPECT_EQ(linePoints(grid),
              (std::vector<LinePoint>{{{0, 7}, 3}, {{2.5, -1.25}, 2}, {{5, 300}, 1}}));
}

// The sort is stable: the three points at x = 10 keep rows 1, 2, 4 in grid order.
TEST(GraphFunction, EqualXKeepTheirGridOrderOnTheLine) {
    const TextGrid grid =
        gridOf({{"X", "Y"}, {"10", "1"}, {"10", "2"}, {"5", "3"}, {"10", "4"}}, 1, 0);
    EXPECT_EQ(linePoints(grid),
              (std::vector<LinePoint>{{{5, 3}, 3}, {{10, 1}, 1}, {{10, 2}, 2}, {{10, 4}, 4}}));
}

TEST(GraphKinds, TypeDecidesTheGraph) {
    struct Case {
        const char* type;
        GraphKind kind;
    };
    // "Table" and "Function" select their graphs, and "Function2" still counts as a Function.
    // Every other type, including the empty one, gets none.
    for (const Case& c : {Case{"Table", GraphKind::Table}, Case{"Function", GraphKind::Function},
                          Case{"Scalar", GraphKind::None}, Case{"Unknown", GraphKind::None},
                          Case{"", GraphKind::None}, Case{"Function2", GraphKind::Function}}) {
        TagDef tag;
        tag.type = c.type;
        EXPECT_EQ(graphKind(tag), c.kind) << c.type;
    }
}

// A graph needs a Table or Function type and more than one value. 1 × 1 and non-positive sizes
// give none, 1 × 2 is enough, and a Scalar never has one, even at 2 × 3.
TEST(GraphKinds, TagsOfOneValueHaveNoGraph) {
    struct Case {
        const char* type;
        int rows;
        int cols;
        bool graph;
    };
    for (const Case& c :
         {Case{"Scalar", 1, 1, false}, Case{"Scalar", 0, 0, false}, Case{"Scalar", 2, 3, false},
          Case{"Table", 1, 1, false}, Case{"Function", 1, 1, false}, Case{"Table", 0, 8, false},
          Case{"Table", -4, 3, false}, Case{"Table", 1, 2, true}, Case{"Function", 1, 2, true},
          Case{"Table", 16, 16, true}, Case{"Function", 9, 2, true}}) {
        TagDef tag;
        tag.type = c.type;
        tag.rows = c.rows;
        tag.cols = c.cols;
        EXPECT_EQ(hasGraph(tag), c.graph) << c.type << ' ' << c.rows << 'x' << c.cols;
    }
}

// The arguments are view width, view height, digit pixels and window font. For the first case, 9 /
// 33.8 − 0.05 = 0.216 and 500 × 0.216 ≈ 108 points. The result is capped at 400, and a zero or
// negative view size falls back to the window font.
TEST(GraphLabels, ThePointSizeGrowsAsTheViewShrinks) {
    // A 9-pixel digit in a view 260 pixels tall: 9 / (0.13 × 260) = 0.266 scene units.
    EXPECT_NEAR(surfaceLabelPoints(800, 260, 9, 9), 500 * (9 / (0.13 * 260) - 0.05), 1e-9);
    // The smaller of the height and three quarters of the width decides.
    EXPECT_DOUBLE_EQ(surfaceLabelPoints(800, 600, 9, 9), surfaceLabelPoints(1000, 600, 9, 9));
    EXPECT_DOUBLE_EQ(surfaceLabelPoints(400, 600, 9, 9), surfaceLabelPoints(1000, 300, 9, 9));
    EXPECT_GT(surfaceLabelPoints(800, 260, 9, 9), surfaceLabelPoints(800, 600, 9, 9));
    EXPECT_GT(surfaceLabelPoints(800, 260, 12, 9), surfaceLabelPoints(800, 260, 9, 9));
    // Never below the window font, nor huge in a view of a few pixels.
    EXPECT_DOUBLE_EQ(surfaceLabelPoints(3000, 3000, 9, 10.5), 10.5);
    EXPECT_DOUBLE_EQ(surfaceLabelPoints(10, 10, 9, 9), 400);
    EXPECT_DOUBLE_EQ(surfaceLabelPoints(0, 260, 9, 9), 9);
    EXPECT_DOUBLE_EQ(surfaceLabelPoints(800, -1, 9, 9), 9);
}

// The same smaller-of rule applies: width 320 gives 240, which is fewer segments than height 260
// would allow alike, 3. The count runs from 5 down to 2, and 2 is the floor even for an empty
// view.
TEST(GraphLabels, FewerAxisSegmentsInASmallView) {
    EXPECT_EQ(surfaceAxisSegments(1000, 600), 5);
    EXPECT_EQ(surfaceAxisSegments(1000, 400), 5);
    EXPECT_EQ(surfaceAxisSegments(1000, 340), 4);
    EXPECT_EQ(surfaceAxisSegments(1000, 260), 3);
    EXPECT_EQ(surfaceAxisSegments(320, 600), 3); // three quarters of the width decide
    EXPECT_EQ(surfaceAxisSegments(1000, 150), 2);
    EXPECT_EQ(surfaceAxisSegments(0, 0), 2);
}

// The count stays between 2 and 5, and a zero label height gives the minimum 2.
TEST(GraphLabels, FewerValueTicksInAShortLineChart) {
    // Each label keeps a line of space: a 65-pixel plot of 15-pixel labels has room for 3.
    EXPECT_EQ(lineAxisTickCount(400, 15), 5);
    EXPECT_EQ(lineAxisTickCount(120, 15), 5);
    EXPECT_EQ(lineAxisTickCount(65, 15), 3);
    EXPECT_EQ(lineAxisTickCount(20, 15), 2);
    EXPECT_EQ(lineAxisTickCount(0, 15), 2);
    EXPECT_EQ(lineAxisTickCount(300, 0), 2);
}

// A table is titled name, column name, row units, row name. A function is titled name, row name,
// column name and an empty fourth.
TEST(GraphTitles, UpperCasedFromTheTag) {
    TagDef tag;
    tag.name = "spark_base_table";
    tag.colName = "Rpm";
    tag.rowName = "load";
    tag.rowUnits = "deg btdc";
    EXPECT_EQ(tableTitles(tag), (ChartTitles{"SPARK_BASE_TABLE", "RPM", "DEG BTDC", "LOAD"}));
    EXPECT_EQ(functionTitles(tag), (ChartTitles{"SPARK_BASE_TABLE", "LOAD", "RPM", ""}));
}

// A byte Function whose rows hold x descending: (50, 5), (30, 6), (10, 7).
class GraphWriteBack : public ::testing::Test {
protected:
    // One byte per value, 3 rows of 2 at address 8.
    DefFile def =
        makeDef({{.name = "fd", .addr = "8", .size = 1, .rows = 3, .cols = 2, .type = "Function"}});
    BinImage image = makeImage(0x20, 0, {{8, {50, 5, 30, 6, 10, 7}}});
    TextGrid grid;
    TagDef tag;

    // The returned tag is kept because store() needs it. Cases call SetUp() again after rebuilding
    // the image, so each starts from a freshly filled grid.
    void SetUp() override { tag = FillTagGrid(grid, image.imageBytes(), def, "fd").tag; }
    // Writes the grid's values back into the image bytes at the tag's address.
    void store() { StoreTagGrid(grid, editableBytes(image), tag); }
};

// linePoints sorts by x, so line index 0 is grid row 3 (x = 10) and index 2 is grid row 1 (x =
// 50). The write goes to the row the point carries, not to its index.
TEST_F(GraphWriteBack, ADraggedPointGoesIntoItsOwnRowOnly) {
    struct Case {
        std::size_t moved; // index on the line (ascending x)
        GraphPoint to;
        std::vector<std::string> rows; // grid rows 1..3, columns 0 and 1
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        // The largest x is row 1.
        {2, {60, 9}, {"60", "9", "30", "6", "10", "7"}, {60, 9, 30, 6, 10, 7}},
        // Dragged past both others: it stays in its row; the line re-sorts when shown.
        {0, {55, 1}, {"50", "5", "30", "6", "55", "1"}, {50, 5, 30, 6, 55, 1}},
        // Moved only in y.
        {1, {30, 8}, {"50", "5", "30", "8", "10", "7"}, {50, 5, 30, 8, 10, 7}},
        // 15 significant digits, as any value the grid shows; the bytes truncate.
        {2,
         {100.0 / 3.0, 2.0 / 3.0},
         {"33.3333333333333", "0.666666666666667", "30", "6", "10", "7"},
         {33, 0, 30, 6, 10, 7}},
    };
    for (const Case& c : cases) {
        image = makeImage(0x20, 0, {{8, {50, 5, 30, 6, 10, 7}}});
        SetUp();
        LinePoint point = linePoints(grid)[c.moved];
        // Only the position changes; the point's row still names the grid row to overwrite.
        point.at = c.to;
        writeBackDraggedPoint(grid, tag, point);
        EXPECT_EQ(test::cells(grid, 1, 0, 3, 1), c.rows) << c.moved;
        store();
        EXPECT_EQ(slice(image, 8, 6), c.bytes) << c.moved;
    }
}

// The header row 0, rows past tag.rows, negative rows and rows past the grid are all ignored. A
// valid write changes only columns 0 and 1, so the third column's "keep" survives.
TEST_F(GraphWriteBack, RowsOutsideTheTagOrGridAreLeftOut) {
    TextGrid wide = gridOf({{"X", "Y", "Z"}, {"1", "2", "keep"}, {"3", "4", "keep"}}, 1, 0);
    TagDef t;
    t.rows = 2;
    t.type = "Function";
    const auto before = test::cells(wide, 0, 0, 2, 2);
    for (int row : {0, 3, -1})
        writeBackDraggedPoint(wide, t, {{9, 9}, row});
    t.rows = 4; // beyond the grid
    writeBackDraggedPoint(wide, t, {{9, 9}, 3});
    EXPECT_EQ(test::cells(wide, 0, 0, 2, 2), before);
    writeBackDraggedPoint(wide, t, {{7, 6}, 2});
    EXPECT_EQ(test::cells(wide, 0, 0, 2, 2),
              (std::vector<std::string>{"X", "Y", "Z", "1", "2", "keep", "7", "6", "keep"}));
}

TEST(GraphDragLabel, TextAndPlace) {
    struct Case {
        double x, y;
        const char* text;
    };
    // Each coordinate gets two decimals, right-aligned in eight characters and joined by ", ".
    // Wider values grow past eight, and −0.005 shows as −0.01.
    for (const Case& c :
         {Case{1.5, -2, "    1.50,    -2.00"}, Case{12345.678, 0.004, "12345.68,     0.00"},
          Case{-0.005, 123456789.0, "   -0.01, 123456789.00"}})
        EXPECT_EQ(dragLabelText(c.x, c.y), c.text);
    // The label sits 45 left of and 20 below the given values: 100 − 45 = 55 and 50 − 20 = 30.
    EXPECT_EQ(dragLabelPosition(100, 50), (GraphPoint{55, 30}));
    EXPECT_EQ(dragLabelPosition(10, 5), (GraphPoint{-35, -15}));
}

// The result is the index of the closest point within the radius, radius included, with ties going
// to the earlier point. (25, 20) is about 11.2 from both (20, 10) and (30, 30), so nothing is hit.
TEST(GraphDragHit, NearestPointWithinRadius) {
    const std::vector<GraphPoint> pts = {{10, 10}, {20, 10}, {30, 30}};
    struct Case {
        GraphPoint at;
        double radius;
        std::optional<std::size_t> hit;
    };
    const Case cases[] = {
        {{11, 11}, 5, 0},
        {{16, 10}, 5, 1},
        {{15, 10}, 5, 0}, // equally near: the first
        {{25, 20}, 5, std::nullopt},
        {{30, 35}, 5, 2}, // exactly on the radius
        {{30, 35.5}, 5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearestPoint(pts, c.at, c.radius), c.hit) << c.at.x << "," << c.at.y;
    EXPECT_EQ(nearestPoint({}, {0, 0}, 100), std::nullopt);
}

} // namespace
} // namespace calvane
