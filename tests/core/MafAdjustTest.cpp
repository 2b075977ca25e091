// Lean and Richen over "High", "Low" and "Both".

#include "MafFixture.h"

#include "maf/MafAdjust.h"

#include <gtest/gtest.h>

namespace calvane::maf {
namespace {

// adjustRangeNamed matches the names exactly, so "both" in lower case gives no range at all.
TEST(MafAdjust, RangeNamesAreTheListEntries) {
    EXPECT_EQ(adjustRangeNamed("High"), AdjustRange::High);
    EXPECT_EQ(adjustRangeNamed("Low"), AdjustRange::Low);
    EXPECT_EQ(adjustRangeNamed("Both"), AdjustRange::Both);
    EXPECT_EQ(adjustRangeNamed("both"), std::nullopt);
}

// One instantiation of the Both check: the percentage passed to adjustFlows, the factor every flow
// should end up multiplied by, and the expected text of row 1's flow.
struct BothRow {
    double percent;
    double factor;
    const char* topFlow; // 760.2 changed
};

class MafAdjustBoth : public ::testing::TestWithParam<BothRow> {};

TEST_P(MafAdjustBoth, EveryFlowIsMultiplied) {
    MafTable table = typedTable(ninePoints());
    std::vector<double> before;
    for (int row = 1; row <= 9; ++row)
        before.push_back(table.flow(row));
    // Clearing the flag first means the final modified() check passes only if adjustFlows itself
    // marks the table changed.
    table.setModified(false);
    adjustFlows(table, AdjustRange::Both, GetParam().percent);
    for (int row = 1; row <= 9; ++row) {
        // Each flow cell must read the old flow times the factor in "%6.4f", e.g. 760.2 × 1.1 =
        // 836.22 gives "836.2200". Its raw y hex word must be the new flow × 3.1496427 truncated.
        EXPECT_EQ(
            table.grid().cell(row, colFlow),
            strprintf("%6.4f", before[static_cast<std::size_t>(row - 1)] * GetParam().factor));
        EXPECT_EQ(scanHex(table.grid().cell(row, colRawY)),
                  static_cast<unsigned long>(table.flow(row) * 3.1496427f));
    }
    EXPECT_EQ(table.grid().cell(1, colFlow), GetParam().topFlow);
    EXPECT_TRUE(table.modified());
}

// Richen 10 %, Lean 10 % (the box's percentage negated), Richen 2.5 %.
INSTANTIATE_TEST_SUITE_P(Percentages, MafAdjustBoth,
                         ::testing::Values(BothRow{10.0, 1.1, "836.2200"},
                                           BothRow{-10.0, 0.9, "684.1800"},
                                           BothRow{2.5, 1.025, "779.2050"}));

// With t = 4 the factor drops by 0.1 / 4 = 0.025 a row: 400 × 1.1 = 440, 150 × 1.075 = 161.25, 45
// × 1.05 = 47.25, 8 × 1.025 = 8.2.
TEST(MafAdjust, HighFadesFromTheTopAndLeavesTheLastRow) {
    MafTable table = typedTable({{4.0, 400.0}, {3.0, 150.0}, {2.0, 45.0}, {1.0, 8.0}, {0.5, 2.0}});
    adjustFlows(table, AdjustRange::High, 10.0);
    // t = 4: factors 1.1, 1.075, 1.05, 1.025, and row 5 unchanged.
    EXPECT_EQ(flowsOf(table),
              (std::vector<std::string>{"440.0000", "161.2500", "47.2500", "8.2000", "2.0000"}));
}

// Row 1 is a top row (15.9998 V, raw x FFFF). High skips it, fades from row 2 (400 × 0.8 = 320,
// 150 × 0.9 = 135), then copies row 2's flow and raw y into row 1 but keeps its FFFF.
TEST(MafAdjust, HighSkipsTheTopRowAndCopiesRowTwoIntoIt) {
    MafTable table;
    table.grid().setRow(1, {"1", "15.9998", "500.0000", "FFFF", "0627"});
    table.setCount(4);
    table.grid().setRow(2, {"2", "4.0000", "400.0000", "4000", "04EC"});
    table.grid().setRow(3, {"3", "3.0000", "150.0000", "3000", "01D8"});
    table.grid().setRow(4, {"4", "2.0000", "45.0000", "2000", "008D"});
    adjustFlows(table, AdjustRange::High, -20.0);
    // s = 2, t = 2: row 2 × 0.8, row 3 × 0.9, row 4 unchanged; row 1 follows row 2.
    EXPECT_EQ(flowsOf(table),
              (std::vector<std::string>{"320.0000", "320.0000", "135.0000", "45.0000"}));
    EXPECT_EQ(table.grid().cell(1, colRawY), table.grid().cell(2, colRawY));
    EXPECT_EQ(table.grid().cell(1, colRawX), "FFFF");
}

TEST(MafAdjust, LowChangesTheFlatTailInFullAndFadesUpwards) {
    // Rows 5-7 are the flat tail at the low end; the break row is 5.
    MafTable table = typedTable(
        {{4.0, 400.0}, {3.0, 150.0}, {2.0, 45.0}, {1.5, 20.0}, {1.0, 8.0}, {0.5, 8.0}, {0.1, 8.0}});
    // With the tail starting at row 5, the 30 % fades over rows 2-4: 150 × 1.1 = 165, 45 × 1.2 =
    // 54, 20 × 1.3 = 26, while each 8.0 in rows 5-7 becomes 10.4.
    adjustFlows(table, AdjustRange::Low, 30.0);
    // Row 1 unchanged; rows 2-4 get 1 + 0.3 × (1/3, 2/3, 3/3); rows 5-7 get 1.3.
    EXPECT_EQ(flowsOf(table),
              (std::vector<std::string>{"400.0000", "165.0000", "54.0000", "26.0000", "10.4000",
                                        "10.4000", "10.4000"}));
}

} // namespace
} // namespace calvane::maf
