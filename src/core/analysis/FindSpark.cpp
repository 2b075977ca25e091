#include "analysis/FindSpark.h"

#include "analysis/FinderFrame.h"
#include "util/Format.h"

namespace calvane::analysis {

namespace {

constexpr std::uint8_t kSparkRegister = 0xF8;
constexpr std::uint8_t kAddImmediate = 0x45;
constexpr std::uint8_t kSparkDestination = 0x3C;

// Opcodes whose indexed form names REG_F8 in the byte after them, with a one-byte offset:
// cmpb, cmp, ldbze, sub, ldbse, addb, ldb, ld, add and the three-operand add.
bool isByteOffsetOpcode(std::uint8_t opcode) {
    switch (opcode) {
    case 0x9B:
    case 0x8B:
    case 0xAF:
    case 0x6B:
    case 0xBF:
    case 0x77:
    case 0xB3:
    case 0xA3:
    case 0x67:
    case 0x47:
        return true;
    default:
        return false;
    }
}

std::string sparkLine(int number, const Reference& r) {
    return strprintf("%d code: %05X  offset: %05X  addr: %05X %s\n", number, unsigned(r.position),
                     r.offset, r.address, r.name.c_str());
}

} // namespace

Report FindSparkData(ImageBytes image, const std::filesystem::path& binPath, const DefFile& def) {
    Report report = finderReport("spark.txt", binPath, "Spark References\n\n");
    const std::uint32_t dataBase = pointerDataBase(image, kSparkRegister);
    const LastRowNames names(def);
    References references;
    auto record = [&](std::size_t p, std::uint32_t offset) {
        const std::uint32_t address = offset + dataBase;
        references.record(p, offset, address, referenceName(names, image, address));
    };
    auto wordAt = [&](std::size_t k) { return std::uint32_t(image[k] | image[k + 1] << 8); };
    // Every pattern reads at most up to p + 4, inside the image for p up to size - 6.
    for (std::size_t p = 0; p + 6 <= image.size(); ++p) {
        // An add of a word offset into REG_3C (the first form) is also a 0x45 load (the last
        // form) when its opcode is 0x45: such a place is recorded twice.
        if (image[p + 3] == kSparkRegister && image[p + 4] == kSparkDestination)
            record(p, wordAt(p + 1));
        if (isByteOffsetOpcode(image[p]) && image[p + 1] == kSparkRegister)
            record(p, image[p + 2]);
        if (image[p] == kAddImmediate && image[p + 3] == kSparkRegister)
            record(p, wordAt(p + 1));
    }
    report.text +=
        referenceLists(binPath, references, {.foundLine = sparkLine, .sortedLine = sparkLine});
    return report;
}

} // namespace calvane::analysis
