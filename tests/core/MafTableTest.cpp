// The MAF editor's grid: Enter, the three sort passes, Clear All, Escape, SAMPLE, the words a
// row stands for, and the plot's mapping.

#include "MafFixture.h"

#include "maf/MafPlot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvane::maf {
namespace {

TEST(MafTable, NewTableHasHeaderAndThirtyEmptyRows) {
    const MafTable table;
    EXPECT_EQ(table.rowCount(), 30);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.grid().row(0), (TextGrid::Row{"", "Volts", "Kg/hr", "+0000", "+0002"}));
    // The default scales are 4096 raw units per volt and 4 / 1.27 per kg/hr.
    EXPECT_EQ(table.scales(), (MafScales{4096.0f, 3.1496427f}));
    EXPECT_EQ(table.fit().GetDegree(), 6);
}

// 4.25 × 4096 = 17408 = 0x4400 and 512.5 × 3.1496427 = 1614.2 → 0x064E. 1.5 × 4096 = 0x1800. 20 ×
// 3.1496427 = 62.99, which truncates to 62 = 0x003E.
TEST(MafTable, EnterSortsRenumbersReformatsAndComputesRawWords) {
    MafTable table;
    table.grid().setCell(1, colVolts, "1.5");
    table.grid().setCell(1, colFlow, "20");
    table.grid().setCell(3, colVolts, "4.25"); // an empty row between
    table.grid().setCell(3, colFlow, "512.5");
    table.grid().setCell(4, colVolts, "0.5"); // volts without a flow yet
    table.enter();
    EXPECT_EQ(table.grid().row(1), (TextGrid::Row{"1", "4.2500", "512.5000", "4400", "064E"}));
    EXPECT_EQ(table.grid().row(2), (TextGrid::Row{"2", "1.5000", "20.0000", "1800", "003E"}));
    // A row with volts but no flow moves up behind the counted rows. Its text is not reformatted
    // and it gets no label.
    EXPECT_EQ(table.grid().cell(3, colVolts), "0.5");
    EXPECT_EQ(table.grid().cell(3, colLabel), "");
    EXPECT_EQ(table.count(), 2);
    EXPECT_TRUE(table.modified());
    // Here 612.5 is 100 above the largest flow, 512.5.
    EXPECT_DOUBLE_EQ(table.yRange(), 612.5);
}

TEST(MafTable, SortOrdersByVoltsThenFlowThenRawX) {
    MafTable table;
    const std::vector<TextGrid::Row> rows = {{"a", "2.0000", "40.0000", "2000", "007E"},
                                             {"b", "3.0000", "90.0000", "3000", "011B"},
                                             {"c", "2.0000", "45.0000", "1FFF", "008D"},
                                             {"d", "2.0000", "45.0000", "2001", "008E"}};
    for (std::size_t i = 0; i < rows.size(); ++i)
        table.grid().setRow(static_cast<int>(i) + 1, rows[i]);
    // Sorts highest volts first, then higher flow, then higher raw x. So b comes first, then d
    // (2001), then c (1FFF), then a (40).
    table.sort();
    // Labels stay where they were: the passes move columns 1-4 only.
    EXPECT_EQ(table.grid().row(1), (TextGrid::Row{"a", "3.0000", "90.0000", "3000", "011B"}));
    EXPECT_EQ(table.grid().row(2), (TextGrid::Row{"b", "2.0000", "45.0000", "2001", "008E"}));
    EXPECT_EQ(table.grid().row(3), (TextGrid::Row{"c", "2.0000", "45.0000", "1FFF", "008D"}));
    EXPECT_EQ(table.grid().row(4), (TextGrid::Row{"d", "2.0000", "40.0000", "2000", "007E"}));
}

TEST(MafTable, EmptyRowsNeverTakeAFlowFromARowAtZeroVolts) {
    MafTable table;
    table.grid().setRow(2, {"2", "0.0000", "1.5000", "0000", "0004"});
    // A row at 0 V still sorts above empty rows, so the empty row goes down and takes no values.
    table.sort();
    EXPECT_EQ(table.grid().row(1), (TextGrid::Row{"", "0.0000", "1.5000", "0000", "0004"}));
    EXPECT_EQ(table.grid().row(2), (TextGrid::Row{"2", "", "", "", ""}));
}

TEST(MafTable, ClearAllEmptiesRowsSampleAndFitPoints) {
    MafTable table = typedTable(ninePoints());
    table.makeSample();
    table.fit().SetNumberPoints(9);
    table.setModified(false);
    // Clear All resets the rows to 30, empties every cell, drops the sample and the fit points,
    // and marks the table modified.
    table.clearAll();
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.rowCount(), 30);
    EXPECT_EQ(table.grid().cell(1, colVolts), "");
    EXPECT_FALSE(table.sampleActive());
    EXPECT_EQ(table.fit().GetNumberPoints(), 0);
    EXPECT_TRUE(table.modified());
}

TEST(MafTable, SampleIsACopyThatLaterEditsDoNotChange) {
    MafTable table = typedTable(ninePoints());
    table.makeSample();
    // The sample keeps the flow it had when made (760.2000), not the 999 entered afterwards.
    table.grid().setCell(1, colFlow, "999");
    table.enter();
    EXPECT_TRUE(table.sampleActive());
    EXPECT_EQ(table.sampleCount(), 9);
    EXPECT_EQ(table.sampleGrid().cell(1, colFlow), "760.2000");
}

TEST(MafTable, EscapePutsBackTheTextTheCellHadWhenSelected) {
    MafTable table = typedTable(ninePoints());
    // `rememberCell` must come before the edit. `restoreCell` puts back the text saved then.
    table.rememberCell(3, colFlow);
    table.grid().setCell(3, colFlow, "12x");
    table.restoreCell();
    EXPECT_EQ(table.grid().cell(3, colFlow), "277.9000");
}

TEST(MafWords, ProductsAreTruncatedAndHeldInsideAWord) {
    // Products are truncated, negatives give 0, values past 0xFFFF are held at 0xFFFF, and NaN
    // gives 0.
    EXPECT_EQ(wordOf(314.96), 314);
    EXPECT_EQ(wordOf(-3.0), 0);
    EXPECT_EQ(wordOf(70000.0), 0xFFFF);
    EXPECT_EQ(wordOf(std::nan("")), 0);
}

TEST(MafWords, RawWordIsKeptWhileTheTextStillShowsIt) {
    // 14 / 3.1496427 shows as 4.4449, and 4.4449 × 3.1496427 truncates to 13; likewise
    // 3 / 4096 shows as 0.0007, which gives 2.
    EXPECT_EQ(wordForText("4.4449", "000E", 3.1496427f), 14);
    EXPECT_EQ(wordForText("4.4449", "", 3.1496427f), 13);
    EXPECT_EQ(wordForText("0.0007", "0003", 4096.0f), 3);
    EXPECT_EQ(wordForText("0.0007", "", 4096.0f), 2);
    // A changed text no longer stands for the raw word.
    EXPECT_EQ(wordForText("90.0000", "000E", 3.1496427f), 283);
}

TEST(MafPlot, PixelsMapToVoltsAndFlow) {
    // Volts map as pixel × 5.2 / 345, so 2.6 V → 172.5 and pixel 69 → 1.04. Flow maps as (289 −
    // pixel) / 280 × range, so 450 of 900 → 149.
    EXPECT_DOUBLE_EQ(pixelToVolts(345), 5.2);
    EXPECT_DOUBLE_EQ(pixelToFlow(289, 900), 0.0);
    EXPECT_DOUBLE_EQ(pixelToFlow(9, 900), 900.0);
    EXPECT_DOUBLE_EQ(voltsToPixel(2.6), 172.5);
    EXPECT_DOUBLE_EQ(flowToPixel(450, 900), 149.0);
    EXPECT_EQ(plotStatusText(69, 149, 900), "X:1.0400, Y:450.0000");
}

TEST(MafPlot, LineSkipsTheTopRowAndEnableRuleNeedsThreeRows) {
    MafTable table;
    table.grid().setRow(1, {"1", "15.9998", "800.0000", "FFFF", "09D8"});
    table.grid().setRow(2, {"2", "5.0000", "800.0000", "5000", "09D8"});
    table.grid().setRow(3, {"3", "2.6000", "100.0000", "2999", "013B"});
    table.setCount(3);
    table.updateYRange();
    // The 15.9998 V top row is left off the line, leaving two points. Row 3 at 2.6 V plots at x =
    // 172.5.
    const auto line = plotLine(table.grid(), table.count(), table.yRange());
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[1].x, 172.5, 1e-4);
    EXPECT_NEAR(line[1].y, 289 - 100.0 / 900.0 * 280, 1e-4);
    // The adjust controls need at least three rows.
    EXPECT_FALSE(adjustControlsEnabled(2));
    EXPECT_TRUE(adjustControlsEnabled(3));
}

} // namespace
} // namespace calvane::maf
