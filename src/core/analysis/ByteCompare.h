#pragma once

#include "analysis/AnalysisReports.h"

namespace calvane::analysis {

// "Byte Compare": "chgs.txt", no viewer. Every offset present in both images where they
// differ, with the open image's byte, the other's, and the first tag (in row order) whose data
// covers that offset, or "Unknown Tag". An image longer than the other is compared over the
// common length only.
Report ByteCompare(ImageBytes image, ImageBytes other, const DefFile& def);

} // namespace calvane::analysis
