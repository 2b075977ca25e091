/*
 * Lists the loads that reach calibration data through REG_F4 or REG_FE. Each A3 or A1 followed by
 * the register byte carries a one-byte offset. The register's pointer plus the bank-1 shift turns
 * that offset into an image address. Each address is recorded with its definition name and written
 * twice: in the order found, then sorted by offset.
 */
#include "analysis/FindRegLoads.h"

#include "analysis/FinderFrame.h"
#include "analysis/ImageCursor.h"
#include "util/Format.h"

namespace calvane::analysis {

namespace {

struct RegisterReport {
    int reg;
    const char* file;
    const char* title;
};

RegisterReport reportOf(LoadRegister reg) {
    if (reg == LoadRegister::F4)
        return {0xF4, "reg_f4.txt", "Reg F4 References\n\n"};
    return {0xFE, "reg_fe.txt", "Reg FE References\n\n"};
}

constexpr std::uint8_t kLoadIndexed = 0xA3;
constexpr std::uint8_t kLoadImmediateForm = 0xA1;
// The scan stops where the longest pattern of the finders ends.
constexpr std::size_t kScanTail = 6;

} // namespace

Report FindRegLoads(LoadRegister which, ImageBytes image, const std::filesystem::path& binPath,
                    const DefFile& def) {
    const RegisterReport shown = reportOf(which);
    Report report;
    report.file = shown.file;
    report.openViewer = false;
    report.text = pathLine(binPath) + shown.title;
    WindowCalBase base;
    // Without a table every pointer would be 0, so the report stops after its title and lists
    // nothing.
    if (!base.LoadCalPointers(image)) {
        report.text += kNoPointerTable;
        return report;
    }
    const ImageCursor at(image);
    const LastRowNames names(def);
    const std::uint32_t shift = bankOneShift(image);
    References references;
    // Operands are not skipped, so matches can overlap; keeping p + 6 within the image keeps the
    // offset byte at p + 2 readable.
    for (std::size_t p = 0; p + kScanTail <= at.size(); ++p) {
        const std::uint8_t opcode = *at.byte(p);
        if ((opcode != kLoadIndexed && opcode != kLoadImmediateForm) || at.byte(p + 1) != shown.reg)
            continue;
        const std::uint32_t offset = *at.byte(p + 2);
        // E.g. pointer word 0x2A00 gives a base of 0x0A00; offset 0x10 in an image longer than
        // 0xE000 then gives 0x10 + 0x0A00 + 0xE000 = 0xEA10.
        const std::uint32_t address = offset + base[shown.reg] + shift;
        references.record(p, offset, address, referenceName(names, image, address));
    }
    ReferenceListing listing;
    listing.foundLine = [](int number, const Reference& r) {
        return strprintf("%d code: %05X  offset: %05X  addr: %05X %s\n", number,
                         static_cast<unsigned>(r.position), r.offset, r.address, r.name.c_str());
    };
    listing.sortedLine = [&](int number, const Reference& r) {
        const std::optional<std::uint16_t> word = at.word(r.address);
        // Word 0x0800 prints 2.000000; an address at the last byte or beyond has no whole word and
        // prints kBeyondImage.
        const std::string value = word ? strprintf("%f", *word / 1024.0) : kBeyondImage;
        return strprintf("%d code: %05X  offset: %05X  addr: %05X %s %s\n", number,
                         static_cast<unsigned>(r.position), r.offset, r.address, r.name.c_str(),
                         value.c_str());
    };
    report.text += referenceLists(binPath, references, listing);
    return report;
}

} // namespace calvane::analysis
