#pragma once

#include "util/FileIO.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace calvane::examples {

class Rng;

// CPU address of a bank's first byte; a bank holds 0x2000..0xFFFF.
inline constexpr std::uint32_t kBankBase = 0x2000;
inline constexpr std::uint32_t kBankEnd = 0x10000;

// The 56 KB of one bank, addressed by CPU address. Starts erased (0xFF).
class BankBuilder {
public:
    BankBuilder();

    void putByte(std::uint32_t cpu, std::uint8_t value);
    // Little-endian, as the processor reads words.
    void putWord(std::uint32_t cpu, std::uint16_t value);
    void putBytes(std::uint32_t cpu, std::span<const std::uint8_t> bytes);
    void putText(std::uint32_t cpu, std::string_view text);
    std::uint8_t byteAt(std::uint32_t cpu) const;

    // Instruction-like bytes over [from, to): what a code area looks like to a reader.
    void fillCode(std::uint32_t from, std::uint32_t to, Rng& rng);
    // Arbitrary data bytes over [from, to), for calibration bytes no tag names.
    void fillData(std::uint32_t from, std::uint32_t to, Rng& rng);

    const Bytes& bytes() const { return m_bytes; }

private:
    std::size_t index(std::uint32_t cpu) const;
    Bytes m_bytes;
};

} // namespace calvane::examples
