/*
 * Builds the EEC-IV "asm.txt" listing. It reads the pointer table at 0x22 and writes the eight
 * bases as a header. It then treats each offset from 0 up to the F0 base as an opcode and lets
 * EecivScan append a line for each calibration reference it decodes. The finished text is split
 * into per-register groups for the search tree. When the image is too short for the table, the
 * report holds only the path and a note.
 */
#include "analysis/AnalysisReports.h"
#include "analysis/CodeScan.h"
#include "analysis/EecivTrendsGroups.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane::analysis {

namespace {

constexpr const char* kNoPointerTable =
    "No calibration pointer table: the image ends before 0x32.\n";

// The 8061 patterns. Calibration data of an EEC-IV lies at CalBase[reg] + offset.
class EecivScan : public CalListing {
public:
    EecivScan(ImageBytes image, const CalBase& base, const FirstRowNames& names, std::string& out)
        : CalListing(image, base, 0, names, out) {}

    void at(std::size_t q) {
        constexpr ShiftShown exponent = ShiftShown::Exponent;
        // Opcodes not listed here produce nothing and do not move the counter.
        switch (m_image[q]) {
        case 0xA3:
            return indexed(q, "  %02d %04X  ld REG_%02X,$%02X[REG_%02X]  %04X  %s\n");
        case 0x77:
            return indexed(q, "  %02d %04X  addb REG_%02X, $%02X[%02X] %04X %s\n");
        case 0x47:
        case 0x57:
            return addIndexedToRegister(q);
        case 0x45:
            return addImmediate(q);
        case 0xB3:
            return indexed(q, "  %02d %04X  ldb REG_%02X,$%04X[REG_%02X]  %04X  %s\n");
        case 0x9B:
            return indexed(q, "  %02d %04X  cmpb REG_%02X,$%04X[REG_%02X]  %04X  %s\n");
        case 0x8B:
            return longIndexed(q, "  %02d %04X  cmp REG_%02X,$%04X[REG_%02X]  %04X  %s\n");
        case 0x6F:
        case 0x8F:
            return divide(q);
        case 0x18:
            return shift(q, "  %02d %04X  shlb REG_%02X,  data*2^%d\n", exponent);
        case 0x08:
            return shift(q, "  %02d %04X  shl REG_%02X, data*2^%d\n", exponent);
        case 0x19:
            return shift(q, "  %02d %04X  shrb REG_%02X,  data/2^%d\n", exponent);
        case 0x09:
            return shift(q, "  %02d %04X  shr REG_%02X, data/2^%d\n", exponent);
        case 0x67:
            return indexed(q, "  %02d %04X  add REG_%02X,$%02X[REG_%02X]  %04X  %s\n");
        case 0xA1:
            return loadAddress(q);
        default:
            return;
        }
    }

private:
    // reg, off, src, dst. A named target is marked as the start of a procedure.
    void addIndexedToRegister(std::size_t q) {
        const ImageBytes ops = operandsAfter(m_image, q, 4);
        if (ops.empty() || !isCalRegister(ops[0]))
            return;
        ++m_counter;
        const int reg = ops[0];
        const std::optional<std::uint16_t> entry = m_base[reg];
        if (!entry)
            return;
        // m_baseShift is 0 for this scan, so leaving it out of the sum changes nothing.
        const std::uint32_t address = *entry + ops[1];
        std::string name = m_names.nameAt(address);
        if (!name.empty())
            name += " NEW PROCEDURE";
        m_out +=
            strprintf("  %02d %04X  add REG_%02X, REG_%02X,$%02X[REG_%02X] %04X %s\n", m_counter,
                      unsigned(q), ops[3], ops[2], ops[1], reg, address, name.c_str());
    }

    // reg byte (+1); only REG_F4 carries a word offset, every other register reads as offset 0
    // and its dst follows the register byte directly. No register test of its own: a register
    // without a pointer is counted but not written.
    void divide(std::size_t q) {
        const ImageBytes head = operandsAfter(m_image, q, 1);
        if (head.empty())
            return;
        const int reg = longIndexedRegister(head[0]);
        const bool hasOffset = reg == 0xF4;
        // The operands are read again at the full length, so a truncated run yields nothing.
        // Example: bytes 8F F5 34 12 F8 give reg F4, offset 0x1234 and dst F8, while 8F F7 F8
        // gives reg F6, offset 0 and dst F8.
        const ImageBytes ops = operandsAfter(m_image, q, hasOffset ? 4 : 2);
        if (ops.empty())
            return;
        ++m_counter;
        indexedLine("  %02d %04X  divu REG_%02X,$%04X[REG_%02X]  %04X  %s\n", q, reg,
                    hasOffset ? wordOf(ops, 1) : 0u, hasOffset ? ops[3] : ops[1]);
    }

    // imm (word), dst: a load of a CPU address above the bank start, named by its image offset.
    void loadAddress(std::size_t q) {
        const ImageBytes ops = operandsAfter(m_image, q, 3);
        if (ops.empty())
            return;
        ++m_counter;
        const unsigned imm = wordOf(ops, 0);
        // Example: an imm of 0x3456 is written as 0x1456 and named by that offset. An imm of
        // exactly 0x2000 is counted but not written.
        if (imm <= 0x2000)
            return;
        m_out += strprintf("  %02d %04X  ld REG_%02X,0x%04X %s\n", m_counter, unsigned(q), ops[2],
                           imm - 0x2000, m_names.nameAt(imm - 0x2000).c_str());
    }
};

std::string eecivListingHeader(const std::filesystem::path& binPath, const CalBase& base) {
    std::string out = strprintf("%s\n\n", binPath.string().c_str());
    out += "Calibration Pointers:\n\n";
    for (const int reg : kCalRegisters)
        out += strprintf("  cal_ptr[%02X] = %04X\n", reg, unsigned(*base[reg]));
    out += "\n\nCalibration Addresses\n\n";
    return out;
}

} // namespace

EecivListing AsmTrendsEeciv(ImageBytes image, const std::filesystem::path& binPath,
                            const DefFile& def) {
    EecivListing listing;
    Report& report = listing.report;
    report.file = "asm.txt";
    if (const std::optional<CalPointers> pointers = eecivPointers(image)) {
        const CalBase base(*pointers);
        report.text = eecivListingHeader(binPath, base);
        const FirstRowNames names(def);
        EecivScan scan(image, base, names, report.text);
        // The code ends where the calibration begins.
        const std::size_t end = std::min<std::size_t>(*base[0xF0], image.size());
        for (std::size_t q = 0; q < end; ++q)
            scan.at(q);
    } else {
        report.text = strprintf("%s\n\n", binPath.string().c_str()) + kNoPointerTable;
    }
    // This runs on whichever text was built, including the short-image note.
    listing.groups = groupByRegister(report.text);
    return listing;
}

} // namespace calvane::analysis
