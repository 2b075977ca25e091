#pragma once

// A log as comma-separated values for the log viewers tuners use: the time column first, one
// column per parameter with its units in the header, the samples oldest first.

#include "datalog/DataLog.h"
#include "util/Status.h"

#include <filesystem>
#include <string>
#include <vector>

namespace calvane::datalog {

// "Time [s]", then PARAM_NAME [UNITS] per record; values without their padding; a field
// holding a comma or a quote is quoted. Each line ends with CR LF.
std::string csvHeaderLine(const std::vector<PidRecord>& records);
std::string csvSampleLine(const DataLog::Sample& sample);

std::string csvLogText(const DataLog& log);
Status writeCsvLog(const std::filesystem::path& file, const DataLog& log);

// The values of every sample line of such a file, without the time column, as the file holds
// them. A line with another number of fields than the header is refused, naming the file and
// the line.
Result<std::vector<std::vector<std::string>>> readCsvLogValues(const std::filesystem::path& file);

// A log's column titles and its samples' values, oldest first, the time column left out.
struct LogTable {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
};
// The same read, with the titles of the header line.
Result<LogTable> readCsvLogTable(const std::filesystem::path& file);

} // namespace calvane::datalog
