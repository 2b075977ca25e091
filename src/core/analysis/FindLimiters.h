#pragma once

#include "analysis/AnalysisReports.h"

namespace calvane::analysis {

// "Find Torque and Speed Limiters": "spdtrq.txt", no viewer, no header. The first stretch of
// code with A1 at p, D1 at p+22, 18 at p+35, D1 at p+54 and A1 at p+104 gives the speed-vs-
// torque table (the load-immediate at p) and the rpm-vs-torque table (the earliest load-
// immediate in the 255 bytes up to p; near the start of the image only those bytes that the
// image has). Both are shown as image offsets; a word below 0x2000 names RAM, not calibration,
// and says so. Without such code the report says that nothing was found.
Report FindTorqueAndSpeedLimiters(ImageBytes image);

} // namespace calvane::analysis
