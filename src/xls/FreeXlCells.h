#pragma once

// Cell values through FreeXL, which reads workbook files from disk only.

#include "util/Status.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace calvane::xls {

using CellTexts = std::vector<std::vector<std::string>>;

// The texts of every sheet of a compound file, in sheet order, each over its used size:
// numbers as a spreadsheet shows them, dates as FreeXL writes them (2024-03-01). The bytes
// go to a private temporary file for FreeXL, removed before this returns.
Result<std::vector<CellTexts>> readCellTexts(std::span<const std::uint8_t> compoundFile);

} // namespace calvane::xls
