/*
 * Linear maps between table values and plot pixels. Volts 0..kPlotVoltsRange run across kPlotXSpan
 * pixels, and flow 0..yRange runs up kPlotYSpan pixels from kPlotHeight. The pixel functions are
 * the inverses of the value ones.
 */
#include "maf/MafPlot.h"

#include "util/Format.h"

namespace calvane::maf {

double voltsToPixel(double volts) {
    return volts / kPlotVoltsRange * kPlotXSpan;
}

// Pixel y grows downward: with a y range of 560, flow 280 gives 289 − 140 = 149.
double flowToPixel(double flow, double yRange) {
    return kPlotHeight - flow / yRange * kPlotYSpan;
}

double pixelToVolts(double x) {
    return x * kPlotVoltsRange / kPlotXSpan;
}

double pixelToFlow(double y, double yRange) {
    return (kPlotHeight - y) * yRange / kPlotYSpan;
}

std::vector<PlotPoint> plotLine(const TextGrid& rows, int count, double yRange) {
    std::vector<PlotPoint> line;
    for (int row = firstDataRow(rows); row <= count; ++row)
        line.push_back({voltsToPixel(cellValue(rows, row, colVolts)),
                        flowToPixel(cellValue(rows, row, colFlow), yRange)});
    return line;
}

std::string plotStatusText(int x, int y, double yRange) {
    return strprintf("X:%6.4f, Y:%6.4f", pixelToVolts(x), pixelToFlow(y, yRange));
}

} // namespace calvane::maf
