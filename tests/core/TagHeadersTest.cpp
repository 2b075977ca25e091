// Table headers from normalizer functions: the index table, the y = 0 stop, gap filling
// toward the entry after the last header, and both header formats.

#include "EditFixture.h"
#include "editor/HeaderFill.h"
#include "editor/TagGrid.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::cells;
using test::makeDef;
using test::makeImage;

using Pairs = std::vector<NormalizerPair>;

TEST(TagHeaders, ColumnValuesFromPairsWithGapsAndTheZeroStop) {
    struct Case {
        const char* what;
        Pairs pairs;
        int count;
        std::vector<long> values;
    };
    const std::vector<Case> cases = {
        {"every index given", {{"300", "2"}, {"200", "1"}, {"100", "0"}}, 3, {100, 200, 300}},
        {"gaps between and after the known entries",
         {{"1000", "2"}, {"3000", "4"}, {"500", "0"}},
         6,
         {500, 750, 1000, 2000, 3000, 2000}},
        {"y = 0 first stops the scan at once",
         {{"500", "0"}, {"800", "1"}, {"1000", "2"}},
         4,
         {500, 400, 300, 200}},
        {"integer steps truncate toward zero",
         {{"7", "3"}, {"0", "0"}},
         5,
         {0, 2, 4, 7, 5}}, // (0 − 7) ÷ 3 is −2, not −3
        {"the fraction of x is dropped", {{"-12.9", "1"}, {"1250.75", "0"}}, 2, {1250, -12}},
        {"outputs outside 0..99 are ignored",
         {{"900", "150"}, {"901", "-1"}, {"40", "1"}, {"20", "0"}},
         2,
         {20, 40}},
        {"a later pair overwrites an index", {{"5", "1"}, {"6", "1"}, {"1", "0"}}, 2, {1, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(columnHeaderValues(c.pairs, c.count), c.values) << c.what;
}

TEST(TagHeaders, MoreThanAHundredColumnsRunOnFromTheLastEntry) {
    const auto values = columnHeaderValues({{"4000", "1"}, {"0", "0"}}, 150);
    ASSERT_EQ(values.size(), 150u);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 4000);
    // From index 1 the run goes toward entry 151 (zero): step (0 − 4000) ÷ 150 = −26.
    EXPECT_EQ(values[2], 4000 - 26);
    EXPECT_EQ(values[149], 4000 - 26 * 148);
}

TEST(TagHeaders, RowValuesKeepTheFractionAndUseRealSteps) {
    EXPECT_EQ(rowHeaderValues({{"0.5", "0"}}, 3), (std::vector<double>{0.5, 0.375, 0.25}));
    // The output index is the integer at the start of "2.9".
    EXPECT_EQ(rowHeaderValues({{"0.25", "2.9"}, {"1.5", "0"}}, 3),
              (std::vector<double>{1.5, 0.875, 0.25}));
}

// spark (3 × 4) takes its column headers from x_rpm (ROW_LABEL) and its row headers from
// y_load (COL_LABEL), both listed highest input first with index 0 last.
class TagHeadersShown : public ::testing::Test {
protected:
    DefFile def = makeDef({
        {.name = "x_rpm",
         .addr = "10",
         .size = 2,
         .xbp = 2,
         .ybp = 8,
         .rows = 3,
         .cols = 2,
         .type = "Function"},
        {.name = "y_load",
         .addr = "20",
         .size = 2,
         .xbp = 14,
         .ybp = 8,
         .rows = 2,
         .cols = 2,
         .type = "Function"},
        {.name = "spark",
         .addr = "30",
         .rows = 3,
         .cols = 4,
         .rowLabel = "10",
         .colLabel = "20",
         .type = "Table"},
    });
    // x_rpm: (4000 → 3), (2000 → 1), (1000 → 0); y_load: (0.75 → 2), (0.25 → 0).
    BinImage image =
        makeImage(0x40, 0,
                  {{0x10, {0x80, 0x3E, 0x00, 0x03, 0x40, 0x1F, 0x00, 0x01, 0xA0, 0x0F, 0x00, 0x00}},
                   {0x20, {0x00, 0x30, 0x00, 0x02, 0x00, 0x10, 0x00, 0x00}}});
    TextGrid grid;
};

TEST_F(TagHeadersShown, BothHeadersComeFromTheLabelTags) {
    FillTagGrid(grid, image.imageBytes(), def, "spark");
    EXPECT_EQ(cells(grid, 0, 0, 0, 4),
              (std::vector<std::string>{"", "1000", "2000", "3000", "4000"}));
    EXPECT_EQ(cells(grid, 1, 0, 3, 0), (std::vector<std::string>{"0.250", "0.500", "0.750"}));
}

TEST_F(TagHeadersShown, ANormalizerThatIsNotAFunctionGivesOnlyItsFirstCell) {
    // A Table's cells all go to X with no outputs: the first pair sets index 0 and stops.
    def.cells().setCell(1, colTYPE, "Table");
    def.cells().setCell(1, colROWS, "1");
    def.cells().setCell(1, colCOLS, "3");
    FillTagGrid(grid, image.imageBytes(), def, "spark");
    // 0x3E80 / 4 = 4000 at index 0, then a run toward index 5 (zero): step −800.
    EXPECT_EQ(cells(grid, 0, 1, 0, 4), (std::vector<std::string>{"4000", "3200", "2400", "1600"}));
}

TEST_F(TagHeadersShown, UnresolvedLabelLeavesZeros) {
    def.cells().setCell(3, colROW_LABEL, "3F"); // no tag there
    FillTagGrid(grid, image.imageBytes(), def, "spark");
    EXPECT_EQ(cells(grid, 0, 1, 0, 4), std::vector<std::string>(4, "0"));
}

TEST_F(TagHeadersShown, NoLabelsLeaveTheHeadersEmpty) {
    def.cells().setCell(3, colROW_LABEL, "0");
    def.cells().setCell(3, colCOL_LABEL, "");
    FillTagGrid(grid, image.imageBytes(), def, "spark");
    EXPECT_EQ(cells(grid, 0, 0, 0, 4), std::vector<std::string>(5, ""));
    EXPECT_EQ(cells(grid, 1, 0, 3, 0), std::vector<std::string>(3, ""));
}

} // namespace
} // namespace calvane
