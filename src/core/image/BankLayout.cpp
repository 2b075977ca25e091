#include "image/BankLayout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace calvane {

namespace {

// Bank 0 and bank 9 share this head: FF FA 27 FE and twelve bytes FF.
constexpr std::array<std::uint8_t, 32> kBank0Pattern = {
    0xFF, 0xFA, 0x27, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0x60, 0x20, 0x63, 0x20, 0x66, 0x20, 0x69, 0x20, 0x6C, 0x20, 0x6F, 0x20, 0x72, 0x20, 0x75, 0x20};
constexpr std::array<std::uint8_t, 4> kBank1Pattern = {0x27, 0xFE, 0x0C, 0x20};
constexpr std::array<std::uint8_t, 16> kBank8FourBankPattern = {
    0x72, 0x20, 0x77, 0x20, 0x7C, 0x20, 0x81, 0x20, 0x86, 0x20, 0x8B, 0x20, 0x90, 0x20, 0x95, 0x20};
constexpr std::array<std::uint8_t, 16> kBank8TwoBankPattern = {
    0x73, 0x20, 0x78, 0x20, 0x7D, 0x20, 0x82, 0x20, 0x87, 0x20, 0x8C, 0x20, 0x91, 0x20, 0x96, 0x20};
constexpr std::array<std::uint8_t, 32> kBank9Pattern = {
    0xFF, 0xFA, 0x27, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0x60, 0x20, 0x65, 0x20, 0x6A, 0x20, 0x6F, 0x20, 0x74, 0x20, 0x79, 0x20, 0x7E, 0x20, 0x83, 0x20};
// The bank-8 patterns sit this far into the bank.
constexpr long kBank8PatternOffset = 16;

constexpr std::uint32_t kBlock64k = 0x10000;
constexpr std::uint32_t kBankAddressBase = 0x2000; // CPU address of a slot's first byte

bool matchesAt(std::span<const std::uint8_t> file, std::size_t at,
               std::span<const std::uint8_t> pattern) {
    return std::memcmp(file.data() + at, pattern.data(), pattern.size()) == 0;
}

// Candidate starts are 0 <= i < L - patternLength; a file no longer than the pattern has
// none.
long findFirst(std::span<const std::uint8_t> file, std::span<const std::uint8_t> pattern) {
    if (file.size() <= pattern.size())
        return -1;
    const std::size_t end = file.size() - pattern.size();
    for (std::size_t i = 0; i < end; ++i)
        if (file[i] == pattern[0] && matchesAt(file, i, pattern))
            return static_cast<long>(i);
    return -1;
}

long findLast(std::span<const std::uint8_t> file, std::span<const std::uint8_t> pattern) {
    if (file.size() <= pattern.size())
        return -1;
    for (std::size_t i = file.size() - pattern.size(); i-- > 0;)
        if (file[i] == pattern[0] && matchesAt(file, i, pattern))
            return static_cast<long>(i);
    return -1;
}

// A little-endian word, or nothing when the file is too short to hold it.
std::optional<std::uint16_t> wordAt(std::span<const std::uint8_t> file, std::size_t offset) {
    if (offset + 1 >= file.size() || offset + 1 < offset)
        return std::nullopt;
    return static_cast<std::uint16_t>(file[offset] | (file[offset + 1] << 8));
}

bool wordIs(const std::optional<std::uint16_t>& word, std::uint16_t value) {
    return word.has_value() && *word == value;
}

// Copies count file bytes from `from` to image offset `to` and records the run; file bytes
// that do not exist read as erased memory. The image must hold to + count bytes.
void copyFromFile(std::span<const std::uint8_t> file, std::size_t from, NormalizedImage& into,
                  Bytes& image, std::size_t to, std::size_t count) {
    const std::size_t available = from < file.size() ? std::min(count, file.size() - from) : 0;
    if (available > 0) {
        std::memcpy(image.data() + to, file.data() + from, available);
        into.copies.push_back({from, to, available});
    }
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(to + available), count - available,
                kErasedByte);
}

void fillImage(Bytes& image, std::size_t from, std::size_t to, std::uint8_t value) {
    std::fill(image.begin() + static_cast<std::ptrdiff_t>(from),
              image.begin() + static_cast<std::ptrdiff_t>(to), value);
}

std::size_t slotOffset(int slot) {
    return static_cast<std::size_t>(slot) * kSlotSize;
}

// Rule 3: a dump of a whole chip that repeats the same 64 KB block.
bool isRepeatedChipImage(std::span<const std::uint8_t> file) {
    const std::size_t length = file.size();
    int count = 0;
    for (std::size_t offset = 0; offset + kBlock64k <= length; offset += kBlock64k)
        if (std::memcmp(file.data() + offset, file.data(), kBlock64k) == 0)
            ++count;
    return count > 1;
}

// Every bank that holds code begins, at CPU address 0x2000, with the reset entry's first two
// instructions, bytes FF FA; erased or unrelated blocks do not.
constexpr std::array<std::uint8_t, 2> kBankEntry = {0xFF, 0xFA};

bool blockHoldsBankEntry(std::span<const std::uint8_t> file, std::size_t block) {
    return matchesAt(file, block + kBankAddressBase, kBankEntry);
}

// The 64 KB block whose CPU range rule 3 takes. A whole-chip dump may repeat an erased or
// unrelated block and hold the calibration once, in another block: when the first block
// shows no bank entry but a later complete block does, that later block is the calibration.
std::size_t repeatedChipBankBlock(std::span<const std::uint8_t> file) {
    if (blockHoldsBankEntry(file, 0))
        return 0;
    for (std::size_t offset = kBlock64k; offset + kBlock64k <= file.size(); offset += kBlock64k)
        if (blockHoldsBankEntry(file, offset))
            return offset;
    return 0;
}

// A 256 KB file of four 64 KB blocks whose first 8 KB are erased, bank 1's head at 0x12000
// and a bank entry at 0x2000 of the other three blocks.
bool isBlockedFourBankFile(std::span<const std::uint8_t> file) {
    if (file.size() != 4 * kBlock64k)
        return false;
    for (std::size_t block = 0; block < file.size(); block += kBlock64k) {
        const auto erased = file.subspan(block, kBankAddressBase);
        if (!std::all_of(erased.begin(), erased.end(),
                         [](std::uint8_t byte) { return byte == kErasedByte; }))
            return false;
    }
    return matchesAt(file, 0x12000, kBank1Pattern) && blockHoldsBankEntry(file, 0x00000) &&
           blockHoldsBankEntry(file, 0x20000) && blockHoldsBankEntry(file, 0x30000);
}

// A 224 KB file holding banks 8, 1, 0, 9 in their slots: bank entries at the start of slots
// 0, 2 and 3, bank 1's head at the start of slot 1.
bool isSlotOrderFourBankFile(std::span<const std::uint8_t> file) {
    return file.size() == kFourBankLength && matchesAt(file, slotOffset(0), kBankEntry) &&
           matchesAt(file, slotOffset(1), kBank1Pattern) &&
           matchesAt(file, slotOffset(2), kBankEntry) && matchesAt(file, slotOffset(3), kBankEntry);
}

} // namespace

long FindBank(std::span<const std::uint8_t> file, int bank, int bankCount) {
    switch (bank) {
    case 0:
        return findLast(file, kBank0Pattern);
    case 1:
        return findLast(file, kBank1Pattern);
    case 8: {
        const long match = bankCount == 4 ? findLast(file, kBank8FourBankPattern)
                                          : findLast(file, kBank8TwoBankPattern);
        // A match closer than 16 bytes to the file's start would put the bank before it.
        if (match < kBank8PatternOffset)
            return -1;
        return match - kBank8PatternOffset;
    }
    case 9:
        return findFirst(file, kBank9Pattern);
    default:
        return -1;
    }
}

int CountBanks(std::span<const std::uint8_t> file) {
    const std::size_t size = file.size();
    const std::optional<std::uint16_t> w0 = wordAt(file, 0);
    const std::optional<std::uint16_t> w1 = wordAt(file, 2);
    std::optional<std::uint16_t> w2;
    std::optional<std::uint16_t> w3;
    bool blocksEqual = false;
    if (size > 0xE003 && size <= kTwoBankLength) {
        w2 = wordAt(file, 0xE000);
        w3 = wordAt(file, 0xE002);
    } else if (size > 0x35FFF && size <= 0x40000) {
        w2 = wordAt(file, 0x1C000);
        w3 = wordAt(file, 0x1C002);
        // Two incomplete blocks are not equal: bytes past the end are not read.
        blocksEqual = size >= 0x2A000 + kSlotSize &&
                      std::memcmp(file.data() + 0x1C000, file.data() + 0x2A000, kSlotSize) == 0;
    }

    int c = 0;
    if ((wordIs(w0, 0xFE27) && wordIs(w1, 0x200C)) || (wordIs(w2, 0xFE27) && wordIs(w3, 0x200C)))
        c = 2;
    if ((wordIs(w0, 0xFAFF) && wordIs(w1, 0xFE27)) || (wordIs(w2, 0xFAFF) && wordIs(w3, 0xFE27)))
        c = 4;

    int result = c;
    if ((wordIs(w0, 0x0048) && wordIs(w1, 0x1400) && size == 0x160000) || size == 0xE0000)
        result = 10;
    else if (blocksEqual)
        result = 2;

    if (wordIs(w1, 0x4521) || wordIs(w1, 0x0622) || size <= 0x10000)
        result = 1;
    return result;
}

int CountBanks(const std::filesystem::path& path) {
    if (!fileExists(path))
        return 0;
    const Result<Bytes> file = readFileBytes(path);
    if (!file)
        return 0;
    return CountBanks(std::span<const std::uint8_t>(*file));
}

bool is_wds(std::span<const std::uint8_t> file) {
    const std::size_t size = file.size();
    if (size != 0x16000 && size != kTwoBankLength && size != 0x36000)
        return false;
    const std::optional<std::uint16_t> w0 = wordAt(file, 0);
    const std::optional<std::uint16_t> w1 = wordAt(file, 2);
    return (wordIs(w0, 0xFE27) || wordIs(w0, 0xFAFF)) && (wordIs(w1, 0x200C) || wordIs(w1, 0xFE27));
}

bool is_wds(const std::filesystem::path& path) {
    if (!fileExists(path))
        return false;
    const Result<Bytes> file = readFileBytes(path);
    if (!file)
        return false;
    return is_wds(std::span<const std::uint8_t>(*file));
}

NormalizedImage NormalizeBanks(std::span<const std::uint8_t> file) {
    const std::size_t length = file.size();
    NormalizedImage result;
    result.imageLength = static_cast<std::uint32_t>(length);

    // The result has the size of an image array: the file's length plus the slack, all of
    // it erased memory until a rule writes it. Every layout below fits in it.
    Bytes image(length + kImageSlack, kErasedByte);
    auto finish = [&](std::uint32_t imageLength, const char* rule) {
        result.rearranged = true;
        result.rule = rule;
        result.image = std::move(image);
        result.imageLength = imageLength;
        return std::move(result);
    };

    // 1. Four banks, each located by its signature.
    const long bank0 = FindBank(file, 0, 4);
    const long bank1 = FindBank(file, 1, 4);
    if (length >= kFourBankLength && length <= kMaxLayoutFileLength) {
        const long bank8 = FindBank(file, 8, 4);
        const long bank9 = FindBank(file, 9, 4);
        if (bank0 >= 0 && bank1 >= 0 && bank8 >= 0 && bank9 >= 0) {
            copyFromFile(file, static_cast<std::size_t>(bank8), result, image, slotOffset(0),
                         kSlotSize);
            copyFromFile(file, static_cast<std::size_t>(bank1), result, image, slotOffset(1),
                         kSlotSize);
            copyFromFile(file, static_cast<std::size_t>(bank0), result, image, slotOffset(2),
                         kSlotSize);
            copyFromFile(file, static_cast<std::size_t>(bank9), result, image, slotOffset(3),
                         kSlotSize);
            return finish(kFourBankLength, "four banks by signature");
        }
    }

    // 2. Two banks.
    const long bank8TwoBank = FindBank(file, 8, 2);
    if (bank1 >= 0 && bank8TwoBank >= 0 && length >= kTwoBankLength &&
        length <= kMaxLayoutFileLength) {
        copyFromFile(file, static_cast<std::size_t>(bank8TwoBank), result, image, slotOffset(0),
                     kSlotSize);
        copyFromFile(file, static_cast<std::size_t>(bank1), result, image, slotOffset(1),
                     kSlotSize);
        return finish(kTwoBankLength, "two banks by signature");
    }

    // 3. A chip dump that repeats one 64 KB block.
    if (bank1 < 0 && bank8TwoBank < 0 && bank0 < 0 && length > 0xFFFF &&
        length <= kMaxLayoutFileLength && isRepeatedChipImage(file)) {
        copyFromFile(file, repeatedChipBankBlock(file) + kBankAddressBase, result, image, 0,
                     kSlotSize);
        return finish(kSlotSize, "repeated 64 KB chip image");
    }

    // 4. The layout code and the WDS test decide; the cases exclude one another, but they
    //    are tried in order and the last one that applies wins.
    const int banks = CountBanks(file);
    const bool wds = is_wds(file);
    std::optional<std::uint32_t> imageLength;
    const char* rule = "";

    // a. One 64 KB bank: its CPU range 0x2000..0xFFFF.
    if (banks == 1 && length == kBlock64k) {
        copyFromFile(file, kBankAddressBase, result, image, 0, kSlotSize);
        imageLength = kSlotSize;
        rule = "one 64 KB bank";
    }
    // b. One bank stored as its 56 KB (or unknown and small): the file, padded to 56 KB.
    if ((banks == 1 && length != kBlock64k) || (banks == 0 && length <= kSlotSize)) {
        copyFromFile(file, 0, result, image, 0, std::max<std::size_t>(length, kSlotSize));
        imageLength = kSlotSize;
        rule = "one bank padded to 56 KB";
    }
    // c. WDS two-bank file of 0x16000 bytes.
    if (banks == 2 && wds && length == 0x16000) {
        copyFromFile(file, 0x8000, result, image, 0, kSlotSize);
        copyFromFile(file, 0, result, image, 0xE000, 0x8000);
        fillImage(image, 0x16000, 0x1C000, 0x7F);
        imageLength = kTwoBankLength;
        rule = "WDS two banks of 0x16000 bytes";
    }
    // d. WDS two-bank file of another length: its two 56 KB halves exchanged.
    if (banks == 2 && wds && length != 0x16000) {
        copyFromFile(file, 0, result, image, 0, length);
        copyFromFile(file, 0xE000, result, image, 0, kSlotSize);
        copyFromFile(file, 0, result, image, 0xE000, kSlotSize);
        imageLength = kTwoBankLength;
        rule = "WDS two banks";
    }
    // e. Two banks already in slot order.
    if (banks == 2 && !wds && length == kTwoBankLength) {
        copyFromFile(file, 0, result, image, 0, kTwoBankLength);
        imageLength = kTwoBankLength;
        rule = "two banks in slot order";
    }
    // f. WDS four-bank file.
    if (banks == 4 && wds) {
        copyFromFile(file, 0, result, image, slotOffset(2), kSlotSize);
        copyFromFile(file, 0xE000, result, image, 0xE000, 0xC000);
        fillImage(image, 0x1A000, 0x1C000, kErasedByte);
        copyFromFile(file, 0x1A000, result, image, slotOffset(3), kSlotSize);
        copyFromFile(file, 0x28000, result, image, slotOffset(0), kSlotSize);
        imageLength = kFourBankLength;
        rule = "WDS four banks";
    }
    // g. Four 64 KB blocks holding banks 9, 1, 8, 0.
    if (banks == 4 && length == 0x40000 && !wds) {
        copyFromFile(file, 0x00000, result, image, slotOffset(3), kSlotSize);
        copyFromFile(file, 0x10000, result, image, slotOffset(1), kSlotSize);
        copyFromFile(file, 0x20000, result, image, slotOffset(0), kSlotSize);
        copyFromFile(file, 0x30000, result, image, slotOffset(2), kSlotSize);
        imageLength = kFourBankLength;
        rule = "64 KB blocks of banks 9, 1, 8, 0";
    }
    // h. Four banks already in slot order, with a tail.
    if (banks == 4 && length > kFourBankLength && length < 0x40000 && !wds) {
        copyFromFile(file, 0, result, image, 0, kFourBankLength);
        imageLength = kFourBankLength;
        rule = "four banks in slot order";
    }

    if (imageLength)
        return finish(*imageLength, rule);

    // 5. Four 64 KB blocks holding banks 0, 1, 8, 9, each bank at block offset 0x2000 behind
    //    8 KB of erased memory. Some EEC-V families carry vector tables that none of the
    //    signatures above match, so their banks are recognised by position alone; only a
    //    file that no other rule placed is tried (here and in 6), so every layout above stays
    //    as it was.
    if (isBlockedFourBankFile(file)) {
        copyFromFile(file, 0x22000, result, image, slotOffset(0), kSlotSize);
        copyFromFile(file, 0x12000, result, image, slotOffset(1), kSlotSize);
        copyFromFile(file, 0x02000, result, image, slotOffset(2), kSlotSize);
        copyFromFile(file, 0x32000, result, image, slotOffset(3), kSlotSize);
        result.banksByPosition = true;
        return finish(kFourBankLength, "64 KB blocks of banks 0, 1, 8, 9");
    }
    // 6. Such a bin as the editor saves it: its four banks in slot order.
    if (isSlotOrderFourBankFile(file)) {
        copyFromFile(file, 0, result, image, 0, kFourBankLength);
        result.banksByPosition = true;
        return finish(kFourBankLength, "four banks in slot order by position");
    }
    return result;
}

std::optional<std::size_t> fileOffsetOf(const NormalizedImage& normalized, std::size_t fileLength,
                                        std::size_t imageOffset) {
    if (!normalized.rearranged)
        return imageOffset < fileLength ? std::optional<std::size_t>(imageOffset) : std::nullopt;
    for (auto run = normalized.copies.rbegin(); run != normalized.copies.rend(); ++run)
        if (imageOffset >= run->imageOffset && imageOffset - run->imageOffset < run->count)
            return run->fileOffset + (imageOffset - run->imageOffset);
    return std::nullopt;
}

void reverse_bytes(std::span<std::uint8_t> bytes, std::size_t length) {
    length = std::min(length, bytes.size());
    for (std::size_t i = 0; i + 1 < length; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

} // namespace calvane
