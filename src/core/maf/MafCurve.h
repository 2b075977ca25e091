#pragma once

// A MAF transfer function as the engine computer uses it: the rows of a bin's table in
// rising volts, read as a piecewise-linear curve both ways (volts to air flow, and air flow
// back to the volts the sensor gave).

#include "maf/MafTable.h"
#include "util/Status.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace calvane::maf {

// One row of the table as the bin stores it, with its place there (0 = the first pair).
struct MafCurvePoint {
    int index = 0;
    std::uint16_t rawX = 0;
    std::uint16_t rawY = 0;
    double volts = 0.0;
    double flow = 0.0; // kg/hr
};

class MafCurve {
public:
    // The 30 pairs at the offset, scaled; the top row (x word 0xFFFF, any voltage above the
    // range) is no point of the curve. Refused when the 120 bytes are not all in the image or
    // fewer than two rows remain.
    static Result<MafCurve> fromImage(std::span<const std::uint8_t> image, std::size_t offset,
                                      MafScales scales);

    // The rows of the curve, lowest volts first.
    const std::vector<MafCurvePoint>& points() const { return m_points; }
    MafScales scales() const { return m_scales; }

    // Air flow at a voltage, held at the end rows outside them.
    double flowAt(double volts) const;
    // The voltage whose flow this is: the first segment, going up, that reaches the flow;
    // the end rows' volts outside the curve's flows.
    double voltsFor(double flow) const;

private:
    std::vector<MafCurvePoint> m_points;
    MafScales m_scales;
};

} // namespace calvane::maf
