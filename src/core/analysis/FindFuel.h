#pragma once

#include "analysis/AnalysisReports.h"

namespace calvane::analysis {

// "Find Fuel Data": the immediate adds of a word offset to REG_F4 into REG_3C, as references
// in the order found and sorted by offset; written beside the bin as <bin without extension>
// + "_fuel.txt", no viewer.
Report FindFuelData(ImageBytes image, const std::filesystem::path& binPath, const DefFile& def);

} // namespace calvane::analysis
