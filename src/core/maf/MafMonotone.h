#pragma once

#include "maf/MafTable.h"

#include <optional>
#include <string>

namespace calvane::maf {

// Two rows where the flow falls while the volts rise: an engine computer reading such a
// table sees less air at a higher sensor voltage, which no sensor gives.
struct FlowFall {
    double lowVolts = 0.0;
    double lowFlow = 0.0;
    double highVolts = 0.0;
    double highFlow = 0.0;
};

// The first fall met going up the voltages of the rows that hold both values, in whatever
// order the rows stand; none when the flow never falls (equal flows are no fall, nor are
// rows at one voltage).
std::optional<FlowFall> firstFlowFall(const MafTable& table);

// The question put to the user before such a table is saved.
std::string flowFallQuestion(const FlowFall& fall);

} // namespace calvane::maf
