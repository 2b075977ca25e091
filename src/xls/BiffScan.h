#pragma once

// The record walk over a workbook stream that comes before FreeXL sees it: it checks every
// record FreeXL reads (so FreeXL only meets records that fit), refuses sizes the bytes do
// not pay for, and collects what FreeXL does not give: column widths, row heights, and the
// shown text of formulas, booleans and errors.

#include "util/Status.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace calvane::xls {

struct ScannedSheet {
    std::string name;
    std::uint32_t rows = 0; // DIMENSIONS
    std::uint32_t cols = 0;
    // Pixels, up to the last column or row that has a size of its own within the used size.
    std::vector<int> columnWidths;
    std::vector<int> rowHeights;
    // Cells whose text comes from here: (row, column) → text.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> texts;
};

struct ScannedBook {
    std::vector<ScannedSheet> sheets;
    // The checked part of the stream: up to the last sheet's EOF, without what follows.
    std::size_t checkedLength = 0;
};

// Every sheet must be a worksheet with a DIMENSIONS record, every cell inside it, and the
// used rectangles of all sheets together may hold at most one cell per stream byte (or
// 65,536 cells in a small stream): FreeXL allocates the rectangles whole.
Result<ScannedBook> scanWorkbookStream(std::span<const std::uint8_t> stream);

} // namespace calvane::xls
