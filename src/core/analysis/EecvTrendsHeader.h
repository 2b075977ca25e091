#pragma once

#include "analysis/AnalysisReports.h"

#include <filesystem>
#include <string>

namespace calvane::analysis {

// The start of the EEC-V listings: the bin's path, the eight calibration pointers (F6 and F8
// also as the EEC-V image offsets of the fuel and spark data) and the heading of the address
// lines that follow.
std::string eecvListingHeader(const std::filesystem::path& binPath, const CalBase& base);

} // namespace calvane::analysis
