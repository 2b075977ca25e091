/*
 * Builds one bank image in a 0xE000-byte buffer that starts erased to 0xFF. Every read and write
 * takes a CPU address and goes through index(). The fill methods lay down filler that looks like
 * code or data, and callers then overwrite parts of it with headers and tags, so a bank is filled
 * first.
 */
#include "BankBuilder.h"

#include "Rng.h"

#include <array>
#include <cassert>

namespace calvane::examples {

namespace {

// Common 8061 opcodes with their instruction lengths, so code areas have the byte
// statistics of real code rather than of noise.
struct Opcode {
    std::uint8_t code;
    std::uint8_t length;
};

// Opcodes are drawn uniformly from this table; each length counts the opcode byte together with
// its operands.
constexpr std::array<Opcode, 24> kOpcodes = {{
    {0xA1, 4}, {0xA3, 4}, {0xA0, 3}, {0xB1, 3}, {0xB3, 4}, {0xC3, 4}, {0xC7, 4}, {0xB0, 3},
    {0x45, 5}, {0x64, 3}, {0x65, 4}, {0x68, 3}, {0x88, 3}, {0x89, 4}, {0x98, 3}, {0x99, 3},
    {0x20, 2}, {0xD7, 2}, {0xDF, 2}, {0xDB, 2}, {0xEF, 3}, {0xF0, 1}, {0x01, 2}, {0x11, 2},
}};

} // namespace

BankBuilder::BankBuilder() : m_bytes(kBankEnd - kBankBase, 0xFF) {}

std::size_t BankBuilder::index(std::uint32_t cpu) const {
    // Callers must pass 0x2000..0xFFFF; e.g. 0x2000 maps to index 0 and 0xFFFF to 0xDFFF.
    assert(cpu >= kBankBase && cpu < kBankEnd);
    return cpu - kBankBase;
}

void BankBuilder::putByte(std::uint32_t cpu, std::uint8_t value) {
    m_bytes[index(cpu)] = value;
}

// cpu + 1 must also lie in the bank; e.g. 0x0622 is stored as 22 at cpu and 06 at cpu + 1.
void BankBuilder::putWord(std::uint32_t cpu, std::uint16_t value) {
    putByte(cpu, static_cast<std::uint8_t>(value & 0xFF));
    putByte(cpu + 1, static_cast<std::uint8_t>(value >> 8));
}

void BankBuilder::putBytes(std::uint32_t cpu, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        putByte(cpu + static_cast<std::uint32_t>(i), bytes[i]);
}

void BankBuilder::putText(std::uint32_t cpu, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        putByte(cpu + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(text[i]));
}

std::uint8_t BankBuilder::byteAt(std::uint32_t cpu) const {
    return m_bytes[index(cpu)];
}

void BankBuilder::fillCode(std::uint32_t from, std::uint32_t to, Rng& rng) {
    std::uint32_t at = from;
    while (at < to) {
        const Opcode& op = kOpcodes[rng.below(kOpcodes.size())];
        putByte(at++, op.code);
        // The at < to test cuts an instruction short at the end of the area, so nothing at or
        // above `to` is written and the area may end on a partial instruction.
        for (int i = 1; i < op.length && at < to; ++i) {
            // Operands are mostly registers (0x14..0xFE, even) and small offsets.
            const std::uint8_t operand =
                (i == 1) ? static_cast<std::uint8_t>(0x14 + 2 * rng.below(0x75)) : rng.byte();
            putByte(at++, operand);
        }
    }
}

void BankBuilder::fillData(std::uint32_t from, std::uint32_t to, Rng& rng) {
    for (std::uint32_t at = from; at < to; ++at)
        putByte(at, rng.byte());
}

} // namespace calvane::examples
