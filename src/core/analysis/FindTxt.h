#pragma once

#include "analysis/AnalysisReports.h"

#include <string>

namespace calvane::analysis {

// The three text filters of the tag popup, each with the strings it looks for.
enum class TxtFilter {
    RegF4,      // "Find Txt REG_F4": "reg_f4.txt"
    RegF8Spark, // "Find Txt REG_F8 (spark)": "reg_f8.txt"
    RegFeSpark, // "Find Txt REG_FE (spark?)": "reg_fe.txt"
};

// The lines of a text (read in pieces of at most 79 characters) that contain one of the
// filter's strings, each copied once and unchanged; no header. The viewer is opened on the
// report even when no text was chosen (an empty text).
Report FindTxt(TxtFilter filter, const std::string& text);

} // namespace calvane::analysis
