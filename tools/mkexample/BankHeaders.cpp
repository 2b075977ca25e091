/*
 * Writes the fixed patterns by which banks are recognised: the EEC-IV header, the EEC-V bank 8
 * signature and pointer table, and the start patterns of banks 0, 1 and 9. Each function
 * overwrites only its own bytes, so callers fill a bank with code or data first and write these
 * afterwards. Both pointer tables share one layout: a count byte, a levels byte, then the eight
 * pointer words.
 */
#include "BankHeaders.h"

#include <array>

namespace calvane::examples {

namespace {

constexpr std::uint32_t kPointerHeader = 0x2060; // EEC-V, bank 8
constexpr std::uint32_t kEec4Vectors = 0x2010;
constexpr std::uint32_t kEec4PointerHeader = 0x2020;
constexpr std::uint32_t kBank8SignatureAt = 0x2010;

constexpr std::uint8_t kPointerCount = 8;
constexpr std::uint8_t kCalibrationLevels = 1;

// Bank 0 and bank 9 begin alike: FF FA 27 FE, twelve bytes FF, then eight vectors.
constexpr std::array<std::uint8_t, 16> kBank09Head = {
    0xFF, 0xFA, 0x27, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::array<std::uint8_t, 16> kBank0Vectors = {
    0x60, 0x20, 0x63, 0x20, 0x66, 0x20, 0x69, 0x20, 0x6C, 0x20, 0x6F, 0x20, 0x72, 0x20, 0x75, 0x20};
constexpr std::array<std::uint8_t, 16> kBank9Vectors = {
    0x60, 0x20, 0x65, 0x20, 0x6A, 0x20, 0x6F, 0x20, 0x74, 0x20, 0x79, 0x20, 0x7E, 0x20, 0x83, 0x20};
constexpr std::array<std::uint8_t, 4> kBank1Signature = {0x27, 0xFE, 0x0C, 0x20};
constexpr std::array<std::uint8_t, 16> kBank8FourBank = {
    0x72, 0x20, 0x77, 0x20, 0x7C, 0x20, 0x81, 0x20, 0x86, 0x20, 0x8B, 0x20, 0x90, 0x20, 0x95, 0x20};
constexpr std::array<std::uint8_t, 16> kBank8TwoBank = {
    0x73, 0x20, 0x78, 0x20, 0x7D, 0x20, 0x82, 0x20, 0x87, 0x20, 0x8C, 0x20, 0x91, 0x20, 0x96, 0x20};

// Pointer i is a little-endian word at at + 2 + 2i; at 0x2020 the eight words occupy
// 0x2022..0x2031.
void writePointerTable(BankBuilder& bank, std::uint32_t at, const CalPointers& pointers) {
    bank.putByte(at, kPointerCount);
    bank.putByte(at + 1, kCalibrationLevels);
    for (std::size_t i = 0; i < pointers.size(); ++i)
        bank.putWord(at + 2 + 2 * static_cast<std::uint32_t>(i), pointers[i]);
}

} // namespace

void writeEec4Header(BankBuilder& bank, std::uint16_t marker, std::uint16_t key,
                     const CalPointers& pointers) {
    // The marker lands at 0x2002 and the key at 0x200A, below the vectors at 0x2010..0x201F.
    // Vector i holds 0x2040 + 11i, e.g. i = 1 gives 0x204B.
    writeStrategyWords(bank, 0x2002, marker, key);
    // Interrupt vectors into the code that follows the header.
    for (std::uint32_t i = 0; i < 8; ++i)
        bank.putWord(kEec4Vectors + 2 * i, static_cast<std::uint16_t>(0x2040 + 0x0B * i));
    writePointerTable(bank, kEec4PointerHeader, pointers);
}

void writeBank8Header(BankBuilder& bank, Bank8Layout layout, const CalPointers& pointers) {
    // The layout only picks which 16-byte signature goes at 0x2010; the pointer table at 0x2060 is
    // written the same way for both.
    bank.putBytes(kBank8SignatureAt,
                  layout == Bank8Layout::FourBank ? kBank8FourBank : kBank8TwoBank);
    writePointerTable(bank, kPointerHeader, pointers);
}

void writeBank1Signature(BankBuilder& bank) {
    // Only the first four bytes at 0x2000 are set; the rest of the bank keeps its filler.
    bank.putBytes(kBankBase, kBank1Signature);
}

void writeBank0Signature(BankBuilder& bank) {
    // Banks 0 and 9 share this 16-byte head and differ only in the 16 bytes written at 0x2010.
    bank.putBytes(kBankBase, kBank09Head);
    bank.putBytes(kBankBase + 16, kBank0Vectors);
}

void writeBank9Signature(BankBuilder& bank) {
    bank.putBytes(kBankBase, kBank09Head);
    bank.putBytes(kBankBase + 16, kBank9Vectors);
}

void writeStrategyWords(BankBuilder& bank, std::uint32_t cpu, std::uint16_t marker,
                        std::uint16_t key) {
    // With cpu 0x2002 the key lands at 0x200A, as in the EEC-IV header.
    bank.putWord(cpu, marker);
    bank.putWord(cpu + 8, key);
}

} // namespace calvane::examples
