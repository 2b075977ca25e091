#pragma once

// Correcting a MAF transfer function from a datalog: every usable sample says, through the
// closed-loop fuel trims, by how much the air flow the computer read at the sensor's voltage
// was off; the rows near that voltage are scaled by the mean of what their samples say.

#include "maf/MafCurve.h"
#include "maf/MafLogSamples.h"
#include "util/FileIO.h"
#include "util/Status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace calvane::maf {

// A sample counts when it was taken in closed loop, warm, and steady.
inline constexpr int kClosedLoopStatus = 0x02;
inline constexpr double kWarmCoolantC = 70.0;
// Steady: the air flow changed by less than this since the sample before, per cent.
inline constexpr double kSteadyChangePercent = 5.0;

struct CorrectionOptions {
    // Rows with fewer samples (weights added up) keep their flow.
    double minSamples = 20.0;
    // The most a row moves in one pass, per cent either way.
    double maxStepPercent = 15.0;
};

// How the samples of a log were used.
struct SampleUse {
    std::size_t total = 0;
    std::size_t openLoop = 0;
    std::size_t cold = 0;
    std::size_t transient = 0; // the first sample too: nothing to compare it with
    std::size_t beyondTable = 0;
    std::size_t used = 0;
};

struct RowCorrection {
    MafCurvePoint point;  // the row as the bin holds it
    double samples = 0.0; // weights of the samples near it, added up
    double meanFactor = 1.0;
    std::uint16_t wantedRawY = 0; // what the samples asked for, within the step limit
    std::uint16_t newRawY = 0;    // after the holds
    bool corrected = false;       // enough samples to move it
    bool held = false;            // kept from falling below (or rising above) a neighbour
    double newFlow(MafScales scales) const { return newRawY / static_cast<double>(scales.y); }
    // The change made, per cent.
    double changePercent() const;
};

struct MafCorrection {
    std::vector<RowCorrection> rows; // in rising volts, as the curve's points
    SampleUse use;
    MafScales scales;
};

// The row weighting: a sample whose voltage lies between two rows counts toward both, each by
// how near it is (1 at the row, 0 at the next one); below the first row, all to the first.
// Returns (lower row, its weight) and (upper row, its weight) as indexes into the curve.
struct RowShare {
    std::size_t lower = 0;
    double lowerWeight = 1.0;
    std::size_t upper = 0;
    double upperWeight = 0.0;
};
RowShare rowShareAt(const MafCurve& curve, double volts);

// Sorts the samples into the rows. Refused when no sample is usable, saying why each was not.
Result<MafCorrection> correctMaf(const MafCurve& curve, const std::vector<TrimSample>& samples,
                                 const CorrectionOptions& options);

// The new y words into the image at the table's offset (nothing else is touched).
void writeCorrection(const MafCorrection& correction, Bytes& image, std::size_t offset);

// The table printed for the user: volts, samples, correction %, old and new kg/hr, one row a
// line, tab-separated after a header; then how the samples were used, and every hold.
std::string correctionReport(const MafCorrection& correction);

} // namespace calvane::maf
