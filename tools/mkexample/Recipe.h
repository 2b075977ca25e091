#pragma once

#include "Calibration.h"

#include <vector>

namespace calvane::examples {

// What differs between the example engines; the set of parameters is the same.
struct EngineProfile {
    std::vector<double> sparkRpm;  // column breakpoints, ascending
    std::vector<double> sparkLoad; // row breakpoints (fraction of full load), ascending
    int sparkCellSize;
    Scaling sparkScaling;
    double sparkMaxAdvance;       // degrees, light load at high speed
    std::vector<double> fuelEct;  // column breakpoints (deg F), ascending, none of them 0
    std::vector<double> fuelLoad; // row breakpoints, ascending
    double revLimitRpm;
    double speedLimitMph;
    double idleDriveRpm;
    double idleNeutralRpm;
    double injectorLbHr;
    double mafKgHrAt5V;
    double fanEctF;
    bool automatic; // adds the transmission parameters
};

// Writes the example parameters (spark and fuel tables with their normalizers, the MAF
// transfer function, idle, limiter, emissions and, for automatics, transmission values).
void writeCalibration(CalibrationWriter& writer, const EngineProfile& profile);

} // namespace calvane::examples
