#pragma once

// A log as comma-separated values for the log viewers tuners use: the time column first, one
// column per parameter with its units in the header, the samples oldest first.

#include "datalog/DataLog.h"
#include "util/Status.h"

#include <filesystem>
#include <string>

namespace calvane::datalog {

// "Time [s]", then PARAM_NAME [UNITS] per record; values without their padding; a field
// holding a comma or a quote is quoted.
std::string csvLogText(const DataLog& log);
Status writeCsvLog(const std::filesystem::path& file, const DataLog& log);

} // namespace calvane::datalog
