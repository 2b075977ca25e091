#pragma once

#include "devices/CommandTable.h"
#include "util/Status.h"

#include <filesystem>

namespace calvane::xls {

// The programmer command table's file, in the program folder.
inline constexpr const char* kCommandTableFileName = "zelt1_config.xls";
// The sheet a save writes.
inline constexpr const char* kCommandTableSheet = "config";

// "reload": when the file exists, the table becomes the first sheet of the workbook (its
// used size, texts, column widths and row heights) and the result is true; a missing file
// leaves the table as it was and gives false. A damaged file gives a failure and leaves the
// table as it was.
Result<bool> loadCommandTable(const std::filesystem::path& file, CommandTable& table);

// "save": every grid cell, the header row included, goes into the sheet "config" of the file
// (putSheet), with the table's column widths and row heights.
Status saveCommandTable(const std::filesystem::path& file, const CommandTable& table);

} // namespace calvane::xls
