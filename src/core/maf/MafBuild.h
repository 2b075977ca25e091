#pragma once

#include "maf/MafTable.h"

#include <array>
#include <string>

namespace calvane::maf {

// The voltages of rows 2..30 of a built table: k × 5 / 28 cut to tenths, k = 28 down to 0.
std::array<double, kMafRows - 1> buildVoltages();

// Fills the fit's points from the rows that hold both values with volts at most 5.2 and sets
// its count; with liftNonPositive a flow ≤ 0 becomes 0.00000001 (the 30-point build).
// Returns the number of points.
int fitPointsFromRows(MafTable& table, bool liftNonPositive);

// The "9pt Assistant" settings as their boxes hold them; corrected in place (and so shown)
// when out of range: iterations 0 or above 500 → "500", goal outside 4..5 → "5", amount
// outside 0.01..1 → "0.1".
struct AssistantSettings {
    bool enabled = true;
    std::string maxIterations = "500";
    std::string voltageGoal = "5.0";
    std::string amount = "0.1";
};

struct AssistantOutcome {
    int iterations = 0;
    double voltage = 0.0; // GetMaxVoltage of the final fit
    double delta = 0.0;
    double firstFlow = 0.0;
    // "iterations=%d, voltage=%f, delta=%f, y=%f, %5.2f%"
    std::string status;
};

// Raises (or lowers, on a curve that falls at its top) the flow of the fit's first point
// until the fitted curve rises up to the voltage goal or the iterations run out. The fit
// is made from the current points first, so the direction does not depend on an earlier fit.
AssistantOutcome runAssistant(TCurveFit& fit, AssistantSettings& settings);

struct BuildOutcome {
    bool built = false;
    // Why nothing was built: fewer than 4 rows, or the fit's reason for refusing the rows.
    std::string message;
    // The assistant's status line when it ran.
    std::string assistantStatus;
};

// "Make 30 Point": sort; fit the rows (with the assistant when enabled); 30 rows from the
// polynomial (row 1 the 0xFFFF top row at F(5.0)); flatten the low end; sort; modified.
// With fewer than 4 rows, or when the fit is refused (too few distinct voltages for the
// degree, a value that is not a finite number, voltages too close together), the table stays
// as it was.
BuildOutcome build30PointCurve(MafTable& table, AssistantSettings& settings);

// Holds a tail that rises again towards 0 volts at the last falling flow (flow texts only;
// the raw y column stays).
void flattenLowEnd(MafTable& table);

// "Display Formula" / "Show Formula" / "Copy FX To Clipboard": with at least 2 rows, fit the
// rows and give the formula text. A refused fit keeps the previous formula and says so.
struct FormulaOutcome {
    bool fitted = false;
    std::string formula;
    std::string message; // set when nothing was fitted
};
FormulaOutcome fitFormula(MafTable& table);

// "formula.txt": the formula and a newline.
std::string formulaFileText(const std::string& formula);

} // namespace calvane::maf
