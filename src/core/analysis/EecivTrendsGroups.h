#pragma once

#include "analysis/AnalysisReports.h"

#include <string>
#include <vector>

namespace calvane::analysis {

// The "STRING SEARCH" tree of the EEC-IV listing: for each of REG_F0 .. REG_FE a root of that
// name holding, in report order, every piece of the report that contains the register's name,
// the register in brackets ("[F0]") or the register and a comma ("F0,"). The report is read in
// pieces of at most 79 characters, each ending at a line end or where a longer line is cut, as
// the tree has always been filled; pieces are shown without their line end.
std::vector<RegisterGroup> groupByRegister(const std::string& report);

} // namespace calvane::analysis
