/*
 * Maps XDF addresses onto this program's image. The constructor fixes the signed shift from
 * address to file offset. imageOffset checks that a span fits in the file, then rearranges it by
 * the region size and gives either an image offset or a reason for the report. imageLength and
 * layoutNote answer from the region size alone.
 */
#include "XdfAddress.h"

#include "image/BankLayout.h"
#include "util/Format.h"

#include <array>

namespace calvane {

namespace {

constexpr std::uint32_t kSingleBankRegion = kSlotSize;
constexpr std::uint32_t kChipRegion = 0x10000;
constexpr std::uint32_t kFourBankRegion = 0x40000;
// A bank's CPU range starts 0x2000 into its 64 KB block.
constexpr std::uint32_t kBankStartInBlock = 0x2000;
// The banks of a four-bank file's blocks, and the slot each is held in (slots hold banks
// 8, 1, 0, 9).
constexpr std::array<int, 4> kBankOfBlock = {0, 1, 8, 9};
// Indexed by block: block 2 holds bank 8 and goes to slot 0, and block 0 holds bank 0 and goes to
// slot 2.
constexpr std::array<std::uint32_t, 4> kSlotOfBlock = {2, 1, 0, 3};

std::string hex(std::int64_t value) {
    return value < 0 ? "-0x" + strprintf("%llX", static_cast<unsigned long long>(-value))
                     : "0x" + strprintf("%llX", static_cast<unsigned long long>(value));
}

} // namespace

XdfAddressMap::XdfAddressMap(std::int64_t baseOffset, bool subtract, std::uint32_t regionSize)
    : m_delta(subtract ? -baseOffset : baseOffset), m_regionSize(regionSize) {}

std::uint32_t XdfAddressMap::imageLength() const {
    if (m_regionSize == kChipRegion)
        return kSlotSize;
    if (m_regionSize == kFourBankRegion)
        return kFourBankLength;
    return m_regionSize;
}

std::string XdfAddressMap::layoutNote() const {
    if (m_regionSize == kSingleBankRegion || m_regionSize == kChipRegion ||
        m_regionSize == kFourBankRegion)
        return {};
    return "region size " + hex(m_regionSize) +
           " is not a bin layout this program rearranges; file offsets are taken as image "
           "offsets";
}

std::variant<std::uint32_t, std::string> XdfAddressMap::imageOffset(std::int64_t address,
                                                                    std::uint64_t extent) const {
    const std::int64_t first = address + m_delta;
    const std::string where = "address " + hex(address) + " (file offset " + hex(first) + ")";
    const auto fileLength = static_cast<std::int64_t>(m_regionSize);
    // Testing extent on its own first keeps it within the file length, so the signed sum after it
    // cannot overflow on a huge extent.
    if (first < 0 || extent > static_cast<std::uint64_t>(fileLength) ||
        first + static_cast<std::int64_t>(extent) > fileLength)
        return where + " lies outside the " + hex(fileLength) + "-byte bin";
    // last is the span's final byte, or first itself for an empty span. Comparing its block with
    // first's stops a span from straddling two banks, where the next block's 8 KB gap would lie
    // between them.
    const auto last = first + static_cast<std::int64_t>(extent == 0 ? 0 : extent - 1);
    if (m_regionSize == kChipRegion) {
        if (first < kBankStartInBlock)
            return where + " lies in the 8 KB before the bank, which the image does not hold";
        return static_cast<std::uint32_t>(first - kBankStartInBlock);
    }
    if (m_regionSize == kFourBankRegion) {
        const auto block = static_cast<std::size_t>(first / kChipRegion);
        const auto within = static_cast<std::uint32_t>(first % kChipRegion);
        if (within < kBankStartInBlock)
            return where + " lies in the 8 KB before bank " + std::to_string(kBankOfBlock[block]) +
                   ", which the image does not hold";
        if (static_cast<std::size_t>(last / kChipRegion) != block)
            return where + " runs past the end of bank " + std::to_string(kBankOfBlock[block]);
        // Example with a base offset of 0: address 0x12010 of 4 bytes lies in block 1 at 0x2010,
        // so it lands 0x10 bytes into slot 1.
        return kSlotOfBlock[block] * kSlotSize + (within - kBankStartInBlock);
    }
    return static_cast<std::uint32_t>(first);
}

} // namespace calvane
