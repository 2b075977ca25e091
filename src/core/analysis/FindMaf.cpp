#include "analysis/FindMaf.h"

#include "analysis/FinderFrame.h"
#include "util/Format.h"

namespace calvane::analysis {

namespace {

constexpr std::uint8_t kAddImmediate = 0x45;
constexpr std::uint8_t kMafPointerBase = 0xF0;
// Where the code keeps the MAF table's pointer: REG_46 in EEC-V code, REG_42 in EEC-IV code.
constexpr std::uint8_t kEecvMafRegister = 0x46;
constexpr std::uint8_t kEecivMafRegister = 0x42;

} // namespace

Report FindMafTransferFunction(ImageBytes image, const std::filesystem::path& binPath) {
    Report report = finderReport("maf.txt", binPath, "");
    const std::uint32_t dataBase = pointerDataBase(image, kMafPointerBase);
    // The add reads up to p + 4, inside the image for p up to size - 9. Its operands are not
    // taken as opcodes again: the search goes on at p + 5 after every 0x45.
    for (std::size_t p = 0; p + 9 <= image.size(); ++p) {
        if (image[p] != kAddImmediate)
            continue;
        const std::uint8_t destination = image[p + 4];
        if (image[p + 3] == kMafPointerBase &&
            (destination == kEecvMafRegister || destination == kEecivMafRegister)) {
            const std::uint32_t address = (image[p + 1] | image[p + 2] << 8) + dataBase;
            report.text += strprintf("Addr=%05X \tMAF Transfer=%05X ", unsigned(p + 4), address);
            if (address >= image.size())
                report.text += std::string(kBeyondImage) + " ";
            report.text += strprintf("\tform: 45 %02X %02X F0 %02X\n", image[p + 1], image[p + 2],
                                     destination);
        }
        p += 4;
    }
    return report;
}

} // namespace calvane::analysis
