/*
 * Turns the MAF table's rows into fit points, fits them with the table's one TCurveFit, and either
 * rebuilds the rows as a curve from the polynomial or reports its formula text. build30PointCurve
 * sorts the rows and fills the points through fitPointsFromRows. It fits, and optionally lets
 * runAssistant move the first point before refitting. Only after a successful fit does it rewrite
 * the rows, flatten the low end and sort again. runAssistant reads its limits through
 * checkSettings, which writes any default it uses back into the settings strings. Each call
 * overwrites the points and coefficients left by the one before.
 */
#include "maf/MafBuild.h"

#include "util/Format.h"

#include <string>

namespace calvane::maf {

namespace {

constexpr double kLiftedFlow = 0.00000001;
constexpr double kTopFitVolts = 5.0;
constexpr int kDefaultIterations = 500;
constexpr double kDefaultGoal = 5.0;
constexpr double kDefaultAmount = 0.1;
// The lowest row the low-end flattening looks at.
constexpr int kFlattenFloor = 5;

// Reads the settings, putting the defaults (as the boxes then show them) in place of
// values out of range.
struct CheckedSettings {
    int iterations;
    double goal;
    double amount;
};

// The tests are negated, so a NaN read from a box also takes the default; a negative iteration
// count does too.
CheckedSettings checkSettings(AssistantSettings& settings) {
    CheckedSettings checked{static_cast<int>(scanInt32(settings.maxIterations)),
                            scanReal(settings.voltageGoal), scanReal(settings.amount)};
    if (checked.iterations < 1 || checked.iterations > kDefaultIterations) {
        checked.iterations = kDefaultIterations;
        settings.maxIterations = "500";
    }
    if (!(checked.goal >= 4.0 && checked.goal <= 5.0)) {
        checked.goal = kDefaultGoal;
        settings.voltageGoal = "5";
    }
    if (!(checked.amount >= 0.00999999 && checked.amount <= 1.0)) {
        checked.amount = kDefaultAmount;
        settings.amount = "0.1";
    }
    return checked;
}

// A NaN flow also becomes 0, since the comparison is then false.
double positive(double flow) {
    return flow > 0 ? flow : 0.0;
}

} // namespace

std::array<double, kMafRows - 1> buildVoltages() {
    std::array<double, kMafRows - 1> volts{};
    for (int k = 28; k >= 0; --k)
        volts[static_cast<std::size_t>(28 - k)] = (k * 50 / 28) / 10.0; // cut to tenths
    return volts;
}

int fitPointsFromRows(MafTable& table, bool liftNonPositive) {
    TCurveFit& fit = table.fit();
    int points = 0;
    // Stops at the fit's table size; the negated test also skips a row whose volts are NaN.
    for (int row = 1; row <= table.rowCount() && points < TCurveFit::kMaxPoints; ++row) {
        if (!table.hasPoint(row) || !(table.volts(row) <= kTopVolts))
            continue;
        double flow = table.flow(row);
        if (liftNonPositive && flow <= 0)
            flow = kLiftedFlow;
        fit.points()[static_cast<std::size_t>(points)] = {static_cast<float>(table.volts(row)),
                                                          static_cast<float>(flow)};
        ++points;
    }
    fit.SetNumberPoints(points);
    return points;
}

AssistantOutcome runAssistant(TCurveFit& fit, AssistantSettings& settings) {
    const CheckedSettings checked = checkSettings(settings);
    fit.CurveFitData();
    const double mv = fit.GetMaxVoltage();
    // The second argument of slope is the step, so these steps are mv + 0.01 and mv - 0.01.
    const bool decreasing = fit.slope(mv, mv + 0.01) > fit.slope(mv, mv - 0.01);

    AssistantOutcome outcome;
    const auto saved = fit.points();
    auto copy = saved;
    // The goal test comes before each change, so there are at most the iteration limit of changes,
    // and the loop ends with a fit made from the final copy. The offset builds up on copy[0], and
    // the whole point array is written back each time.
    for (outcome.iterations = 0;; ++outcome.iterations) {
        fit.CurveFitData();
        if (fit.GetMaxVoltage() >= checked.goal || outcome.iterations >= checked.iterations)
            break;
        outcome.delta += checked.amount;
        copy[0].y = static_cast<float>(copy[0].y + (decreasing ? -checked.amount : checked.amount));
        fit.points() = copy;
    }
    outcome.voltage = fit.GetMaxVoltage();
    outcome.firstFlow = fit.points()[0].y;
    // The last figure is delta as a percentage of the final first flow.
    outcome.status = strprintf("iterations=%d, voltage=%f, delta=%f, y=%f, %5.2f%%",
                               outcome.iterations, outcome.voltage, outcome.delta,
                               outcome.firstFlow, outcome.delta / outcome.firstFlow * 100.0);
    return outcome;
}

BuildOutcome build30PointCurve(MafTable& table, AssistantSettings& settings) {
    BuildOutcome outcome;
    table.sort();
    if (table.count() < 4) {
        outcome.message = "at least 4 rows are needed for a 30 point curve";
        return outcome;
    }
    fitPointsFromRows(table, true);
    TCurveFit& fit = table.fit();
    // Tried before the assistant too, whose every step would be refused alike: a polynomial
    // of other data must not become the table.
    Status fitted = fit.CurveFitData();
    if (fitted && settings.enabled) {
        outcome.assistantStatus = runAssistant(fit, settings).status;
        fitted = fit.CurveFitData();
    }
    if (!fitted) {
        outcome.message = "No 30 point curve: " + fitted.message() + ". The rows stay as they are.";
        return outcome;
    }
    // The scales are read before the rows are reset and serve every raw word written below.
    const MafScales scales = table.scales();
    table.resetRows(kMafRows);
    const double top = positive(fit.F(kTopFitVolts));
    // Row 1 is the top row: raw x 0xFFFF with its volts taken back through the x scale, and flow
    // the fit at 5 V clamped at 0.
    table.setRow(1, "1", 65535.0 / scales.x, top, 0xFFFF, wordOf(top * scales.y));
    const auto volts = buildVoltages();
    for (std::size_t i = 0; i < volts.size(); ++i) {
        const int row = static_cast<int>(i) + 2;
        const double flow = positive(fit.F(volts[i]));
        table.setRow(row, std::to_string(row), volts[i], flow, wordOf(volts[i] * scales.x),
                     wordOf(flow * scales.y));
    }
    table.setCount(kMafRows);
    flattenLowEnd(table);
    table.sort();
    table.setModified(true);
    table.updateYRange();
    outcome.built = true;
    return outcome;
}

void flattenLowEnd(MafTable& table) {
    // Starts one past the last row, so when the last two flows already fall the loop stops at once
    // and nothing is copied.
    int r = kMafRows + 1;
    while (r > kFlattenFloor) {
        // A rise that reaches kFlattenFloor leaves r at that row, so every row from it down takes
        // the flow of the row above it.
        if (r - 1 <= kFlattenFloor) {
            --r;
            break;
        }
        // With last flows 0.3, 0.2, 0.25, 0.2 < 0.25 moves r to the last row, then 0.3 >= 0.2
        // stops, and the last row becomes 0.2.
        if (table.flow(r - 2) >= table.flow(r - 1))
            break;
        --r;
    }
    TextGrid& grid = table.grid();
    // The copies run downwards, so every row from r on ends with row r - 1's text.
    for (int row = r; row <= kMafRows; ++row)
        grid.setCell(row, colFlow, grid.cell(row - 1, colFlow));
}

FormulaOutcome fitFormula(MafTable& table) {
    FormulaOutcome outcome;
    if (table.count() < 2) {
        outcome.message = "at least 2 rows are needed for a formula";
        return outcome;
    }
    // No lifting here, so flows of 0 or below are fitted as they are.
    fitPointsFromRows(table, false);
    const Status fitted = table.fit().CurveFitData();
    outcome.fitted = fitted.ok();
    // Read even on refusal, when it still holds the last successful fit's text.
    outcome.formula = table.fit().GetFormula();
    if (!fitted)
        outcome.message = "No formula: " + fitted.message() + ". The previous formula stays.";
    return outcome;
}

std::string formulaFileText(const std::string& formula) {
    return formula + "\n";
}

} // namespace calvane::maf
