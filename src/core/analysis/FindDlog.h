#pragma once

#include "analysis/AnalysisReports.h"

namespace calvane::analysis {

// "Find EECIV DLog Params AD Channel Raw Input": "dlog.txt", opened in the viewer. The first
// run of three-byte entries whose channel bytes read 0, 1, 2, 3, 4 or 0, 2, 3, 6, listed as
// twelve entries (channel byte, then the word of the register it is stored in). Entries that
// the image ends in are reported as beyond the image, and the list stops there.
Report FindDlogAdChannels(ImageBytes image, const std::filesystem::path& binPath);

} // namespace calvane::analysis
