#pragma once

#include "util/FileIO.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvane {

// The fixed slot layout: slot k starts at image offset kSlotSize·k and holds the 56 KB that
// one bank shows at CPU addresses 0x2000..0xFFFF. Four banks: slots hold banks 8, 1, 0, 9;
// two banks: 8, 1; one bank: the bank.
inline constexpr std::uint32_t kSlotSize = 0xE000;
inline constexpr std::uint32_t kTwoBankLength = 0x1C000;
inline constexpr std::uint32_t kFourBankLength = 0x38000;
inline constexpr std::uint32_t kMaxLayoutFileLength = 0x80000;
// Every image array is allocated with this much slack behind the file's bytes.
inline constexpr std::uint32_t kImageSlack = 0x40000;
// Erased memory: what the slack and any byte a layout reaches past the file's end hold.
inline constexpr std::uint8_t kErasedByte = 0xFF;

// Bank-8 signatures differ between four-bank and two-bank images; bankCount picks one.
// Returns the bank's start offset in the file, or -1. Bank 9 takes the first match, the
// others the last.
long FindBank(std::span<const std::uint8_t> file, int bank, int bankCount);

// Layout code: 1, 2, 4 (banks), 10 or 0. Words past the end of a short file do not match.
int CountBanks(std::span<const std::uint8_t> file);
int CountBanks(const std::filesystem::path& path); // 0 when the file does not exist

bool is_wds(std::span<const std::uint8_t> file);
bool is_wds(const std::filesystem::path& path); // false when the file does not exist

// count file bytes from fileOffset that a layout rule put at imageOffset.
struct CopiedRun {
    std::size_t fileOffset = 0;
    std::size_t imageOffset = 0;
    std::size_t count = 0;
};

struct NormalizedImage {
    bool rearranged = false;
    // When rearranged: imageLength meaningful bytes (bytes past the file's end are 0xFF).
    Bytes image;
    std::uint32_t imageLength = 0;
    // Which layout rule placed the banks ("none" when nothing was rearranged), so that a user
    // with an odd file can tell how it was read.
    std::string rule = "none";
    // The four banks were placed by their position in the file, not found by signature, so
    // a signature search of the image cannot tell where they are: their slots say it.
    bool banksByPosition = false;
    // When rearranged: the file bytes each rule copied, in the order written (a later run
    // overwrites an earlier one), so that a change in the image can be carried back to the
    // file.
    std::vector<CopiedRun> copies;
};

// Rearranges a file into the slot layout, or says that nothing was rearranged (then
// image is empty and imageLength is the file length).
NormalizedImage NormalizeBanks(std::span<const std::uint8_t> file);

// The file offset of the byte at imageOffset of the normalized image: the file's own offset
// when nothing was rearranged; nothing when no file byte was copied there (erased memory or
// fill past the file's end).
std::optional<std::size_t> fileOffsetOf(const NormalizedImage& normalized, std::size_t fileLength,
                                        std::size_t imageOffset);

// Swaps the two bytes of every 16-bit word of the first `length` bytes.
void reverse_bytes(std::span<std::uint8_t> bytes, std::size_t length);

} // namespace calvane
