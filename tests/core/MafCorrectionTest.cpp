// Correcting a MAF table from logged fuel trims: the curve read both ways, the row weighting,
// the sample filters, the step limit, the monotone hold, the log's columns and the refusals.

#include "maf/MafCorrection.h"
#include "maf/MafCurve.h"
#include "maf/MafLogSamples.h"
#include "support/MafTableImage.h"

#include <gtest/gtest.h>

namespace calvane::test {
namespace {

using maf::CorrectionOptions;
using maf::correctMaf;
using maf::MafCurve;
using maf::TrimSample;

// Rows at 1, 2, 3 and 4 V (x words 4096 a volt) with flows 100, 200, 400, 800 raw.
const RawRows kFourRows = {{4096, 100}, {8192, 200}, {12288, 400}, {16384, 800}};
constexpr maf::MafScales kUnit{4096.0f, 1.0f}; // kg/hr = raw y

MafCurve curveOf(const RawRows& rows) {
    Result<MafCurve> curve = MafCurve::fromImage(mafTableImage(rows), 0, kUnit);
    EXPECT_TRUE(curve) << curve.message();
    return *curve;
}

// A warm, closed-loop sample whose trims add up to `trim` per cent.
TrimSample sample(double flow, double trim) {
    return {flow, trim / 2.0, trim / 2.0, maf::kClosedLoopStatus, 90.0};
}

// n steady samples at one flow; the first of a log is never steady, so one more goes first.
std::vector<TrimSample> steady(double flow, double trim, int n) {
    return std::vector<TrimSample>(static_cast<std::size_t>(n) + 1, sample(flow, trim));
}

const maf::RowCorrection& rowAt(const maf::MafCorrection& c, double volts) {
    for (const maf::RowCorrection& row : c.rows)
        if (std::fabs(row.point.volts - volts) < 1e-9)
            return row;
    ADD_FAILURE() << "no row at " << volts << " V";
    return c.rows.front();
}

TEST(MafCurve, ReadsTheRowsInRisingVoltsBothWays) {
    const MafCurve curve = curveOf(kFourRows);
    // The top row is no point; the filler rows at 0 V hold the lowest flow.
    ASSERT_EQ(curve.points().size(), 29u);
    EXPECT_DOUBLE_EQ(curve.points().back().volts, 4.0);
    EXPECT_EQ(curve.points().back().index, 1); // stored right below the top row
    EXPECT_DOUBLE_EQ(curve.points().front().volts, 0.0);
    EXPECT_DOUBLE_EQ(curve.flowAt(2.5), 300.0);
    EXPECT_DOUBLE_EQ(curve.flowAt(9.0), 800.0);
    EXPECT_DOUBLE_EQ(curve.voltsFor(300.0), 2.5);
    EXPECT_DOUBLE_EQ(curve.voltsFor(150.0), 1.5);
    // A flow the flat filler rows share is the first voltage that reads it.
    EXPECT_DOUBLE_EQ(curve.voltsFor(100.0), 0.0);
    EXPECT_DOUBLE_EQ(curve.voltsFor(5000.0), 4.0);

    const Bytes shortImage(100, 0);
    EXPECT_FALSE(MafCurve::fromImage(shortImage, 0, kUnit));
}

TEST(MafCorrection, RowWeightingSplitsASampleByNearness) {
    const MafCurve curve = curveOf(kFourRows);
    struct Case {
        double volts;
        double lowerVolts, lowerWeight, upperVolts, upperWeight;
    };
    for (const Case& c : {Case{2.0, 1.0, 0.0, 2.0, 1.0}, Case{2.25, 2.0, 0.75, 3.0, 0.25},
                          Case{3.5, 3.0, 0.5, 4.0, 0.5}, Case{4.5, 4.0, 1.0, 4.0, 0.0}}) {
        const maf::RowShare share = maf::rowShareAt(curve, c.volts);
        EXPECT_DOUBLE_EQ(curve.points()[share.lower].volts, c.lowerVolts) << c.volts;
        EXPECT_DOUBLE_EQ(share.lowerWeight, c.lowerWeight) << c.volts;
        EXPECT_DOUBLE_EQ(curve.points()[share.upper].volts, c.upperVolts) << c.volts;
        EXPECT_DOUBLE_EQ(share.upperWeight, c.upperWeight) << c.volts;
    }

    // 40 samples a quarter of the way from 2 V to 3 V (flow 250): 30 count toward the 2 V
    // row, 10 toward the 3 V row, which has too few of the 20 asked for.
    std::vector<TrimSample> samples = steady(250.0, -10.0, 40);
    const auto c = correctMaf(curve, samples, CorrectionOptions{});
    ASSERT_TRUE(c) << c.message();
    EXPECT_DOUBLE_EQ(rowAt(*c, 2.0).samples, 30.0);
    EXPECT_DOUBLE_EQ(rowAt(*c, 3.0).samples, 10.0);
    EXPECT_EQ(rowAt(*c, 2.0).newRawY, 180);
    EXPECT_FALSE(rowAt(*c, 3.0).corrected);
    EXPECT_EQ(rowAt(*c, 3.0).newRawY, 400);
    EXPECT_EQ(rowAt(*c, 4.0).newRawY, 800);

    // The mean is weighted: samples nearer a row say more about it.
    samples = steady(200.0, -4.0, 30);           // at the 2 V row, weight 1 each
    const auto atRow = steady(225.0, -12.0, 40); // an eighth of the way: weight 7/8 each
    samples.insert(samples.end(), atRow.begin() + 1, atRow.end());
    const auto mixed = correctMaf(curve, samples, CorrectionOptions{});
    ASSERT_TRUE(mixed);
    const double weightNear = 30.0, weightFar = 40.0 * 0.875;
    const double mean = (weightNear * 0.96 + weightFar * 0.88) / (weightNear + weightFar);
    EXPECT_NEAR(rowAt(*mixed, 2.0).meanFactor, mean, 1e-12);
    EXPECT_EQ(rowAt(*mixed, 2.0).newRawY, std::lround(200 * mean));
}

TEST(MafCorrection, OpenLoopColdAndTransientSamplesAreLeftOut) {
    const MafCurve curve = curveOf(kFourRows);
    std::vector<TrimSample> samples = steady(200.0, -5.0, 25);
    auto bad = [&](TrimSample s, int n) { samples.insert(samples.end(), n, s); };
    TrimSample openLoop = sample(200.0, 20.0);
    openLoop.fuelStatus = 1; // open loop, not yet warm
    bad(openLoop, 5);
    openLoop.fuelStatus = 4; // open loop, wide-open throttle
    bad(openLoop, 6);
    TrimSample cold = sample(200.0, 20.0);
    cold.coolantC = 70.0; // not above 70 °C
    bad(cold, 7);
    // Every second one jumps 10 % from the one before, then back.
    for (int i = 0; i < 4; ++i) {
        samples.push_back(sample(220.0, 20.0));
        samples.push_back(sample(200.0, 20.0));
    }
    // Beyond the highest row.
    samples.push_back(sample(900.0, -5.0));
    samples.push_back(sample(900.0, -5.0));

    const auto c = correctMaf(curve, samples, CorrectionOptions{});
    ASSERT_TRUE(c) << c.message();
    EXPECT_EQ(c->use.total, samples.size());
    EXPECT_EQ(c->use.openLoop, 11u);
    EXPECT_EQ(c->use.cold, 7u);
    // The first sample, the first of each jump and the 900 after 200.
    EXPECT_EQ(c->use.transient, 1u + 8u + 1u);
    EXPECT_EQ(c->use.beyondTable, 1u);
    EXPECT_EQ(c->use.used, 25u);
    EXPECT_DOUBLE_EQ(rowAt(*c, 2.0).samples, 25.0);
    EXPECT_EQ(rowAt(*c, 2.0).newRawY, 190);

    // A sample is steady by the air the trims say was taken, not by the logged flow alone: a
    // flow 8 % up whose trims are 8 % leaner is the same air.
    std::vector<TrimSample> same = steady(200.0, 0.0, 25);
    same.push_back(sample(200.0 * 1.08, 100.0 / 1.08 - 100.0));
    const auto kept = correctMaf(curve, same, CorrectionOptions{});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->use.transient, 1u);
}

TEST(MafCorrection, StepIsLimitedAndMinSamplesAreChosen) {
    const MafCurve curve = curveOf(kFourRows);
    const std::vector<TrimSample> samples = steady(400.0, -40.0, 20); // all at the 3 V row
    struct Case {
        double maxStep, minSamples;
        int rawAt3V;
    };
    for (const Case& c : {Case{15.0, 20.0, 340}, Case{5.0, 20.0, 380}, Case{50.0, 20.0, 240},
                          Case{15.0, 21.0, 400}}) {
        const auto r = correctMaf(curve, samples, CorrectionOptions{c.minSamples, c.maxStep});
        ASSERT_TRUE(r);
        EXPECT_EQ(rowAt(*r, 3.0).newRawY, c.rawAt3V) << c.maxStep << " " << c.minSamples;
    }
}

TEST(MafCorrection, CurveIsHeldMonotoneAndTheHoldIsTold) {
    // Rows close together: 2 V reads 200, 3 V 210.
    const MafCurve curve = curveOf({{4096, 100}, {8192, 200}, {12288, 210}, {16384, 800}});
    // 3 V leaned 10 % would read 189, below the 2 V row, which had too few samples.
    const auto c = correctMaf(curve, steady(210.0, -10.0, 30), CorrectionOptions{});
    ASSERT_TRUE(c);
    EXPECT_EQ(rowAt(*c, 3.0).wantedRawY, 189);
    EXPECT_EQ(rowAt(*c, 3.0).newRawY, 200);
    EXPECT_TRUE(rowAt(*c, 3.0).held);
    EXPECT_EQ(rowAt(*c, 2.0).newRawY, 200);
    const std::string report = maf::correctionReport(*c);
    EXPECT_NE(report.find("3.0000\t30.0\t-4.76\t210.0000\t200.0000\theld\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Held the row at 3.0000 V at 200.0000 kg/hr (the samples asked for "
                          "189.0000) to keep the flow rising with the volts\n"),
              std::string::npos)
        << report;

    // Richened above the row over it: held down to it.
    const MafCurve close = curveOf({{4096, 100}, {8192, 200}, {12288, 210}, {16384, 800}});
    const auto up = correctMaf(close, steady(200.0, 10.0, 30), CorrectionOptions{});
    ASSERT_TRUE(up);
    EXPECT_EQ(rowAt(*up, 2.0).newRawY, 210);
    EXPECT_TRUE(rowAt(*up, 2.0).held);
}

TEST(MafCorrection, NoUsableSampleIsRefusedSayingWhy) {
    const MafCurve curve = curveOf(kFourRows);
    TrimSample openLoop = sample(200.0, 0.0);
    openLoop.fuelStatus = 1;
    const auto r = correctMaf(curve, {openLoop, openLoop, sample(300.0, 0.0)}, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message(), "no usable samples: 3 samples in the log, 0 used; 2 open loop, 0 cold "
                           "(coolant 70 °C or below), 1 transient (air flow changed 5 % or more "
                           "since the sample before), 0 beyond the table's highest row");
    EXPECT_FALSE(correctMaf(curve, {}, {}));
}

TEST(MafCorrection, OnlyTheFlowWordsOfTheTableAreWritten) {
    const Bytes before = mafTableImage(kFourRows, 40, 300);
    Result<MafCurve> curve = MafCurve::fromImage(before, 40, kUnit);
    ASSERT_TRUE(curve);
    const auto c = correctMaf(*curve, steady(400.0, -10.0, 30), CorrectionOptions{});
    ASSERT_TRUE(c);
    Bytes after = before;
    maf::writeCorrection(*c, after, 40);
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The 3 V row is the third pair (after the top row and 4 V): offset 40 + 2 × 4, its
        // y word 2 further on.
        if (i == 40 + 2 * 4 + 2 || i == 40 + 2 * 4 + 3)
            continue;
        EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
    EXPECT_EQ(wordLe(after, 40 + 2 * 4), 12288);
    EXPECT_EQ(wordLe(after, 40 + 2 * 4 + 2), 360);
}

datalog::LogTable logOf(std::vector<std::string> titles,
                        std::vector<std::vector<std::string>> rows) {
    return {std::move(titles), std::move(rows)};
}

TEST(MafLogSamples, ColumnsAreFoundByTitleInEitherLogForm) {
    // As a CSV log titles them, the coolant in °F.
    const auto csv = maf::trimSamplesFromLog(
        logOf({"ENGINE SPEED [RPM]", "MAF AIR FLOW [g/s]", "SHORT FUEL TRIM [%]",
               "LONG FUEL TRIM [%]", "FUEL SYSTEM STATUS", "COOLANT TEMP [F]"},
              {{"1726.00", "10.00", "-1.56", "-7.03", "2", "194.00"}}),
        "run.csv");
    ASSERT_TRUE(csv) << csv.message();
    ASSERT_EQ(csv->size(), 1u);
    EXPECT_DOUBLE_EQ((*csv)[0].airflowKgHr, 36.0);
    EXPECT_DOUBLE_EQ((*csv)[0].shortTrim, -1.56);
    EXPECT_DOUBLE_EQ((*csv)[0].longTrim, -7.03);
    EXPECT_EQ((*csv)[0].fuelStatus, 2);
    EXPECT_DOUBLE_EQ((*csv)[0].coolantC, 90.0);

    // As a log workbook titles them (no space before the units), padded values, °C, kg/hr.
    const auto book = maf::trimSamplesFromLog(
        logOf({"STFT[%]", "LTFT[%]", "MASS AIR FLOW[kg/hr]", "ECT[C]", "FUEL SYS STATUS"},
              {{"     -0.78", "      1.56", "    100.00", "     85.00", "2"}}),
        "run.log");
    ASSERT_TRUE(book) << book.message();
    EXPECT_DOUBLE_EQ((*book)[0].airflowKgHr, 100.0);
    EXPECT_DOUBLE_EQ((*book)[0].coolantC, 85.0);
    EXPECT_DOUBLE_EQ((*book)[0].shortTrim, -0.78);
}

TEST(MafLogSamples, MissingColumnsUnknownUnitsAndBadValuesAreRefused) {
    const auto missing = maf::trimSamplesFromLog(
        logOf({"ENGINE SPEED [RPM]", "LOAD [%]", "COOLANT TEMP [F]", "SHORT FUEL TRIM [%]"}, {}),
        "ford.csv");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.message(),
              "ford.csv: the log has no column for the MAF air flow (PID 10), the long-term fuel "
              "trim (PID 07), the fuel system status (PID 03): log them with a PID list that "
              "asks for them (such as examples/maf_trims.pid)");

    const std::vector<std::string> titles = {"MAF [V]", "SHORT FUEL TRIM [%]", "LONG FUEL TRIM [%]",
                                             "FUEL SYSTEM STATUS", "COOLANT TEMP [F]"};
    const auto volts = maf::trimSamplesFromLog(logOf(titles, {}), "v.csv");
    ASSERT_FALSE(volts);
    EXPECT_EQ(volts.message(), "v.csv: the column \"MAF [V]\" holds the MAF air flow (PID 10) in "
                               "units maf correct does not know (\"V\")");

    std::vector<std::string> good = titles;
    good[0] = "MAF [g/s]";
    const auto text = maf::trimSamplesFromLog(
        logOf(good, {{"1", "0", "0", "2", "190"}, {"1", "0", "abc", "2", "190"}}), "t.csv");
    ASSERT_FALSE(text);
    EXPECT_EQ(text.message(), "t.csv: sample 2: LONG FUEL TRIM [%] \"abc\" is not a number");

    // A blank value ends only the sample a log was stopped in; anywhere else it is refused.
    const auto stopped = maf::trimSamplesFromLog(
        logOf(good, {{"1", "0", "0", "2", "190"}, {"2", "-1", "", "", ""}}), "s.csv");
    ASSERT_TRUE(stopped) << stopped.message();
    ASSERT_EQ(stopped->size(), 1u);
    EXPECT_DOUBLE_EQ((*stopped)[0].airflowKgHr, 3.6);
    const auto blank = maf::trimSamplesFromLog(
        logOf(good, {{"1", "0", "", "2", "190"}, {"1", "0", "0", "2", "190"}}), "b.csv");
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.message(), "b.csv: sample 1: LONG FUEL TRIM [%] \"\" is not a number");
}

} // namespace
} // namespace calvane::test
