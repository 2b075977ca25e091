#pragma once

#include "analysis/AnalysisReports.h"

namespace calvane::analysis {

// "Find MAF Transfer Function": the immediate adds of a word offset to REG_F0 that set up the
// MAF table's pointer, in REG_46 (EEC-V code) or REG_42 (EEC-IV code); each line says which of
// the two it was. "maf.txt", no viewer.
Report FindMafTransferFunction(ImageBytes image, const std::filesystem::path& binPath);

} // namespace calvane::analysis
