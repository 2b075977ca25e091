/*
 * Scans the image for byte 0x9B followed by three operands whose first is a calibration register,
 * and counts each such instruction. Only those with register F6 as the index and register 00 as
 * the destination are listed. Each one's flag address is worked out from the calibration base and
 * listed only once, with the byte stored there and the name from the definition's first rows.
 * Without a pointer table, the report gives the path and the reason, and stops.
 */
#include "analysis/AnalysisReports.h"
#include "analysis/CodeScan.h"
#include "analysis/EecvTrendsHeader.h"
#include "util/Format.h"

#include <set>

namespace calvane::analysis {

namespace {

constexpr int kFlagPointer = 0xF6;
constexpr int kZeroRegister = 0x00;

std::string noPointerTable(ImageBytes image) {
    // The bytes at 0x60 and 0x61 decide which of the two explanations applies.
    if (image.size() >= 0x62 && image[0x60] == 0x08 && image[0x61] == 0x01)
        return "No calibration pointer table: 0x60 holds 0108 but the image ends before 0x72.\n";
    return "No calibration pointer table: 0x60 does not hold 0108 and the image ends before "
           "0x28072.\n";
}

// The byte a listed flag holds now; a flag address past the end of the image has none.
std::string dataText(ImageBytes image, std::uint32_t address) {
    // A flag address past the image prints a note instead of reading out of bounds.
    if (address >= image.size())
        return "data=(beyond the image)";
    return strprintf("data=0x%02X", image[address]);
}

} // namespace

Report Reg00CmpbLoads(ImageBytes image, const std::filesystem::path& binPath, const DefFile& def) {
    Report report;
    report.file = "asm.txt";
    report.openViewer = false;
    const std::optional<CalPointers> pointers = portPointers(image);
    if (!pointers) {
        report.text = strprintf("%s\n\n", binPath.string().c_str()) + noPointerTable(image);
        return report;
    }
    const CalBase base(*pointers);
    report.text = eecvListingHeader(binPath, base);
    const FirstRowNames names(def);
    // Every indexed cmpb is counted; only compares of REG_00 with a byte through REG_F6 are
    // listed, each flag address once.
    std::uint16_t counter = 0;
    std::set<std::uint32_t> written;
    for (std::size_t q = 0; q < image.size(); ++q) {
        if (image[q] != 0x9B)
            continue;
        const ImageBytes ops = operandsAfter(image, q, 3);
        // An empty operand view or a first operand that is not a calibration register skips this
        // byte, and the counter is not advanced.
        if (ops.empty() || !isCalRegister(ops[0]))
            continue;
        // Counts every indexed cmpb, listed or not, so a listed number gives its position among
        // all of them.
        ++counter;
        const int reg = ops[0];
        const int dst = ops[2];
        if (reg != kFlagPointer || dst != kZeroRegister)
            continue;
        // The base pointer for F6, plus the offset byte, plus kEecvBaseShift; for example, base
        // 0x2400 and offset 0x10 give 0x2410 plus that shift.
        const std::uint32_t address = *base[reg] + ops[1] + kEecvBaseShift;
        // insert reports false for an address already listed, so a repeated flag is skipped.
        if (!written.insert(address).second)
            continue;
        report.text += strprintf("  %02d %04X  cmpb REG_%02X,$%04X[REG_%02X]  %04X %s %s\n",
                                 counter, unsigned(q), dst, unsigned(ops[1]), reg, address,
                                 dataText(image, address).c_str(), names.nameAt(address).c_str());
    }
    return report;
}

} // namespace calvane::analysis
