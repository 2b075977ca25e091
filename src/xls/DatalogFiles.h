#pragma once

// The datalog window's files, Excel 97-2003 workbooks: PID lists (".PID", sheet "pid") and
// logs (".LOG", sheet "LOG").

#include "Workbook.h"
#include "datalog/CsvLog.h"
#include "datalog/PidList.h"
#include "grid/TextGrid.h"
#include "util/Status.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace calvane::xls {

inline constexpr const char* kPidSheet = "pid";
inline constexpr const char* kLogSheet = "LOG";
// The PID list read from the current folder when a cable is connected.
inline constexpr const char* kDefaultPidList = "ford.pid";

// A PID list file holds the list from grid row 1 and column 1 on: neither the header row nor
// the LOG column is stored. Loading reads the first sheet, whatever its name, into those cells
// of a cleared grid sized to it, with the column names in row 0 and the LOG column empty. A
// damaged file gives a failure naming it and leaves the grid as it was.
Status loadPidList(const std::filesystem::path& file, TextGrid& grid);
// Saving puts the sheet "pid" into the file, keeping its other sheets.
Status savePidList(const std::filesystem::path& file, const TextGrid& grid);

// A log file holds the whole data grid, the titles and every parameter's column (so a saved
// log loses neither its first parameter nor what its columns are), with the title widths;
// loading reads the first sheet into a grid of its size with row 0 fixed. A damaged file
// gives a failure and leaves the grid as it was.
Status loadLog(const std::filesystem::path& file, TextGrid& grid);
Status saveLog(const std::filesystem::path& file, const TextGrid& grid);

// A log streamed to comma-separated values (datalog/CsvLogStream) as a log file: the sheet
// "LOG" holds the records' titles and every sample of the CSV file oldest first, with the
// data grid's texts. A sheet holds 65,535 samples below its titles; the rest continue on
// sheets "LOG 2", "LOG 3"... in order.
Status saveStreamedLog(const std::filesystem::path& file,
                       const std::vector<datalog::PidRecord>& records,
                       const std::filesystem::path& csv);

// A log file's titles (the first sheet's first row) and its samples: the rows below the titles
// of the first sheet and of the sheets "LOG 2", "LOG 3"... that follow it, in order.
Result<datalog::LogTable> readLogTable(const std::filesystem::path& file);

// The same over a file's bytes; `name` names the file in messages.
Status loadPidListBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                        TextGrid& grid);
Status loadLogBytes(std::span<const std::uint8_t> bytes, const std::string& name, TextGrid& grid);
// The sheets the saves put into their files.
Sheet pidListSheet(const TextGrid& grid);
Sheet logSheet(const TextGrid& grid);

// ".pid" / ".log" added unless the name already ends so, compared in lower case.
std::filesystem::path withPidExtension(const std::filesystem::path& file);
std::filesystem::path withLogExtension(const std::filesystem::path& file);

} // namespace calvane::xls
