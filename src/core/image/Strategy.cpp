/*
 * Names the strategy of a bin from marker and key words at fixed offsets, falling back to a name
 * stored in front of a ".HEX" text. It also builds burner images by copying the file's banks to
 * fixed offsets, chosen by CountBanks and is_wds, and writes them into a tunes folder. It can also
 * write a copy of a file with every 16-bit word swapped. The save_to_ functions read the bin back
 * from disk, so they expect it to be written first, as saveBinImage does.
 */
#include "image/Strategy.h"

#include "image/BankLayout.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace calvane {

namespace fs = std::filesystem;

namespace {

// One row of the key table: the little-endian key word found in a file and the strategy name
// returned for it.
struct StrategyKey {
    std::uint16_t key;
    const char* name;
    bool inSecondSet; // the row also answers for the second marker set
};

// Keys are unique, so the first match found by strategyFor is the only one. The three rows flagged
// false answer only when the first marker set matched.
constexpr std::array<StrategyKey, 26> kStrategies = {{
    {0x1111, "A9T", true},  {0x1A4A, "DA1", true},   {0x1B53, "A9U2", true},
    {0x1B58, "FB1", false}, {0x1D9F, "T4M0", true},  {0x1FE0, "X3Z", true},
    {0x2364, "LA3", true},  {0x2643, "A9M", true},   {0x2FBD, "C3W", true},
    {0x3D5E, "A9S", true},  {0x3EB4, "X2S2", true},  {0x564A, "M2D1", false},
    {0x8590, "M2Y", true},  {0x85DC, "A9P", true},   {0x91BE, "A3M1", true},
    {0x9233, "2DDA", true}, {0x96BF, "A3M", true},   {0x9805, "SOJ", true},
    {0xB539, "1DEB", true}, {0xC011, "U4P0", true},  {0xCB33, "J4J1", true},
    {0xCB5F, "W4H0", true}, {0xE63B, "HUG0", false}, {0xE6BD, "2DCA", true},
    {0xECDE, "A9L", true},  {0xFA17, "ZA0", true},
}};

constexpr std::array<std::uint16_t, 9> kFirstMarkers = {0x4521, 0x0622, 0xFB20, 0xC422, 0x1C20,
                                                        0x3021, 0x7F21, 0xFD21, 0xB320};
// The same words as the first five of the first set.
constexpr std::array<std::uint16_t, 5> kSecondMarkers = {0x4521, 0x0622, 0xFB20, 0xC422, 0x1C20};

// The second set reads its marker and key at the same positions as the first, 0x2000 bytes further
// into the file.
constexpr std::size_t kFirstMarkerOffset = 2;
constexpr std::size_t kFirstKeyOffset = 10;
constexpr std::size_t kSecondMarkerOffset = 0x2002;
constexpr std::size_t kSecondKeyOffset = 0x200A;

// The name is the 5 bytes that start this far before the ".HEX".
constexpr std::size_t kHexNameLead = 7;
constexpr std::size_t kHexNameLength = 5;
// The loop takes a '.' only where i + 13 <= file length, which keeps the 4-byte compare inside the
// file.
constexpr std::size_t kHexSearchTail = 13;

// Burner image sizes: 256 KB, 64 KB for one bank, and 128 KB for a two-bank wds file.
constexpr std::size_t kBurnerImageSize = 0x40000;
constexpr std::size_t kSingleBankBurnerSize = 0x10000;
constexpr std::size_t kWdsTwoBankBurnerSize = 0x20000;

// A little-endian word; a word that does not fit in the file matches nothing.
std::optional<std::uint16_t> wordAt(std::span<const std::uint8_t> file, std::size_t offset) {
    // The high byte must also lie in the file. In a 3-byte file, offset 2 gives nothing.
    if (offset + 1 >= file.size())
        return std::nullopt;
    return static_cast<std::uint16_t>(file[offset] | (file[offset + 1] << 8));
}

template <std::size_t N>
bool isMarker(const std::optional<std::uint16_t>& word, const std::array<std::uint16_t, N>& set) {
    return word && std::find(set.begin(), set.end(), *word) != set.end();
}

// With the first set every row can answer; with the second set only rows whose inSecondSet is true
// can.
const char* strategyFor(const std::optional<std::uint16_t>& key, bool secondSet) {
    if (!key)
        return nullptr;
    for (const StrategyKey& row : kStrategies)
        if (row.key == *key && (!secondSet || row.inSecondSet))
            return row.name;
    return nullptr;
}

// Places count file bytes from `from` at image offset `to`; bytes past the file's end
// keep the fill of the region, which is erased memory.
void place(std::span<const std::uint8_t> file, std::size_t from, Bytes& image, std::size_t to,
           std::size_t count) {
    // available is what the file can supply. Take a 0x10000-byte file and place(file, 0xE000,
    // image, to, 0xE000): 0x2000 bytes are copied and the other 0xC000 are set to 0xFF. Callers
    // keep to + count within the image.
    const std::size_t available = from < file.size() ? std::min(count, file.size() - from) : 0;
    if (available > 0)
        std::memcpy(image.data() + to, file.data() + from, available);
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(to + available), count - available,
                kErasedByte);
}

// Fills the half-open range [from, to).
void fill(Bytes& image, std::size_t from, std::size_t to, std::uint8_t value) {
    std::fill(image.begin() + static_cast<std::ptrdiff_t>(from),
              image.begin() + static_cast<std::ptrdiff_t>(to), value);
}

using BurnerImageFunction = std::optional<Bytes> (*)(std::span<const std::uint8_t>);

// A missing bin, or a layout with no burner image, gives an empty optional and no error;
// saveBinImage lists only present paths. Only a failed read or write returns a failure.
Result<std::optional<fs::path>> writeBurnerImage(const fs::path& bin, const fs::path& tunesDir,
                                                 const char* suffix, BurnerImageFunction make) {
    if (!fileExists(bin))
        return std::optional<fs::path>();
    const Result<Bytes> file = readFileBytes(bin);
    if (!file)
        return file.status();
    const std::optional<Bytes> image = make(*file);
    if (!image)
        return std::optional<fs::path>();
    fs::path target = burnerImagePath(bin, tunesDir, suffix);
    const Status written = writeFileAtomic(target, *image);
    if (!written)
        return written;
    return std::optional<fs::path>(std::move(target));
}

} // namespace

// An unknown key under a first-set marker falls through to the second set. A matched second-set
// marker decides the result even when its key is unknown, so the ".HEX" search is skipped.
std::string IdentifyStrategy(std::span<const std::uint8_t> file) {
    if (isMarker(wordAt(file, kFirstMarkerOffset), kFirstMarkers))
        if (const char* name = strategyFor(wordAt(file, kFirstKeyOffset), false))
            return name;

    if (isMarker(wordAt(file, kSecondMarkerOffset), kSecondMarkers)) {
        const char* name = strategyFor(wordAt(file, kSecondKeyOffset), true);
        return name ? name : kStrategyNotFound;
    }

    // Positions kHexNameLead .. length - kHexSearchTail hold the '.' of a ".HEX".
    static constexpr char kHex[] = ".HEX";
    // Starting at kHexNameLead keeps i - kHexNameLead from going below 0.
    for (std::size_t i = kHexNameLead; i + kHexSearchTail <= file.size(); ++i) {
        if (std::memcmp(file.data() + i, kHex, 4) == 0) {
            const auto name = file.subspan(i - kHexNameLead, kHexNameLength);
            // Taken as text: a zero byte ends it.
            return std::string(name.begin(), std::find(name.begin(), name.end(), 0));
        }
    }
    return kStrategyNotFound;
}

// An unreadable file gives kStrategyNotFound, the same as a file with no match.
std::string IdentifyStrategy(const fs::path& path) {
    const Result<Bytes> file = readFileBytes(path);
    if (!file)
        return kStrategyNotFound;
    return IdentifyStrategy(std::span<const std::uint8_t>(*file));
}

// Every layout code other than 1, 2 and 4 has no burner image. A single bank copies at most 64 KB
// and pads the rest with 0xFF. The other layouts put one file piece at the start of each 64 KB
// block and leave the rest of the block erased.
std::optional<Bytes> mtvImage(std::span<const std::uint8_t> file) {
    const int banks = CountBanks(file);
    const bool wds = is_wds(file);
    switch (banks) {
    case 1: {
        Bytes image(kSingleBankBurnerSize, kErasedByte);
        place(file, 0, image, 0, std::min(file.size(), kSingleBankBurnerSize));
        return image;
    }
    case 2:
        if (wds) {
            Bytes image(kWdsTwoBankBurnerSize, kErasedByte);
            // The file's second slot goes first, its first slot at 0x10000.
            place(file, 0xE000, image, 0x00000, 0xE000);
            place(file, 0x0000, image, 0x10000, 0xE000);
            return image;
        } else {
            Bytes image(kBurnerImageSize, kErasedByte);
            // Non-wds two-bank images hold 0x7F in their first and last 64 KB blocks, not erased
            // bytes.
            fill(image, 0x00000, 0x10000, 0x7F);
            place(file, 0xE000, image, 0x10000, 0xE000);
            place(file, 0x0000, image, 0x20000, 0xE000);
            fill(image, 0x30000, 0x40000, 0x7F);
            return image;
        }
    case 4:
        if (wds) {
            Bytes image(kBurnerImageSize, kErasedByte);
            place(file, 0x1A000, image, 0x00000, 0xE000);
            // Only 0xC000 bytes come from this piece, so 0x1C000..0x1FFFF stays 0xFF.
            place(file, 0x0E000, image, 0x10000, 0xC000);
            place(file, 0x28000, image, 0x20000, 0xE000);
            place(file, 0x00000, image, 0x30000, 0xE000);
            return image;
        } else {
            Bytes image(kBurnerImageSize, kErasedByte);
            place(file, 0x2A000, image, 0x00000, 0xE000);
            place(file, 0x0E000, image, 0x10000, 0xE000);
            place(file, 0x00000, image, 0x20000, 0xE000);
            place(file, 0x1C000, image, 0x30000, 0xE000);
            return image;
        }
    default:
        return std::nullopt;
    }
}

// Only four-bank files have this image. Each piece starts 0x2000 into its 64 KB block, so a slot
// byte lands at its CPU address within the block, and each block's first 0x2000 bytes stay erased.
std::optional<Bytes> mtsImage(std::span<const std::uint8_t> file) {
    if (CountBanks(file) != 4)
        return std::nullopt;
    Bytes image(kBurnerImageSize, kErasedByte);
    if (is_wds(file)) {
        place(file, 0x00000, image, 0x02000, 0xE000);
        place(file, 0x0E000, image, 0x12000, 0xC000);
        place(file, 0x28000, image, 0x22000, 0xE000);
        place(file, 0x1A000, image, 0x32000, 0xE000);
    } else {
        place(file, 0x1C000, image, 0x02000, 0xE000);
        place(file, 0x0E000, image, 0x12000, 0xE000);
        place(file, 0x00000, image, 0x22000, 0xE000);
        place(file, 0x2A000, image, 0x32000, 0xE000);
    }
    return image;
}

// The bin's stem plus suffix plus ".bin". For MYCAR.bin this gives tunesDir/MYCAR<suffix>.bin.
fs::path burnerImagePath(const fs::path& bin, const fs::path& tunesDir, const char* suffix) {
    return tunesDir / (bin.stem().string() + suffix + ".bin");
}

Result<std::optional<fs::path>> save_to_mtv(const fs::path& bin, const fs::path& tunesDir) {
    return writeBurnerImage(bin, tunesDir, kMtvSuffix, &mtvImage);
}

Result<std::optional<fs::path>> save_to_mts(const fs::path& bin, const fs::path& tunesDir) {
    return writeBurnerImage(bin, tunesDir, kMtsSuffix, &mtsImage);
}

Bytes exchangeBytes(std::span<const std::uint8_t> file) {
    Bytes swapped(file.begin(), file.end());
    reverse_bytes(swapped, swapped.size());
    return swapped;
}

// "_swap" is added after the whole name, so MYCAR.bin becomes MYCAR.bin_swap in the same folder. A
// failed read writes nothing.
Result<fs::path> exchangeFormat(const fs::path& file) {
    const Result<Bytes> bytes = readFileBytes(file);
    if (!bytes)
        return bytes.status();
    fs::path target = file;
    target += "_swap";
    const Status written = writeFileAtomic(target, exchangeBytes(*bytes));
    if (!written)
        return written;
    return target;
}

} // namespace calvane
