#pragma once

// How far a simulated MAF sensor is off: it reports this many per cent more air than flows,
// either everywhere or as a curve over its output voltage.

#include "util/Status.h"

#include <string_view>
#include <vector>

namespace calvane::enginesim {

class MafSensorError {
public:
    MafSensorError() = default;
    // The same error at every voltage.
    static MafSensorError uniform(double percent);
    // "V:PCT,V:PCT,...": points in rising volts, interpolated between them and held beyond
    // the first and the last. Refused, naming the defect, for anything else.
    static Result<MafSensorError> parseCurve(std::string_view text);

    // The error at a sensor voltage, in per cent.
    double percentAt(double volts) const;

private:
    struct Point {
        double volts;
        double percent;
    };
    std::vector<Point> m_points{{0.0, 0.0}};
};

} // namespace calvane::enginesim
