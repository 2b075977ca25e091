#pragma once

#include "analysis/AnalysisReports.h"

#include <optional>

namespace calvane::analysis {

// "Dump MAF To X, Y Text Output": the 30 word pairs of the MAF transfer function, one pair a
// line, as "maf.txt" (no header, no viewer). Nothing when the definition has no row named
// maf_transfer_function (in any case); of several, the last row counts.
std::optional<Report> DumpMafToXyText(ImageBytes image, const DefFile& def);

} // namespace calvane::analysis
