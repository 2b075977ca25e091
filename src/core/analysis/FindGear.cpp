/*
 * Finds the places where the code adds an offset to REG_FC into register 0x38. It turns each into
 * a calibration address using the pointer of FC and the bank shift. For each reference it writes
 * five ratio words, then a one-line summary, then a separate scan of the calibration bank for
 * rising word pairs in the emissions axle-ratio range. Words that would lie past the image are
 * shown as beyond it instead of being read.
 */
#include "analysis/FindGear.h"

#include "analysis/FindRegLoads.h"
#include "analysis/FinderFrame.h"
#include "analysis/ImageCursor.h"
#include "util/Format.h"

namespace calvane::analysis {

namespace {

constexpr int kGearBase = 0xFC;
constexpr int kRatiosPerTable = 5;
constexpr double kGearScale = 16384;
// The scan stops where the longest pattern of the finders ends.
constexpr std::size_t kScanTail = 6;

// 45 lo hi FC 38: add REG_38 = REG_FC + offset.
bool isGearTableLoad(const ImageCursor& at, std::size_t p) {
    // The byte reads may fall past the image; those compare unequal, so a pattern cut off at the
    // end does not match.
    return at.byte(p) == 0x45 && at.byte(p + 3) == kGearBase && at.byte(p + 4) == 0x38;
}

// A ratio as "%f", or where the word would lie past the end of the image.
std::string ratioAt(const ImageCursor& at, std::uint32_t address) {
    const std::optional<std::uint16_t> word = at.word(address);
    return word ? strprintf("%f", *word / kGearScale) : kBeyondImage;
}

std::string ratioTables(const ImageCursor& at, const std::vector<Reference>& references) {
    std::string text;
    for (const Reference& r : references) {
        text += strprintf("Code Addr: %X\n", r.address);
        for (int gear = 1; gear <= kRatiosPerTable; ++gear) {
            // The ratios are consecutive words. A table reached at 0x8000 has gears 1 to 5 at
            // 0x8000, 0x8002, and so on up to 0x8008. The word 0x6000 gives a ratio of 1.5.
            const std::uint32_t address = r.address + 2 * static_cast<std::uint32_t>(gear - 1);
            const std::optional<std::uint16_t> word = at.word(address);
            if (word)
                text += strprintf("Gear Ratio: %d = %f data: %04X addr: %X\n", gear,
                                  *word / kGearScale, *word, address);
            else
                text += strprintf("Gear Ratio: %d = %s addr: %X\n", gear, kBeyondImage, address);
        }
        text += "\n";
    }
    return text;
}

// One line per reference, in the order found: its first ratio beside where it is loaded.
std::string summary(const ImageCursor& at, const std::vector<Reference>& references) {
    std::string text;
    int number = 0;
    for (const Reference& r : references)
        text += strprintf("Gear Ratio: %d = %s load_addr: %05X offset: %05X addr: %05X\n", ++number,
                          ratioAt(at, r.address).c_str(), static_cast<unsigned>(r.position),
                          r.offset, r.address);
    return text;
}

// Rising pairs of axle ratios × 1024, looked for in the calibration bank only.
std::string emissionsRatios(const ImageCursor& at, std::uint32_t bankStart) {
    constexpr std::size_t kBankLength = 0xE000;
    constexpr double kLowest = 2.7;
    constexpr double kHighest = 3.74;
    std::string text;
    const std::size_t first = bankStart + 1;
    // Every byte offset is tried, odd and even alike. The bound p + 5 <= size keeps both words of
    // the pair inside the image, so the unchecked dereferences hold.
    for (std::size_t p = first; p <= bankStart + kBankLength && p + 5 <= at.size(); ++p) {
        const float r0 = *at.word(p) / 1024.0f;
        const float r1 = *at.word(p + 2) / 1024.0f;
        // The bounds are inclusive, and the second ratio must be strictly higher. For example,
        // 0x0C00 then 0x0D00 gives 3.0 and 3.25, written with a difference of 0.25.
        if (r0 >= kLowest && r0 <= kHighest && r0 < r1 && r1 >= kLowest && r1 <= kHighest)
            text += strprintf("Emissions Ratio: %05X  Min: %f  Max: %f Diff: %f\n",
                              static_cast<unsigned>(p), r0, r1, r1 - r0);
    }
    return text;
}

} // namespace

Report FindGearRatio(ImageBytes image, const std::filesystem::path& binPath) {
    Report report;
    report.file = "gear.txt";
    // The report is returned without opening it in the viewer.
    report.openViewer = false;
    report.text = pathLine(binPath) + "Gear Ratio Reference/Number Gears Vary\n\n";
    const ImageCursor at(image);
    const std::uint32_t shift = bankOneShift(image);
    WindowCalBase base;
    References references;
    if (base.LoadCalPointers(image)) {
        // Stopping six bytes before the end keeps p + 4 inside the image, so the offset word at p
        // + 1 below always exists.
        for (std::size_t p = 0; p + kScanTail <= at.size(); ++p) {
            if (!isGearTableLoad(at, p))
                continue;
            // The Ref lines are written as found, so they all come before the ratio tables.
            report.text += strprintf("Ref: %X\n", static_cast<unsigned>(p));
            const std::uint32_t offset = *at.word(p + 1);
            // The reference carries no name; only its position, offset and address are used later.
            references.record(p, offset, offset + base[kGearBase] + shift, {});
        }
    } else {
        // Without a pointer table, the ratio tables and summary are left empty. The emissions scan
        // still runs, since it needs only the bank shift.
        report.text += kNoPointerTable;
    }
    report.text += ratioTables(at, references.found());
    report.text += "\n\n" + summary(at, references.found()) + "\n\nLook for Emissions Ratios\n";
    report.text += emissionsRatios(at, shift);
    return report;
}

} // namespace calvane::analysis
