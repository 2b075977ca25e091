#pragma once

// Images for the calibration finders' tests: zeros (0x00 starts none of the finders' patterns)
// with a real pointer table, so code bytes planted in them give the addresses of real bins.

#include "SyntheticBin.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace calvane::test {

inline void putPointerTable(Bytes& image, std::size_t offset,
                            const std::array<std::uint16_t, 8>& words) {
    for (std::size_t k = 0; k < words.size(); ++k)
        putWord(image, offset + 2 * k, words[k]);
}

inline void plant(Bytes& image, std::size_t at, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

// A9L's pointer words, REG_F0 .. REG_FE: CalBase 6C00, 6E5A, 6FD6, 73A8, 7430, 77A8, 7A7E, 7E5A.
inline constexpr std::array<std::uint16_t, 8> kA9lPointers = {0x8C00, 0x8E5A, 0x8FD6, 0x93A8,
                                                              0x9430, 0x97A8, 0x9A7E, 0x9E5A};

// One EEC-IV bank with A9L's table at 0x22: data at CalBase itself.
inline Bytes eecivFinderImage() {
    Bytes image(0xE000, 0x00);
    putPointerTable(image, 0x22, kA9lPointers);
    return image;
}

// CBR2's pointer words after the slot layout: CalBase 0060, 0444, 06E6, 1896, 24AA, 336C, 393A,
// 55C8, their data in bank 1's slot at CalBase + 0xE000.
inline constexpr std::array<std::uint16_t, 8> kCbr2Pointers = {0x2060, 0x2444, 0x26E6, 0x3896,
                                                               0x44AA, 0x536C, 0x593A, 0x75C8};

// Two EEC-V banks with 0108 at 0x60 and CBR2's table at 0x62.
inline Bytes eecvFinderImage() {
    Bytes image(0x1C000, 0x00);
    putWord(image, 0x60, 0x0108);
    putPointerTable(image, 0x62, kCbr2Pointers);
    return image;
}

} // namespace calvane::test
