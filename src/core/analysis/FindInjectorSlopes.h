#pragma once

#include "analysis/AnalysisReports.h"

namespace calvane::analysis {

// "Find Injector Slopes": six ways the code loads or scales by the injector slope, each tried
// over the whole image, with a line for each method that found nothing; "inj.txt", no viewer.
Report FindInjectorSlopes(ImageBytes image, const std::filesystem::path& binPath);

} // namespace calvane::analysis
