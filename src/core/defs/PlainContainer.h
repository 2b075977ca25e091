#pragma once

#include "grid/TextGrid.h"
#include "util/FileIO.h"
#include "util/Status.h"

#include <span>
#include <string>

namespace calvane {

// The container shared by definition files and the link list: row count and column count
// (32-bit little-endian), then every cell column by column as a 32-bit length and its bytes.
Bytes encodeContainer(const TextGrid& grid);

// Decodes a container. Counts or cell lengths that run past the end of the data are
// refused before anything large is allocated; `source` names the file in the message.
Result<TextGrid> decodeContainer(std::span<const std::uint8_t> data, const std::string& source);

} // namespace calvane
