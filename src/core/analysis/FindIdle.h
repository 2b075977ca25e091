#pragma once

#include "analysis/AnalysisReports.h"

namespace calvane::analysis {

// "Find Idle": "idle.txt", no viewer. Four idle speeds in rpm × 32, two words on each side of a
// separator word 0x0133, 0x019A or 0x0000, each a whole multiple of 32 and strictly between
// 500 and 1000 rpm.
Report FindIdle(ImageBytes image, const std::filesystem::path& binPath);

} // namespace calvane::analysis
