/*
 * Lists the calibration references in an EEC-V image. It reads the calibration pointers, writes
 * the header, then offers every byte offset in turn to EecvScan::at. That method picks a formatter
 * by opcode and appends numbered lines to the report text. With no pointer table, the report holds
 * only the bin path and a short message.
 */
#include "analysis/AnalysisReports.h"
#include "analysis/CodeScan.h"
#include "analysis/EecvTrendsHeader.h"
#include "util/Format.h"

namespace calvane::analysis {

namespace {

constexpr const char* kNoPointerTable =
    "No calibration pointer table: none of 0x60, 0x28060, 0xE060, 0x22060 holds 0108.\n";

// The 8065 patterns. Calibration data of an EEC-V lies at CalBase[reg] + offset + 0xE000.
class EecvScan : public CalListing {
public:
    // The base shift given here is the one the header also adds to show the fuel and spark
    // offsets.
    EecvScan(ImageBytes image, const CalBase& base, const FirstRowNames& names, std::string& out)
        : CalListing(image, base, kEecvBaseShift, names, out) {}

    // The caller steps one byte at a time. Operand bytes of one instruction are therefore also
    // tried as opcodes at later offsets.
    void at(std::size_t q) {
        // All four shift forms are written with the same ShiftShown mode.
        constexpr ShiftShown factor = ShiftShown::Factor;
        switch (m_image[q]) {
        case 0x67:
            return indexed(q, "  %02d %04X  add REG_%02X,$%02X[REG_%02X]  %04X  %s\n");
        case 0x7B:
            return indexed(q, "  %02d %04X  subb REG_%02X,$%02X[REG_%02X]  %04X  %s\n");
        case 0xD1:
            return jumpIfNotHigher(q);
        case 0x6B:
            return indexed(q, "  %02d %04X  sub REG_%02X,$%02X[REG_%02X]  %04X  %s\n");
        case 0x18:
            return shift(q, "  %02d %04X  shlb REG_%02X,  data * %d\n", factor);
        case 0x08:
            return shift(q, "  %02d %04X  shl REG_%02X, data * %d\n", factor);
        case 0x19:
            return shift(q, "  %02d %04X  shrb REG_%02X,  data / %d\n", factor);
        case 0x09:
            return shift(q, "  %02d %04X  shr REG_%02X, data / %d\n", factor);
        case 0xA3:
            return indexed(q, "  %02d %04X  ld REG_%02X,$%02X[REG_%02X]  %04X  %s\n");
        case 0x44:
            return indexed(q, "  %02d %04X  add REG_%02X, %02X, %02X %04X %s\n");
        case 0x45:
            return addImmediate(q);
        case 0x77:
            return indexed(q, "  %02d %04X  addb REG_%02X, $%02X[%02X] %04X %s\n");
        case 0xB3:
            return indexed(q, "  %02d %04X  ldb REG_%02X,$%04X[REG_%02X]  %04X  %s\n");
        case 0x98:
        case 0x9A:
        case 0x9B:
            return indexed(q, "  %02d %04X  cmpb REG_%02X,$%04X[REG_%02X]  %04X  %s\n");
        case 0x99:
            return compareImmediate(q);
        case 0xC9:
            return pushImmediate(q);
        case 0x8B:
            return longIndexed(q, "  %02d %04X  cmp REG_%02X,$%04X[REG_%02X]  %04X  %s\n");
        case 0x6D:
            return codeConstant(q, "  %02d %04X  mulu REG_%02X, #$%04X  Code: %X %s\n");
        case 0xA0:
        case 0xA1:
        case 0xA2:
            return codeConstant(q, "  %02d %04X  ld REG_%02X, %04X Code: %X %s\n");
        // Any other opcode writes nothing and leaves the counter unchanged.
        default:
            return;
        }
    }

private:
    // A jump line carries the current number without counting; the displacement is taken as
    // unsigned, as this listing has always shown it.
    void jumpIfNotHigher(std::size_t q) {
        const ImageBytes ops = operandsAfter(m_image, q, 1);
        if (ops.empty())
            return;
        // With the unsigned displacement, a jnh at 0x1000 with byte 0xF0 is shown as L10F2 rather
        // than a backward target.
        m_out +=
            strprintf("  %02d %04X  jnh L%04X\n", m_counter, unsigned(q), unsigned(q + 2 + ops[0]));
    }

    // imm (byte), dst; named by the tag at the immediate's own offset.
    void compareImmediate(std::size_t q) {
        const ImageBytes ops = operandsAfter(m_image, q, 2);
        if (ops.empty())
            return;
        // The counter is raised only once the operands are known to be present. An offset too
        // close to the end therefore leaves the numbering untouched.
        ++m_counter;
        // ops[0] is the immediate and ops[1] the destination register, so they are printed in
        // reverse of their stored order.
        m_out += strprintf("  %02d %04X  cmpb REG_%02X,#$%02X %X %s\n", m_counter, unsigned(q),
                           ops[1], ops[0], unsigned(q + 1), m_names.nameAt(q + 1).c_str());
    }

    // imm (word) naming a calibration address; only pushes of a named tag are written.
    void pushImmediate(std::size_t q) {
        const ImageBytes ops = operandsAfter(m_image, q, 2);
        if (ops.empty())
            return;
        // The counter advances even when no line is written below, so the shown numbers can skip
        // where an unnamed push was seen.
        ++m_counter;
        // The shifted address is both the one shown and the one looked up in the definition's
        // names.
        const std::uint32_t address = wordOf(ops, 0) + kEecvImmediateShift;
        const std::string& name = m_names.nameAt(address);
        if (!name.empty())
            m_out += strprintf("  %02d %04X  push %04X %s\n", m_counter, unsigned(q), address,
                               name.c_str());
    }

    // imm (word), dst; named by the tag at the immediate's own offset, so constants kept in
    // the code can be named in the definition.
    void codeConstant(std::size_t q, const char* format) {
        const ImageBytes ops = operandsAfter(m_image, q, 3);
        if (ops.empty())
            return;
        ++m_counter;
        // ops[2] is the destination, and the word built from the first two operand bytes is the
        // constant.
        m_out += strprintf(format, m_counter, unsigned(q), ops[2], unsigned(wordOf(ops, 0)),
                           unsigned(q + 1), m_names.nameAt(q + 1).c_str());
    }
};

} // namespace

Report AsmTrendsEecv(ImageBytes image, const std::filesystem::path& binPath, const DefFile& def) {
    Report report;
    // The copy keeps binPath intact. The report goes beside the bin under the same name with the
    // extension .TXT.
    report.file = std::filesystem::path(binPath).replace_extension(".TXT");
    const std::optional<CalPointers> pointers = eecvPointers(image);
    if (!pointers) {
        report.text = strprintf("%s\n\n", binPath.string().c_str()) + kNoPointerTable;
        return report;
    }
    const CalBase base(*pointers);
    report.text = eecvListingHeader(binPath, base);
    const FirstRowNames names(def);
    // The scan appends straight to report.text after the header. report.text must not be replaced
    // until the loop below ends.
    EecvScan scan(image, base, names, report.text);
    for (std::size_t q = 0; q < image.size(); ++q)
        scan.at(q);
    return report;
}

} // namespace calvane::analysis
