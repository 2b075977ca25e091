#pragma once

#include "analysis/AnalysisReports.h"

namespace calvane::analysis {

// "Find Spark Data": the code that reaches calibration data through REG_F8, as references in
// the order found and sorted by offset; "spark.txt", no viewer.
Report FindSparkData(ImageBytes image, const std::filesystem::path& binPath, const DefFile& def);

} // namespace calvane::analysis
