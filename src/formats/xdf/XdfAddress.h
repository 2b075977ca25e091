#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace calvane {

// From an XDF address to this program's image offset. The XDF addresses bytes of the file
// it describes: BASEOFFSET turns an address into a file offset (added, or subtracted when
// `subtract` is 1), and the REGION size tells the file's layout:
// - 0xE000: one 56 KB bank, the image itself;
// - 0x10000: a 64 KB file holding the bank 0x2000 bytes in;
// - 0x40000: four 64 KB blocks in bank order 0, 1, 8, 9, each bank's 56 KB at block offset
//   0x2000, which the image holds in slots 8, 1, 0, 9;
// - any other size: taken as the image itself (the report says so).
class XdfAddressMap {
public:
    XdfAddressMap(std::int64_t baseOffset, bool subtract, std::uint32_t regionSize);

    // The image offset of `extent` bytes at the XDF address, or why they have none.
    std::variant<std::uint32_t, std::string> imageOffset(std::int64_t address,
                                                         std::uint64_t extent) const;
    // Empty for a layout the program knows; otherwise a note for the report.
    std::string layoutNote() const;
    std::uint32_t imageLength() const;

private:
    std::int64_t m_delta;
    std::uint32_t m_regionSize;
};

} // namespace calvane
