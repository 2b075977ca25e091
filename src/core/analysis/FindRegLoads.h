#pragma once

#include "analysis/AnalysisReports.h"

namespace calvane::analysis {

// Written by the register-load and gear finders in place of their references when the image
// has no calibration pointer table: addresses made from pointers nobody set would mislead.
inline constexpr const char* kNoPointerTable =
    "No calibration pointer table in the image: nothing is listed.\n";

// The two registers whose indexed loads "Find REG_F4 Loads" and "Find REG_FE Loads" list.
enum class LoadRegister { F4, FE };

// "reg_f4.txt" / "reg_fe.txt", no viewer: every load (A3 or A1 followed by the register) with
// its byte offset and the calibration address it reaches, named by the last definition row with
// that ADDR; in the order found, then by offset with the word there divided by 1024. An image
// without a pointer table says so instead of listing addresses made from unset pointers.
Report FindRegLoads(LoadRegister reg, ImageBytes image, const std::filesystem::path& binPath,
                    const DefFile& def);

} // namespace calvane::analysis
