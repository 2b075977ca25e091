#pragma once

#include "analysis/AnalysisReports.h"

namespace calvane::analysis {

// "Byte Compare": "chgs.txt", no viewer. Every offset present in both images where they
// differ, with the open image's byte, the other's, and the first tag (in row order) whose data
// covers that offset, or "Unknown Tag". Callers pass each image up to the last byte its file
// supplied, so padding is never listed as a change. Images of different lengths are compared
// over the common length only, and the report's first line says so and by how much.
Report ByteCompare(ImageBytes image, ImageBytes other, const DefFile& def);

} // namespace calvane::analysis
