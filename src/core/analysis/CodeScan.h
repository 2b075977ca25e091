#pragma once

// Byte-pattern reading shared by the code listings. A listing takes every image offset as a
// possible opcode and reads the bytes after it as operands; these helpers keep every such read
// inside the image, so a pattern whose operands would run past the end simply does not match.

#include "analysis/AnalysisReports.h"

#include <cstdint>
#include <string>

namespace calvane::analysis {

// The `count` bytes after the opcode at q (q+1 .. q+count), or an empty span when the image
// ends before the last of them.
ImageBytes operandsAfter(ImageBytes image, std::size_t q, std::size_t count);

// The little-endian word of bytes[k] and bytes[k + 1].
inline std::uint16_t wordOf(ImageBytes bytes, std::size_t k) {
    return static_cast<std::uint16_t>(bytes[k] | bytes[k + 1] << 8);
}

// A register that can index calibration data: F0 .. FE (FF is not one). Only the even ones have
// a pointer in CalBase.
inline bool isCalRegister(int reg) {
    return reg >= 0xF0 && reg <= 0xFE;
}

// The long-indexed forms carry the index register + 1 in their register byte.
inline int longIndexedRegister(std::uint8_t registerByte) {
    return static_cast<std::uint8_t>(registerByte - 1);
}

// The 8065 view of a calibration word: an EEC-V calibration CPU address X lies at image offset
// X + 0xC000, and a CalBase entry (already reduced by 0x2000) at entry + 0xE000.
inline constexpr std::uint32_t kEecvImmediateShift = 0xC000;
inline constexpr std::uint32_t kEecvBaseShift = 0xE000;

// What a listing shares: the lines of indexed references to calibration data and of shifts,
// and the 16-bit line counter. The counter goes up for every match that passes its register
// and bound tests, before its line is formatted, even when no line follows (an odd register,
// which has no pointer; a shift by more than 31), so printed numbers can have gaps.
class CalListing {
public:
    // baseShift is added to CalBase[reg] + offset to give the image offset of the data.
    CalListing(ImageBytes image, const CalBase& base, std::uint32_t baseShift,
               const FirstRowNames& names, std::string& out)
        : m_image(image), m_base(base), m_baseShift(baseShift), m_names(names), m_out(out) {}

    // reg, off (byte), dst; format takes (counter, q, dst, off, reg, address, name).
    void indexed(std::size_t q, const char* format);
    // reg byte (+1), off (word), dst; format as for indexed.
    void longIndexed(std::size_t q, const char* format);
    // imm (word), reg, dst: "add REG_dst, reg, imm" naming CalBase[reg] + imm + baseShift.
    void addImmediate(std::size_t q);

    // How a shift line shows its count: 2 to that power as a signed 32-bit value (31 shows as
    // -2147483648), or the count itself.
    enum class ShiftShown { Factor, Exponent };
    // count, dst; format takes (counter, q, dst, shown).
    void shift(std::size_t q, const char* format, ShiftShown shown);

protected:
    // The line of one indexed reference, when reg has a pointer.
    void indexedLine(const char* format, std::size_t q, int reg, unsigned off, int dst);

    ImageBytes m_image;
    const CalBase& m_base;
    std::uint32_t m_baseShift;
    const FirstRowNames& m_names;
    std::string& m_out;
    std::uint16_t m_counter = 0;
};

} // namespace calvane::analysis
