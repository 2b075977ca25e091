#pragma once

#include "analysis/AnalysisReports.h"

namespace calvane::analysis {

// "Find Gear Ratio": "gear.txt", no viewer. Each immediate add of REG_FC into register 0x38
// (45 lo hi FC 38) as it is found, then for each the five ratio words (× 16384) at the address
// it reaches; a summary with one line per reference, in the order found, showing its first
// ratio; and the word pairs of the calibration bank that look like emissions axle ratios
// (× 1024, from 2.7 to 3.74, rising).
Report FindGearRatio(ImageBytes image, const std::filesystem::path& binPath);

} // namespace calvane::analysis
