// FIND MAF, FIND SPARK and FIND FUEL: the explorer's shortcuts from a code reference to the
// table it reads, shown at once in the shape such a table usually has.

#include "analysis/AnalysisReports.h"
#include "explorer/ExplorerSearch.h"
#include "util/Format.h"

#include <algorithm>
#include <optional>

namespace calvane::explorer {

namespace {

constexpr std::uint8_t kAddImmediate = 0x45;    // 45 lo hi src dst: dst = src + word
constexpr std::uint8_t kLoadByteIndexed = 0xB3; // B3 src off dst: dst = byte [src + off]
constexpr std::uint8_t kRegF0 = 0xF0;
constexpr std::uint8_t kRegF4 = 0xF4;
constexpr std::uint8_t kRegF8 = 0xF8;
constexpr std::uint8_t kReg3C = 0x3C;
constexpr std::uint8_t kReg36 = 0x36;
constexpr std::uint8_t kMafRegister = 0x46;
// Where the MAF function lies from its word offset, and where pointer-relative calibration
// data lies from CalBase: both in bank 1's slot.
constexpr std::uint32_t kMafShift = 0xE060;
constexpr std::uint32_t kBankOneSlot = 0xE000;

std::uint32_t wordAt(ImageBytes image, std::size_t at) {
    return image[at] | image[at + 1] << 8;
}

// The addresses found, ascending, in the list; the first becomes `address`. Addresses past the
// end of the image are left out: LOAD could only show other data there.
SearchResult listAscending(std::vector<std::uint32_t> addresses, ImageBytes image,
                           ExplorerFields& fields) {
    std::erase_if(addresses, [&](std::uint32_t a) { return a >= image.size(); });
    std::sort(addresses.begin(), addresses.end());
    SearchResult result;
    for (const std::uint32_t a : addresses)
        result.addresses.push_back(hexAddr(a));
    if (!result.addresses.empty())
        fields.address = result.addresses.front();
    return result;
}

// CalBase[reg] + 0xE000 from the port pointer table; none when the image has no table.
std::optional<std::uint32_t> calibrationBase(ImageBytes image, int reg) {
    const auto pointers = analysis::portPointers(image);
    if (!pointers)
        return std::nullopt;
    return *analysis::CalBase(*pointers)[reg] + kBankOneSlot;
}

} // namespace

bool findMaf(ImageBytes image, ExplorerFields& fields) {
    std::optional<std::uint32_t> offset;
    // After every 0x45 the search goes on past its four operand bytes.
    for (std::size_t p = 0; p + 5 <= image.size(); ++p) {
        if (image[p] != kAddImmediate)
            continue;
        if (image[p + 3] == kRegF0 && image[p + 4] == kMafRegister)
            offset = wordAt(image, p + 1);
        p += 4;
    }
    if (!offset)
        return false;
    fields.address = strprintf("%05X", *offset + kMafShift);
    fields.rows = "30";
    fields.cols = "2";
    fields.xbp = "0";
    fields.ybp = "0";
    fields.data_type = kDataTypeItems[3];
    return true;
}

SearchResult findSpark(ImageBytes image, ExplorerFields& fields) {
    fields.rows = "30";
    fields.cols = "11";
    fields.xbp = "1";
    const auto base = calibrationBase(image, kRegF8);
    if (!base)
        return {};
    std::vector<std::uint32_t> addresses;
    for (std::size_t p = 0; p + 5 <= image.size(); ++p) {
        if (image[p] == kAddImmediate && image[p + 3] == kRegF8 && image[p + 4] == kReg3C)
            addresses.push_back(wordAt(image, p + 1) + *base);
        if (image[p] == kLoadByteIndexed && image[p + 1] == kRegF8 && image[p + 3] == kReg36)
            addresses.push_back(image[p + 2] + *base);
    }
    return listAscending(std::move(addresses), image, fields);
}

SearchResult findFuel(ImageBytes image, ExplorerFields& fields) {
    fields.rows = "60";
    fields.cols = "10";
    fields.xbp = "7";
    fields.multiplier = "14.7";
    fields.data_type = kDataTypeItems[1];
    const auto base = calibrationBase(image, kRegF4);
    if (!base)
        return {};
    std::vector<std::uint32_t> addresses;
    // After every 0x45 the search goes on three bytes further.
    for (std::size_t p = 0; p + 5 <= image.size(); ++p) {
        if (image[p] != kAddImmediate)
            continue;
        if (image[p + 3] == kRegF4 && image[p + 4] == kReg3C)
            addresses.push_back(wordAt(image, p + 1) + *base);
        p += 3;
    }
    return listAscending(std::move(addresses), image, fields);
}

} // namespace calvane::explorer
