#pragma once

#include "defs/DefFile.h"
#include "maf/MafTable.h"
#include "util/FileIO.h"
#include "util/Status.h"

#include <cstddef>
#include <span>

namespace calvane::maf {

inline constexpr std::string_view kMafTagName = "maf_transfer_function";

// x = 2^XBP / XMULT and y = 2^YBP / YMULT of the definition's last row named
// maf_transfer_function (any case); the defaults of a missing row are XMULT 1, YMULT 1,
// XBP 0, YBP 0. A zero multiplier gives the default scale rather than a division by zero.
MafScales scalesFromDefinition(const DefFile& def);

// The 30 pairs at the offset: label = offset in 5 hexadecimal digits, volts and flow in
// "%5.4f", raw words; n = 30, scales as given. Refused, leaving the table alone, when the
// 120 bytes are not all in the file.
Status readTableFromImage(MafTable& table, std::span<const std::uint8_t> file, std::size_t offset,
                          MafScales scales);

// When a row's x word is 0xFFFF: saving into a ".bin" / ".pbf" tests the volts (above 5.2),
// the image write after a ".eec" / ".maf" save tests the product (above 65535).
enum class TopRowRule { VoltsAbove52, ProductAbove65535 };

// Writes rows 1..30 as (x, y) little-endian word pairs at the offset of the image. Refused
// with a message, writing nothing, when the 120 bytes would not all lie inside the image or
// the table does not hold 30 rows with both values (a shorter table would write zero rows
// into the calibration).
Status writeTableIntoImage(const MafTable& table, Bytes& image, std::size_t offset,
                           MafScales scales, TopRowRule rule);

} // namespace calvane::maf
