#pragma once

// MAF tables laid out as a bin holds them: 30 pairs of little-endian words, the top row
// (x 0xFFFF) first, then the rows from the highest voltage down, the rest filled with the
// lowest row.

#include "maf/MafTable.h"
#include "util/FileIO.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace calvane::test {

// Raw (x, y) words of the rows, lowest voltage first.
using RawRows = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

inline void putWordLe(Bytes& bytes, std::size_t at, std::uint16_t word) {
    bytes[at] = static_cast<std::uint8_t>(word & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

inline std::uint16_t wordLe(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// An image of `size` bytes of 0xA5 holding the table at `offset`.
inline Bytes mafTableImage(const RawRows& rising, std::size_t offset = 0, std::size_t size = 0) {
    Bytes image(std::max(size, offset + maf::kMafTableBytes), 0xA5);
    std::size_t at = offset;
    putWordLe(image, at, 0xFFFF);
    putWordLe(image, at + 2, rising.back().second);
    for (std::size_t row = 1; row < maf::kMafRows; ++row) {
        at += 4;
        const std::size_t from = row <= rising.size() ? rising.size() - row : 0;
        putWordLe(image, at, row <= rising.size() ? rising[from].first : 0);
        putWordLe(image, at + 2, rising[from].second);
    }
    return image;
}

// A sensor's curve in the default units (4096 a volt, 3.1496427 a kg/hr): 29 rows from 0.5 V
// to 4.7 V, the flow rising as 8 e^(0.95 V) kg/hr.
inline RawRows smoothSensorRows() {
    RawRows rows;
    for (int i = 0; i < 29; ++i) {
        const double volts = 0.5 + 0.15 * i;
        rows.emplace_back(
            static_cast<std::uint16_t>(std::lround(volts * 4096.0)),
            static_cast<std::uint16_t>(std::lround(8.0 * std::exp(0.95 * volts) * 3.1496427)));
    }
    return rows;
}

} // namespace calvane::test
