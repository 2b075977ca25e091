// "Make 30 Point": the built rows, the flattened low end, the 9-point assistant and the
// formula commands.

#include "MafFixture.h"

#include "maf/MafBuild.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvane::maf {
namespace {

// A sensor law that the degree-6 fit reproduces exactly: 1 + 2v + 3v² + 6v³ kg/h.
double cubicFlow(double v) {
    return 1 + 2 * v + 3 * v * v + 6 * v * v * v;
}

// Nine rows from 0.5 V to 4.5 V in 0.5 V steps, each flow taken from cubicFlow, so a correct fit
// and build can be checked against the law at any voltage.
MafTable cubicNinePoints() {
    VoltsFlow rows;
    for (double v : {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5})
        rows.push_back({v, cubicFlow(v)});
    return typedTable(rows);
}

// The expected list is 5 − k × 5/28 for k = 0 … 28, cut to one decimal. For example, k = 2 gives
// 4.643, which becomes 4.6, and k = 5 gives 4.107, which becomes 4.1.
TEST(MafBuild, VoltagesRunFromFiveToZeroCutToTenths) {
    const std::array<double, 29> expected = {5.0, 4.8, 4.6, 4.4, 4.2, 4.1, 3.9, 3.7, 3.5, 3.3,
                                             3.2, 3.0, 2.8, 2.6, 2.5, 2.3, 2.1, 1.9, 1.7, 1.6,
                                             1.4, 1.2, 1.0, 0.8, 0.7, 0.5, 0.3, 0.1, 0.0};
    EXPECT_EQ(buildVoltages(), expected);
}

// The assistant is off, so the curve is fitted to the nine rows as typed. Row 1 becomes the top
// row at 65535 / 4096 V with raw x FFFF, and its flow is near cubicFlow(5) = 836. Rows 2-30 take
// the 29 built voltages, with 5.0 V as raw x 5000 (5 × 4096 = 20480 = 0x5000).
TEST(MafBuild, NinePointsBecomeThirtyRowsUnderTheTopRow) {
    MafTable table = cubicNinePoints();
    AssistantSettings settings;
    settings.enabled = false;
    const BuildOutcome outcome = build30PointCurve(table, settings);
    ASSERT_TRUE(outcome.built) << outcome.message;
    EXPECT_EQ(table.count(), 30);
    EXPECT_TRUE(table.modified());
    const TextGrid& grid = table.grid();
    EXPECT_EQ(grid.cell(1, colLabel), "1");
    EXPECT_EQ(grid.cell(1, colVolts), "15.9998"); // 65535 / 4096
    EXPECT_EQ(grid.cell(1, colRawX), "FFFF");
    EXPECT_NEAR(table.flow(1), cubicFlow(5.0), 0.01);
    EXPECT_EQ(grid.cell(2, colVolts), "5.0000");
    EXPECT_EQ(grid.cell(2, colRawX), "5000");
    EXPECT_EQ(grid.cell(30, colVolts), "0.0000");
    EXPECT_EQ(grid.cell(30, colRawX), "0000");
    for (int row = 2; row <= 30; ++row) {
        EXPECT_EQ(grid.cell(row, colLabel), std::to_string(row));
        EXPECT_NEAR(table.flow(row), cubicFlow(table.volts(row)), 0.01) << "row " << row;
        EXPECT_EQ(scanHex(grid.cell(row, colRawY)),
                  static_cast<unsigned long>(table.flow(row) * 3.1496427f))
            << "row " << row;
    }
    // The y range is the top flow plus 100: 836 + 100 = 936.
    EXPECT_NEAR(table.yRange(), cubicFlow(5.0) + 100, 0.01);
}

// With only three rows, the build refuses and leaves both the grid and the row count exactly as
// they were.
TEST(MafBuild, FewerThanFourRowsBuildNothing) {
    MafTable table = typedTable({{1.0, 8.0}, {2.0, 40.0}, {3.0, 150.0}});
    AssistantSettings settings;
    const TextGrid before = table.grid();
    const BuildOutcome outcome = build30PointCurve(table, settings);
    EXPECT_FALSE(outcome.built);
    EXPECT_EQ(table.grid(), before);
    EXPECT_EQ(table.count(), 3);
}

// All four rows share 2.5 V, so there is one distinct x where a degree-6 polynomial needs seven.
// The message says so, and the grid is left untouched.
TEST(MafBuild, RowsThatDetermineNoCurveBuildNothing) {
    MafTable table = typedTable({{2.5, 80.0}, {2.5, 85.0}, {2.5, 90.0}, {2.5, 95.0}});
    AssistantSettings settings;
    settings.enabled = false;
    const TextGrid before = table.grid();
    const BuildOutcome outcome = build30PointCurve(table, settings);
    EXPECT_FALSE(outcome.built);
    EXPECT_EQ(outcome.message, "No 30 point curve: 4 points with 1 distinct x values determine no "
                               "polynomial of degree 6: it needs at least 7. The rows stay as "
                               "they are.");
    EXPECT_EQ(table.grid(), before);
}

// 30 rows whose flows fall to 70 at row 27 and rise again below it.
MafTable tableRisingAtTheBottom() {
    MafTable table;
    for (int row = 1; row <= 30; ++row) {
        // Rows 1-26 fall by 35 a row from 965 to 90, and row 27 drops to 70. Rows 28-30 then rise
        // again: 75, 80, 85.
        const double flow = row <= 26 ? 1000 - 35 * row : row == 27 ? 70 : 75 + 5 * (row - 28);
        table.setRow(row, std::to_string(row), 5.0 - row * 0.17, flow, 0, 0x0123);
    }
    table.setCount(30);
    return table;
}

// Rows 28-30 climb back above row 27's 70, so they are pulled down to 70. Row 26 keeps 90, and
// only the flow text changes.
TEST(MafBuild, FlatteningHoldsTheRisingTailAtTheLastFallingFlow) {
    MafTable table = tableRisingAtTheBottom();
    flattenLowEnd(table);
    EXPECT_EQ(table.grid().cell(26, colFlow), "90.0000");
    for (int row = 27; row <= 30; ++row)
        EXPECT_EQ(table.grid().cell(row, colFlow), "70.0000") << "row " << row;
    EXPECT_EQ(table.grid().cell(30, colRawY), "0123"); // the raw column is left as it was
}

// A tail of 65, 60, 55 keeps falling below row 27's 70, so flattening finds nothing to hold and
// the grid compares equal.
TEST(MafBuild, FlatteningLeavesAFallingTailAlone) {
    MafTable table = tableRisingAtTheBottom();
    table.setFlow(28, 65);
    table.setFlow(29, 60);
    table.setFlow(30, 55);
    const TextGrid before = table.grid();
    flattenLowEnd(table);
    EXPECT_EQ(table.grid(), before);
}

// Here the flows rise all the way down (10 × row), yet row 4's 40 is held and copied into rows
// 5-30. The hold never reaches above row 5.
TEST(MafBuild, FlatteningStopsAtRowFive) {
    MafTable table;
    for (int row = 1; row <= 30; ++row)
        table.setRow(row, std::to_string(row), 5.0 - row * 0.17, 10.0 * row, 0, 0);
    table.setCount(30);
    flattenLowEnd(table);
    EXPECT_EQ(table.grid().cell(4, colFlow), "40.0000");
    for (int row = 5; row <= 30; ++row)
        EXPECT_EQ(table.grid().cell(row, colFlow), "40.0000") << "row " << row;
}

// The points dip from 12 at 0.4 V to 6 at 0.8 V. Every built row from 3 down must still be no
// higher than the row above it; row 2 against the top row is not compared.
TEST(MafBuild, BuiltCurveNeverRisesTowardsZeroVolts) {
    // A 9pt whose fit turns up again below 1 V.
    MafTable table = typedTable({{0.4, 12.0},
                                 {0.8, 6.0},
                                 {1.2, 9.0},
                                 {1.8, 30.0},
                                 {2.4, 75.0},
                                 {3.0, 150.0},
                                 {3.6, 280.0},
                                 {4.2, 470.0},
                                 {4.8, 830.0}});
    AssistantSettings settings;
    settings.enabled = false;
    ASSERT_TRUE(build30PointCurve(table, settings).built);
    for (int row = 3; row <= 30; ++row)
        EXPECT_LE(table.flow(row), table.flow(row - 1)) << "row " << row;
}

TEST(MafAssistant, BadSettingsAreCorrectedAndShown) {
    MafTable table = cubicNinePoints();
    // The fit's points are loaded from the rows before the assistant reads them.
    fitPointsFromRows(table, true);
    // Fields run enabled, maxIterations, voltageGoal, amount. Out-of-range texts (0 or 501
    // iterations, goal 3 or 5.5, amount 2 or 0.001) are replaced with 500, 5 and 0.1. In-range
    // ones such as 20, 4.5 and 0.5 stay as typed.
    AssistantSettings settings{true, "0", "3", "2"};
    runAssistant(table.fit(), settings);
    EXPECT_EQ(settings.maxIterations, "500");
    EXPECT_EQ(settings.voltageGoal, "5");
    EXPECT_EQ(settings.amount, "0.1");

    AssistantSettings tooMany{true, "501", "5.5", "0.001"};
    runAssistant(table.fit(), tooMany);
    EXPECT_EQ(tooMany.maxIterations, "500");
    EXPECT_EQ(tooMany.voltageGoal, "5");
    EXPECT_EQ(tooMany.amount, "0.1");

    AssistantSettings good{true, "20", "4.5", "0.5"};
    runAssistant(table.fit(), good);
    EXPECT_EQ(good.maxIterations, "20");
    EXPECT_EQ(good.voltageGoal, "4.5");
    EXPECT_EQ(good.amount, "0.5");
}

// The cubic fit already rises all the way to 5 V, so no iteration runs and nothing is added. The
// status's y=617.5 is cubicFlow(4.5), the first fit point.
TEST(MafAssistant, CleanCurveIsNotChanged) {
    MafTable table = cubicNinePoints();
    fitPointsFromRows(table, true);
    const auto before = table.fit().points();
    AssistantSettings settings;
    const AssistantOutcome outcome = runAssistant(table.fit(), settings);
    EXPECT_EQ(outcome.iterations, 0);
    EXPECT_EQ(outcome.delta, 0.0);
    EXPECT_EQ(outcome.voltage, 5.0);
    EXPECT_EQ(table.fit().points()[0].y, before[0].y);
    EXPECT_EQ(outcome.status,
              "iterations=0, voltage=5.000000, delta=0.000000, y=617.500000,  0.00%");
}

// With the top point lowered to 760 → 470, the fitted curve peaks below 4.8 V. Each iteration adds
// the amount 1.0 to the first fit point, so delta equals iterations × 1.0 and that point ends at
// 470 + delta.
TEST(MafAssistant, CurveThatStopsRisingEarlyIsRaisedUntilItReachesTheGoal) {
    // The top point lies too low: the fitted curve bends over before 5 V.
    VoltsFlow rows = ninePoints();
    rows.back().second = 470.0;
    MafTable table = typedTable(rows);
    fitPointsFromRows(table, true);
    // CurveFitData runs first so that GetMaxVoltage reports the fitted peak before any raising.
    table.fit().CurveFitData();
    ASSERT_LT(table.fit().GetMaxVoltage(), 4.8);
    AssistantSettings settings{true, "500", "4.8", "1.0"};
    const AssistantOutcome outcome = runAssistant(table.fit(), settings);
    EXPECT_GT(outcome.iterations, 0);
    EXPECT_GE(outcome.voltage, 4.8);
    EXPECT_DOUBLE_EQ(outcome.delta, outcome.iterations * 1.0);
    EXPECT_FLOAT_EQ(table.fit().points()[0].y, 470.0f + outcome.delta);
    EXPECT_EQ(outcome.status,
              strprintf("iterations=%d, voltage=%f, delta=%f, y=%f, %5.2f%%", outcome.iterations,
                        outcome.voltage, outcome.delta, outcome.firstFlow,
                        outcome.delta / outcome.firstFlow * 100));
    // The rows themselves are not changed: only the points the curve is fitted to.
    EXPECT_EQ(table.grid().cell(1, colFlow), "470.0000");
}

// A single row is refused. A degree-1 fit through (1,10), (2,30), (3,50) gives slope 20 and
// intercept −10, printed as " - 10.000000 + 20.000000*X", and the file text only adds a newline.
TEST(MafFormula, NeedsTwoRowsAndKeepsThePreviousFormulaWhenRefused) {
    MafTable one = typedTable({{2.0, 40.0}});
    EXPECT_FALSE(fitFormula(one).fitted);

    MafTable table = typedTable({{1.0, 10.0}, {2.0, 30.0}, {3.0, 50.0}});
    table.fit().SetDegree(1);
    const FormulaOutcome line = fitFormula(table);
    ASSERT_TRUE(line.fitted);
    EXPECT_EQ(line.formula, " - 10.000000 + 20.000000*X");
    EXPECT_EQ(formulaFileText(line.formula), " - 10.000000 + 20.000000*X\n");

    // Two rows at one voltage cannot be fitted. The refused outcome still carries the formula of
    // the fit copied in, plus a non-empty reason.
    MafTable same = typedTable({{2.5, 80.0}, {2.5, 90.0}});
    same.fit() = table.fit();
    const FormulaOutcome refused = fitFormula(same);
    EXPECT_FALSE(refused.fitted);
    EXPECT_EQ(refused.formula, line.formula);
    EXPECT_FALSE(refused.message.empty());
}

} // namespace
} // namespace calvane::maf
