/*
 * Scans the image for immediate adds of a word offset to REG_F4 into REG_3C. Each one is turned
 * into a calibration address by adding the base that pointerDataBase finds for REG_F4, and a name
 * from the definition's last rows. The references then go to referenceLists, which writes them in
 * the order found and sorted, using the two line formats given here.
 */
#include "analysis/FindFuel.h"

#include "analysis/FinderFrame.h"
#include "util/Format.h"

namespace calvane::analysis {

namespace {

constexpr std::uint8_t kFuelRegister = 0xF4;
constexpr std::uint8_t kAddImmediate = 0x45;
constexpr std::uint8_t kFuelDestination = 0x3C;

} // namespace

Report FindFuelData(ImageBytes image, const std::filesystem::path& binPath, const DefFile& def) {
    Report report =
        finderReport(std::filesystem::path(binPath).replace_extension().string() + "_fuel.txt",
                     binPath, "Fuel References\n\n");
    const std::uint32_t dataBase = pointerDataBase(image, kFuelRegister);
    const LastRowNames names(def);
    References references;
    // The add reads up to p + 4, inside the image for p up to size - 6. Its operands are not
    // taken as opcodes again: the search goes on at p + 4 after every 0x45.
    for (std::size_t p = 0; p + 6 <= image.size(); ++p) {
        if (image[p] != kAddImmediate)
            continue;
        if (image[p + 3] == kFuelRegister && image[p + 4] == kFuelDestination) {
            // The offset is built little-endian from the two bytes after the opcode. For example,
            // 45 34 12 F4 3C gives offset 0x1234, and the address is 0x1234 plus the data base.
            const std::uint32_t offset = image[p + 1] | image[p + 2] << 8;
            const std::uint32_t address = offset + dataBase;
            references.record(p, offset, address, referenceName(names, image, address));
        }
        p += 3;
    }
    const std::string fileName = binPath.filename().string();
    // fileName is captured by reference and outlives the call, since referenceLists runs before
    // the function returns.
    report.text += referenceLists(
        binPath, references,
        {.foundLine =
             [](int number, const Reference& r) {
                 return strprintf("%d  Offset: %05X Addr: %05X %s\n", number, r.offset, r.address,
                                  r.name.c_str());
             },
         .fileNameBeforeSorted = false,
         .sortedLine =
             [&fileName](int number, const Reference& r) {
                 return strprintf("%d %s Offset: %05X Addr: %05X %s\n", number, fileName.c_str(),
                                  r.offset, r.address, r.name.c_str());
             }});
    return report;
}

} // namespace calvane::analysis
