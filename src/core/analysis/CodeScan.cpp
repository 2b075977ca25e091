/*
 * Implements the shared operand readers of CalListing. Each one takes the operands after an
 * opcode, checks the register, raises the counter, and appends a formatted line. That line names
 * the address resolved through CalBase, baseShift and FirstRowNames.
 */
#include "analysis/CodeScan.h"

#include "util/Format.h"

namespace calvane::analysis {

ImageBytes operandsAfter(ImageBytes image, std::size_t q, std::size_t count) {
    // The test is written so that q + count cannot overflow. For example, a 10-byte image with q
    // at 7 allows count 2 (bytes 8 and 9) but not count 3.
    if (q >= image.size() || count >= image.size() - q)
        return {};
    return image.subspan(q + 1, count);
}

void CalListing::indexed(std::size_t q, const char* format) {
    const ImageBytes ops = operandsAfter(m_image, q, 3);
    if (ops.empty() || !isCalRegister(ops[0]))
        return;
    ++m_counter;
    indexedLine(format, q, ops[0], ops[1], ops[2]);
}

void CalListing::longIndexed(std::size_t q, const char* format) {
    const ImageBytes ops = operandsAfter(m_image, q, 4);
    if (ops.empty())
        return;
    // A register byte of 0 gives 0xFF, which fails the test below.
    const int reg = longIndexedRegister(ops[0]);
    if (!isCalRegister(reg))
        return;
    ++m_counter;
    indexedLine(format, q, reg, wordOf(ops, 1), ops[3]);
}

void CalListing::addImmediate(std::size_t q) {
    const ImageBytes ops = operandsAfter(m_image, q, 4);
    if (ops.empty() || !isCalRegister(ops[2]))
        return;
    ++m_counter;
    const int reg = ops[2];
    const std::optional<std::uint16_t> entry = m_base[reg];
    if (!entry)
        return;
    const unsigned imm = wordOf(ops, 0);
    // The sum is computed in 32 bits, so an entry of 0xF000 plus an imm of 0x2000 gives 0x11000
    // rather than wrapping.
    const std::uint32_t address = *entry + imm + m_baseShift;
    m_out += strprintf("  %02d %04X  add REG_%02X, %02X, %04X %04X %s\n", m_counter, unsigned(q),
                       ops[3], reg, imm, address, m_names.nameAt(address).c_str());
}

void CalListing::shift(std::size_t q, const char* format, ShiftShown shown) {
    const ImageBytes ops = operandsAfter(m_image, q, 2);
    if (ops.empty())
        return;
    ++m_counter;
    const int count = ops[0];
    // A count of 32 or more would make the shift below undefined for a 32-bit value.
    if (count > 31)
        return;
    const int value = shown == ShiftShown::Exponent
                          ? count
                          : static_cast<std::int32_t>(std::uint32_t{1} << count);
    m_out += strprintf(format, m_counter, unsigned(q), ops[1], value);
}

void CalListing::indexedLine(const char* format, std::size_t q, int reg, unsigned off, int dst) {
    const std::optional<std::uint16_t> entry = m_base[reg];
    if (!entry)
        return;
    const std::uint32_t address = *entry + off + m_baseShift;
    // m_counter is 16-bit, so after 65535 matches the printed number wraps back to 0.
    m_out += strprintf(format, m_counter, unsigned(q), dst, off, reg, address,
                       m_names.nameAt(address).c_str());
}

} // namespace calvane::analysis
