#pragma once

#include "util/FileIO.h"

#include <algorithm>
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

// Bank signatures as the layout rules look for them. Each starts its bank, except the bank-8
// ones, which sit 16 bytes into it.
inline const Bytes kBank0Sig = {0xFF, 0xFA, 0x27, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x60, 0x20, 0x63, 0x20, 0x66, 0x20,
                                0x69, 0x20, 0x6C, 0x20, 0x6F, 0x20, 0x72, 0x20, 0x75, 0x20};
inline const Bytes kBank1Sig = {0x27, 0xFE, 0x0C, 0x20};
inline const Bytes kBank8FourSig = {0x72, 0x20, 0x77, 0x20, 0x7C, 0x20, 0x81, 0x20,
                                    0x86, 0x20, 0x8B, 0x20, 0x90, 0x20, 0x95, 0x20};
inline const Bytes kBank8TwoSig = {0x73, 0x20, 0x78, 0x20, 0x7D, 0x20, 0x82, 0x20,
                                   0x87, 0x20, 0x8C, 0x20, 0x91, 0x20, 0x96, 0x20};
inline const Bytes kBank9Sig = {0xFF, 0xFA, 0x27, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x60, 0x20, 0x65, 0x20, 0x6A, 0x20,
                                0x6F, 0x20, 0x74, 0x20, 0x79, 0x20, 0x7E, 0x20, 0x83, 0x20};
inline constexpr std::size_t kBank8SigOffset = 16;

inline void putBytes(Bytes& bytes, std::size_t offset, const Bytes& what) {
    std::copy(what.begin(), what.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Files already in the slot layout, so loading keeps every byte where it is: four banks
// (slots 8, 1, 0, 9) or two (slots 8, 1), filler elsewhere.
inline Bytes fourBankSlotFile() {
    Bytes file = makeFile(0x38000);
    putBytes(file, 0x00000 + kBank8SigOffset, kBank8FourSig);
    putBytes(file, 0x0E000, kBank1Sig);
    putBytes(file, 0x1C000, kBank0Sig);
    putBytes(file, 0x2A000, kBank9Sig);
    return file;
}

inline Bytes twoBankSlotFile() {
    Bytes file = makeFile(0x1C000);
    putBytes(file, 0x00000 + kBank8SigOffset, kBank8TwoSig);
    putBytes(file, 0x0E000, kBank1Sig);
    return file;
}

// A little-endian word.
inline void putWord(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace calvane::test
