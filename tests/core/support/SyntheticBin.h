#pragma once

#include "util/FileIO.h"

#include <cstdint>

namespace calvane::test {

// Filler bytes are a hash of the offset kept below 0x20, so no bank signature, strategy
// marker or ".HEX" text can occur by chance, and every 56 KB window differs from the others.
inline std::uint8_t filler(std::size_t offset) {
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(offset) * 2654435761u) >> 27);
}

inline Bytes makeFile(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = filler(i);
    return bytes;
}

// A little-endian word.
inline void putWord(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace calvane::test
