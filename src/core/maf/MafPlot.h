#pragma once

#include "maf/MafTable.h"

#include <string>
#include <vector>

namespace calvane::maf {

// The plot: a 353 × 289 black area, green lines every 35 pixels across and 36 down; volts
// 0..5.2 over 345 pixels, flow 0..y range over 280 pixels up from the bottom.
inline constexpr int kPlotWidth = 353;
inline constexpr int kPlotHeight = 289;
inline constexpr int kPlotGridStepX = 35;
inline constexpr int kPlotGridStepY = 36;
inline constexpr double kPlotVoltsRange = 5.2;
inline constexpr double kPlotXSpan = 345.0;
inline constexpr double kPlotYSpan = 280.0;

struct PlotPoint {
    double x = 0.0;
    double y = 0.0;
};

double voltsToPixel(double volts);
double flowToPixel(double flow, double yRange);
double pixelToVolts(double x);
double pixelToFlow(double y, double yRange);

// Rows firstDataRow..count of a grid (the rows or the SAMPLE copy) as pixel points.
std::vector<PlotPoint> plotLine(const TextGrid& rows, int count, double yRange);

// The status bar over the plot: "X:%6.4f, Y:%6.4f".
std::string plotStatusText(int x, int y, double yRange);

// The timer's rule: the adjust controls, Lean, Richen, 30-point, formula and SAMPLE buttons
// and their popup entries are enabled from 3 rows on.
inline bool adjustControlsEnabled(int count) {
    return count >= 3;
}

} // namespace calvane::maf
