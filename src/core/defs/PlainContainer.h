#pragma once

#include "grid/TextGrid.h"
#include "util/FileIO.h"
#include "util/Status.h"

#include <span>
#include <string>
#include <string_view>

namespace calvane {

// The container shared by definition files and the link list: row count and column count
// (32-bit little-endian), then every cell column by column as a 32-bit length and its bytes.
Bytes encodeContainer(const TextGrid& grid);

// Decodes a container. Counts or cell lengths that run past the end of the data, and rows
// without any column, are refused before anything is allocated for them, so a damaged file
// costs time in proportion to its length; `source` names the file in the message.
Result<TextGrid> decodeContainer(std::span<const std::uint8_t> data, const std::string& source);

// The same for a container that must have `columns` columns: another count is refused
// before the cells are read, as "N columns instead of C: not a <kind>".
Result<TextGrid> decodeContainer(std::span<const std::uint8_t> data, const std::string& source,
                                 int columns, std::string_view kind);

} // namespace calvane
