#pragma once

#include "analysis/AnalysisReports.h"
#include "image/BinImage.h"

namespace calvane::analysis {

// A report on an image whose load gave a warning (loadWarning) carries it as its first line,
// so that a reader of the report alone sees when its findings rest on padding or on banks
// shown as read.
Report withLoadWarning(Report report, const BinImage& image);

} // namespace calvane::analysis
