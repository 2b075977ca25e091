#pragma once

#include "analysis/AnalysisReports.h"

namespace calvane::analysis {

// "Find WOT Shift Points": "revs.txt", no viewer, no header. Groups of three words (rpm × 4,
// each a whole multiple of 10 rpm strictly between 4100 and 6400), then groups of four bytes
// (mph × 2, each from 80 to 127.5 mph, the third 1 mph above the second).
Report FindWotShiftPoints(ImageBytes image);

} // namespace calvane::analysis
