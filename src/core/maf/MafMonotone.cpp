#include "maf/MafMonotone.h"

#include "util/Format.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace calvane::maf {

std::optional<FlowFall> firstFlowFall(const MafTable& table) {
    std::vector<std::pair<double, double>> points;
    for (int row = 1; row <= table.rowCount(); ++row)
        if (table.hasPoint(row) && std::isfinite(table.volts(row)) &&
            std::isfinite(table.flow(row)))
            points.emplace_back(table.volts(row), table.flow(row));
    std::sort(points.begin(), points.end());
    // Sorted by volts, then flow: where the voltage steps up, the highest flow of the lower
    // voltage stands just before the lowest flow of the higher one.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto& [lowVolts, lowFlow] = points[i - 1];
        const auto& [highVolts, highFlow] = points[i];
        if (highVolts > lowVolts && highFlow < lowFlow)
            return FlowFall{lowVolts, lowFlow, highVolts, highFlow};
    }
    return std::nullopt;
}

std::string flowFallQuestion(const FlowFall& fall) {
    return strprintf("The MAF curve is not monotone in volts: the flow falls from %.4f kg/hr at "
                     "%.4f V to %.4f kg/hr at %.4f V. Save it anyway?",
                     fall.lowFlow, fall.lowVolts, fall.highFlow, fall.highVolts);
}

} // namespace calvane::maf
