/*
 * Tests strategy detection, burner images and byte exchange. IdentifyStrategy reads a
 * little-endian marker word at 2 and a key word at 10, then a second marker and key at 0x2002 and
 * 0x200A, and last falls back to a "NNNNNxx.HEX" text in the file. mtvImage and mtsImage lay a
 * bin's banks into 64 KB regions padded with 0xFF, by the layout that CountBanks and is_wds read
 * from the head words and the length. save_to_mtv and save_to_mts write those images into a tunes
 * folder. exchangeBytes swaps each byte pair, and exchangeFormat writes the result to a "_swap"
 * file.
 */
#include "image/Strategy.h"

#include "image/BankLayout.h"
#include "support/SyntheticBin.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace calvane {
namespace {

namespace fs = std::filesystem;

using test::filler;
using test::makeFile;
using test::putWord;

// Copies the text without its terminating zero, so the byte after it keeps the file's own value.
void putText(Bytes& bytes, std::size_t offset, const char* text) {
    std::memcpy(bytes.data() + offset, text, std::strlen(text));
}

using test::TempDir;

// ---------------------------------------------------------------------------------------
// IdentifyStrategy

struct StrategyRow {
    // The word expected at offset 10 after a first-set marker, or at 0x200A after a second-set
    // marker.
    std::uint16_t key;
    const char* name;
    // Whether the key is also known after a marker at 0x2002. FB1, M2D1 and HUG0 are found only
    // through the first set.
    bool secondSet;
};

const StrategyRow kRows[] = {
    {0x1111, "A9T", true},  {0x1A4A, "DA1", true},   {0x1B53, "A9U2", true},
    {0x1B58, "FB1", false}, {0x1D9F, "T4M0", true},  {0x1FE0, "X3Z", true},
    {0x2364, "LA3", true},  {0x2643, "A9M", true},   {0x2FBD, "C3W", true},
    {0x3D5E, "A9S", true},  {0x3EB4, "X2S2", true},  {0x564A, "M2D1", false},
    {0x8590, "M2Y", true},  {0x85DC, "A9P", true},   {0x91BE, "A3M1", true},
    {0x9233, "2DDA", true}, {0x96BF, "A3M", true},   {0x9805, "SOJ", true},
    {0xB539, "1DEB", true}, {0xC011, "U4P0", true},  {0xCB33, "J4J1", true},
    {0xCB5F, "W4H0", true}, {0xE63B, "HUG0", false}, {0xE6BD, "2DCA", true},
    {0xECDE, "A9L", true},  {0xFA17, "ZA0", true},
};
// kSecondMarkers are the first five of kFirstMarkers, and kFirstOnlyMarkers are the other four, so
// between them the two lists cover the first set exactly.
const std::uint16_t kFirstMarkers[] = {0x4521, 0x0622, 0xFB20, 0xC422, 0x1C20,
                                       0x3021, 0x7F21, 0xFD21, 0xB320};
const std::uint16_t kSecondMarkers[] = {0x4521, 0x0622, 0xFB20, 0xC422, 0x1C20};
const std::uint16_t kFirstOnlyMarkers[] = {0x3021, 0x7F21, 0xFD21, 0xB320};

// With marker 0x0622 at offset 2, every key in the table gives its name, whether or not it is in
// the second set.
TEST(StrategyIdentify, FirstMarkerSetEveryKey) {
    for (const StrategyRow& row : kRows) {
        Bytes file = makeFile(0xE000);
        putWord(file, 2, 0x0622);
        putWord(file, 10, row.key);
        EXPECT_EQ(IdentifyStrategy(file), row.name) << std::hex << row.key;
    }
}

TEST(StrategyIdentify, FirstMarkerSetEveryMarker) {
    for (std::uint16_t marker : kFirstMarkers) {
        Bytes file = makeFile(0xE000);
        putWord(file, 2, marker);
        putWord(file, 10, 0xECDE);
        EXPECT_EQ(IdentifyStrategy(file), "A9L") << std::hex << marker;
    }
}

// The same keys placed after a marker at 0x2002. Keys outside the second set give
// kStrategyNotFound.
TEST(StrategyIdentify, SecondMarkerSetEveryKey) {
    for (const StrategyRow& row : kRows) {
        Bytes file = makeFile(0xE000);
        putWord(file, 0x2002, 0x0622);
        putWord(file, 0x200A, row.key);
        EXPECT_EQ(IdentifyStrategy(file), row.secondSet ? row.name : kStrategyNotFound)
            << std::hex << row.key;
    }
}

TEST(StrategyIdentify, SecondMarkerSetEveryMarker) {
    for (std::uint16_t marker : kSecondMarkers) {
        Bytes file = makeFile(0xE000);
        putWord(file, 0x2002, marker);
        putWord(file, 0x200A, 0x1111);
        EXPECT_EQ(IdentifyStrategy(file), "A9T") << std::hex << marker;
    }
    // Markers of the first set only do not count at 0x2002.
    for (std::uint16_t marker : kFirstOnlyMarkers) {
        Bytes file = makeFile(0xE000);
        putWord(file, 0x2002, marker);
        putWord(file, 0x200A, 0x1111);
        EXPECT_EQ(IdentifyStrategy(file), kStrategyNotFound) << std::hex << marker;
    }
}

TEST(StrategyIdentify, EdgeCasesOfTheMarkerSets) {
    Bytes a9l = makeFile(0xE000);
    putWord(a9l, 2, 0x0622);
    putWord(a9l, 10, 0xECDE);
    EXPECT_EQ(IdentifyStrategy(a9l), "A9L");

    Bytes fb1 = makeFile(0xE000);
    putWord(fb1, 2, 0x0622);
    putWord(fb1, 10, 0x1B58);
    EXPECT_EQ(IdentifyStrategy(fb1), "FB1");

    // FB1 only through the first set; the second set ends the search, no ".HEX" search.
    Bytes second = makeFile(0xE000);
    putWord(second, 0x2002, 0x0622);
    putWord(second, 0x200A, 0x1B58);
    putText(second, 0x100, "ABCDE12.HEX");
    EXPECT_EQ(IdentifyStrategy(second), kStrategyNotFound);
}

// An unknown key after a first-set marker does not end the search. It goes on to the second set,
// and when no marker stands at 0x2002, on to the .HEX text.
TEST(StrategyIdentify, UnknownKeyOfTheFirstSetFallsThrough) {
    Bytes toSecond = makeFile(0xE000);
    putWord(toSecond, 2, 0x4521);
    putWord(toSecond, 10, 0x0001);
    putWord(toSecond, 0x2002, 0xC422);
    putWord(toSecond, 0x200A, 0x9805);
    EXPECT_EQ(IdentifyStrategy(toSecond), "SOJ");

    Bytes toText = makeFile(0xE000);
    putWord(toText, 2, 0x4521);
    putWord(toText, 10, 0x0001);
    putText(toText, 0x300, "XYZWV99.HEX");
    EXPECT_EQ(IdentifyStrategy(toText), "XYZWV");
}

// The name is the five characters before the two that precede ".HEX". The search runs from the
// start of the file, so the text at 0x050 wins over the one at 0x123.
TEST(StrategyIdentify, HexText) {
    Bytes file = makeFile(0x1000);
    putText(file, 0x123, "ABCDE12.HEX");
    EXPECT_EQ(IdentifyStrategy(file), "ABCDE");

    // The first hit counts.
    putText(file, 0x050, "FIRST00.HEX");
    EXPECT_EQ(IdentifyStrategy(file), "FIRST");

    // Lower case is not the text.
    Bytes lower = makeFile(0x1000);
    putText(lower, 0x123, "ABCDE12.hex");
    EXPECT_EQ(IdentifyStrategy(lower), kStrategyNotFound);

    EXPECT_EQ(IdentifyStrategy(makeFile(0x1000)), kStrategyNotFound);
}

// Length 20 puts the latest '.' at 7, so text at 0 fits. Length 19 puts it at 6, before the
// earliest, so nothing is found. In 100 bytes, text at 80 has its '.' at 87, which is 100 − 13.
// Text at 81 moves it to 88, past the last. "ABC.HEX" has its '.' at 3, too early.
TEST(StrategyIdentify, HexTextSearchBounds) {
    // The '.' may stand at 7 at the earliest and at length - 13 at the latest.
    Bytes atStart = makeFile(20);
    putText(atStart, 0, "ABCDE12.HEX");
    EXPECT_EQ(IdentifyStrategy(atStart), "ABCDE");

    Bytes tooShort = makeFile(19);
    putText(tooShort, 0, "ABCDE12.HEX");
    EXPECT_EQ(IdentifyStrategy(tooShort), kStrategyNotFound);

    Bytes atLast = makeFile(100);
    putText(atLast, 100 - 13 - 7, "LASTX12.HEX");
    EXPECT_EQ(IdentifyStrategy(atLast), "LASTX");

    Bytes pastLast = makeFile(100);
    putText(pastLast, 100 - 12 - 7, "LASTX12.HEX");
    EXPECT_EQ(IdentifyStrategy(pastLast), kStrategyNotFound);

    Bytes tooEarly = makeFile(100);
    putText(tooEarly, 0, "ABC.HEX");
    EXPECT_EQ(IdentifyStrategy(tooEarly), kStrategyNotFound);
}

// A zero byte among the five name characters ends the name, so "AB", a zero byte and "DE12.HEX"
// give "AB".
TEST(StrategyIdentify, HexTextStopsAtAZeroByte) {
    Bytes file = makeFile(0x100);
    putText(file, 0x40, "AB");
    file[0x42] = 0;
    putText(file, 0x43, "DE12.HEX");
    EXPECT_EQ(IdentifyStrategy(file), "AB");
}

// Below 20 bytes nothing is found, even in a file filled with 0x21. In noKey, bytes 0x22 and 0x06
// at offset 2 read as marker 0x0622, and only the low byte of key 0xECDE fits. Pushing 0xEC
// completes the key.
TEST(StrategyIdentify, ShortFiles) {
    for (std::size_t length = 0; length < 20; ++length)
        EXPECT_EQ(IdentifyStrategy(Bytes(length, 0x21)), kStrategyNotFound) << length;

    // The marker fits but the key does not.
    Bytes noKey = {0x00, 0x00, 0x22, 0x06, 0, 0, 0, 0, 0, 0, 0xDE};
    EXPECT_EQ(IdentifyStrategy(noKey), kStrategyNotFound);
    noKey.push_back(0xEC);
    EXPECT_EQ(IdentifyStrategy(noKey), "A9L");

    // The second marker's word ends past the file.
    Bytes secondCut = makeFile(0x2003);
    secondCut[0x2002] = 0x22;
    EXPECT_EQ(IdentifyStrategy(secondCut), kStrategyNotFound);
    Bytes secondNoKey = makeFile(0x200B);
    putWord(secondNoKey, 0x2002, 0x0622);
    EXPECT_EQ(IdentifyStrategy(secondNoKey), kStrategyNotFound);
}

TEST(StrategyIdentify, FromPath) {
    TempDir dir;
    // A missing path gives kStrategyNotFound, the same as an unknown file.
    EXPECT_EQ(IdentifyStrategy(dir.path() / "missing.bin"), kStrategyNotFound);
    Bytes file = makeFile(0xE000);
    putWord(file, 2, 0x0622);
    putWord(file, 10, 0x2364);
    ASSERT_TRUE(writeFileAtomic(dir.path() / "la3.bin", file).ok());
    EXPECT_EQ(IdentifyStrategy(dir.path() / "la3.bin"), "LA3");
}

TEST(StrategyRealImage, A9L) {
    const fs::path path = fs::path(CALVANE_REALDATA_DIR) / "A9L.BIN";
    // The test is skipped when the real image is not in the data folder.
    if (!fileExists(path))
        GTEST_SKIP() << "A9L.BIN not available";
    EXPECT_EQ(IdentifyStrategy(path), "A9L");
}

// ---------------------------------------------------------------------------------------
// Burner images

// Checks image[imageOffset, +count) against file[fileOffset, +count), with bytes past the
// file's end expected as `missing`; probes the first, middle and last byte and compares the
// whole run.
::testing::AssertionResult placed(const Bytes& image, std::size_t imageOffset, const Bytes& file,
                                  std::size_t fileOffset, std::size_t count,
                                  std::uint8_t missing = 0xFF) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = fileOffset + i;
        const std::uint8_t expected = from < file.size() ? file[from] : missing;
        if (image.at(imageOffset + i) != expected)
            return ::testing::AssertionFailure()
                   << std::hex << "image[0x" << imageOffset + i << "] = 0x"
                   << int(image[imageOffset + i]) << ", expected 0x" << int(expected);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult filled(const Bytes& image, std::size_t from, std::size_t to,
                                  std::uint8_t value) {
    for (std::size_t i = from; i < to; ++i)
        if (image.at(i) != value)
            return ::testing::AssertionFailure() << std::hex << "image[0x" << i << "] = 0x"
                                                 << int(image[i]) << ", expected 0x" << int(value);
    return ::testing::AssertionSuccess();
}

// Files of each layout, with the words that classify them.
Bytes oneBankFile(std::size_t length) {
    return makeFile(length);
}
// The words 0xFE27 and 0x200C at the head make a two-bank WDS layout.
Bytes wdsTwoBankFile(std::size_t length) {
    Bytes file = makeFile(length);
    putWord(file, 0, 0xFE27);
    putWord(file, 2, 0x200C);
    return file;
}
Bytes twoBankFile(std::size_t length) { // two banks by the words at 0xE000, not WDS
    Bytes file = makeFile(length);
    putWord(file, 0xE000, 0xFE27);
    putWord(file, 0xE002, 0x200C);
    return file;
}
// The words 0xFAFF and 0xFE27 at the head make four banks. In these tests, lengths 0x36000 and
// 0x1C000 are WDS, while 0x38000 and 0x14000 are not.
Bytes fourBankFile(std::size_t length) { // WDS when the length is a WDS length
    Bytes file = makeFile(length);
    putWord(file, 0, 0xFAFF);
    putWord(file, 2, 0xFE27);
    return file;
}

// One bank of 0xE000 bytes starts the 64 KB image, and the rest is 0xFF. A 64 KB file comes back
// as it is. A longer file whose marker at 2 makes it one bank keeps only its first 64 KB. mtsImage
// gives nothing for one bank.
TEST(StrategyBurner, MtvOneBank) {
    const Bytes file = oneBankFile(0xE000);
    ASSERT_EQ(CountBanks(file), 1);
    const std::optional<Bytes> image = mtvImage(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 0x10000u);
    EXPECT_TRUE(placed(*image, 0, file, 0, 0xE000));
    EXPECT_TRUE(filled(*image, 0xE000, 0x10000, 0xFF));

    const Bytes full = oneBankFile(0x10000);
    EXPECT_EQ(*mtvImage(full), full);

    // One bank by its second word, longer than 64 KB: the first 64 KB.
    Bytes longer = makeFile(0x14000);
    putWord(longer, 2, 0x4521);
    ASSERT_EQ(CountBanks(longer), 1);
    const std::optional<Bytes> cut = mtvImage(longer);
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->size(), 0x10000u);
    EXPECT_TRUE(placed(*cut, 0, longer, 0, 0x10000));

    EXPECT_FALSE(mtsImage(file));
}

// The banks go in reverse order: file bytes 0xE000 onward fill region 0, and the first 0xE000 fill
// region 0x10000. At 0x16000 bytes the second bank has only 0x8000 bytes, so region 0 ends with
// file[0x15FFF] at 0x7FFF and holds 0xFF from 0x8000.
TEST(StrategyBurner, MtvTwoBanksWds) {
    const Bytes file = wdsTwoBankFile(0x1C000);
    ASSERT_EQ(CountBanks(file), 2);
    ASSERT_TRUE(is_wds(file));
    const std::optional<Bytes> image = mtvImage(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 0x20000u);
    EXPECT_TRUE(placed(*image, 0x00000, file, 0xE000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x0E000, 0x10000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x10000, file, 0x0000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x1E000, 0x20000, 0xFF));

    // 0x16000 bytes: the second half is short.
    const Bytes shortFile = wdsTwoBankFile(0x16000);
    const std::optional<Bytes> shortImage = mtvImage(shortFile);
    ASSERT_TRUE(shortImage);
    EXPECT_TRUE(placed(*shortImage, 0x00000, shortFile, 0xE000, 0xE000));
    EXPECT_EQ((*shortImage)[0x7FFF], shortFile[0x15FFF]);
    EXPECT_TRUE(filled(*shortImage, 0x08000, 0x10000, 0xFF));

    EXPECT_FALSE(mtsImage(file));
}

// Without WDS the image is 256 KB. The first and last 64 KB are 0x7F, and the reversed banks fill
// the middle two regions. At 0x14000 bytes, the bank at 0xE000 has only 0x6000 bytes, so its
// region is 0xFF from 0x16000.
TEST(StrategyBurner, MtvTwoBanksNotWds) {
    const Bytes file = twoBankFile(0x1C000);
    ASSERT_EQ(CountBanks(file), 2);
    ASSERT_FALSE(is_wds(file));
    const std::optional<Bytes> image = mtvImage(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 0x40000u);
    EXPECT_TRUE(filled(*image, 0x00000, 0x10000, 0x7F));
    EXPECT_TRUE(placed(*image, 0x10000, file, 0xE000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x1E000, 0x20000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x20000, file, 0x0000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x2E000, 0x30000, 0xFF));
    EXPECT_TRUE(filled(*image, 0x30000, 0x40000, 0x7F));

    // Short: the second bank ends at 0x14000; the rest of its region is erased memory.
    const Bytes shortFile = twoBankFile(0x14000);
    ASSERT_EQ(CountBanks(shortFile), 2);
    const std::optional<Bytes> shortImage = mtvImage(shortFile);
    ASSERT_TRUE(shortImage);
    EXPECT_TRUE(placed(*shortImage, 0x10000, shortFile, 0xE000, 0x6000));
    EXPECT_TRUE(filled(*shortImage, 0x16000, 0x20000, 0xFF));
    EXPECT_TRUE(placed(*shortImage, 0x20000, shortFile, 0x0000, 0xE000));
    EXPECT_TRUE(filled(*shortImage, 0x00000, 0x10000, 0x7F));
    EXPECT_TRUE(filled(*shortImage, 0x30000, 0x40000, 0x7F));

    EXPECT_FALSE(mtsImage(file));
}

// Regions 0 to 3 take file offsets 0x1A000, 0x0E000, 0x28000 and 0. The bank at 0x0E000 is 0xC000
// bytes long, ending where the next one begins. In the 0x1C000 file, region 0 gets only 0x2000
// bytes, and region 2 starts past the end, so it is all 0xFF.
TEST(StrategyBurner, MtvFourBanksWds) {
    const Bytes file = fourBankFile(0x36000);
    ASSERT_EQ(CountBanks(file), 4);
    ASSERT_TRUE(is_wds(file));
    const std::optional<Bytes> image = mtvImage(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 0x40000u);
    EXPECT_TRUE(placed(*image, 0x00000, file, 0x1A000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x0E000, 0x10000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x10000, file, 0x0E000, 0xC000));
    EXPECT_TRUE(filled(*image, 0x1C000, 0x20000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x20000, file, 0x28000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x2E000, 0x30000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x30000, file, 0x00000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x3E000, 0x40000, 0xFF));

    // A short WDS file with the four-bank head.
    const Bytes shortFile = fourBankFile(0x1C000);
    ASSERT_EQ(CountBanks(shortFile), 4);
    ASSERT_TRUE(is_wds(shortFile));
    const std::optional<Bytes> shortImage = mtvImage(shortFile);
    ASSERT_TRUE(shortImage);
    EXPECT_TRUE(placed(*shortImage, 0x00000, shortFile, 0x1A000, 0x2000));
    EXPECT_TRUE(filled(*shortImage, 0x02000, 0x10000, 0xFF));
    EXPECT_TRUE(placed(*shortImage, 0x10000, shortFile, 0x0E000, 0xC000));
    EXPECT_TRUE(filled(*shortImage, 0x1C000, 0x30000, 0xFF));
    EXPECT_TRUE(placed(*shortImage, 0x30000, shortFile, 0x00000, 0xE000));
}

// Regions 0 to 3 take file offsets 0x2A000, 0x0E000, 0 and 0x1C000, each 0xE000 bytes long. In the
// 0x14000 file, regions 0 and 3 start past the end and are all 0xFF. Region 1 gets 0x6000 bytes,
// and region 2 gets a whole bank.
TEST(StrategyBurner, MtvFourBanksNotWds) {
    const Bytes file = fourBankFile(0x38000);
    ASSERT_EQ(CountBanks(file), 4);
    ASSERT_FALSE(is_wds(file));
    const std::optional<Bytes> image = mtvImage(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 0x40000u);
    EXPECT_TRUE(placed(*image, 0x00000, file, 0x2A000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x0E000, 0x10000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x10000, file, 0x0E000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x1E000, 0x20000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x20000, file, 0x00000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x2E000, 0x30000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x30000, file, 0x1C000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x3E000, 0x40000, 0xFF));

    // Four banks by head in a file too short for the last bank.
    const Bytes shortFile = fourBankFile(0x14000);
    ASSERT_EQ(CountBanks(shortFile), 4);
    ASSERT_FALSE(is_wds(shortFile));
    const std::optional<Bytes> shortImage = mtvImage(shortFile);
    ASSERT_TRUE(shortImage);
    EXPECT_TRUE(filled(*shortImage, 0x00000, 0x10000, 0xFF));
    EXPECT_TRUE(placed(*shortImage, 0x10000, shortFile, 0x0E000, 0x6000));
    EXPECT_TRUE(filled(*shortImage, 0x16000, 0x20000, 0xFF));
    EXPECT_TRUE(placed(*shortImage, 0x20000, shortFile, 0x00000, 0xE000));
    EXPECT_TRUE(filled(*shortImage, 0x2E000, 0x40000, 0xFF));
}

// A plain 0x20000-byte file counts as 0 banks and a 0xE0000-byte file as 10. Neither layout gives
// an image of either kind.
TEST(StrategyBurner, NoImagesForLayouts0And10) {
    const Bytes unknown = makeFile(0x20000);
    ASSERT_EQ(CountBanks(unknown), 0);
    EXPECT_FALSE(mtvImage(unknown));
    EXPECT_FALSE(mtsImage(unknown));
    const Bytes ten = makeFile(0xE0000);
    ASSERT_EQ(CountBanks(ten), 10);
    EXPECT_FALSE(mtvImage(ten));
    EXPECT_FALSE(mtsImage(ten));
}

// Each bank sits 0x2000 bytes into its region, after 0xFF. Compared with mtvImage, the first and
// last regions trade banks: here region 0 holds file offset 0 and region 3 holds 0x1A000. In the
// 0x16000 file, the bank at 0x0E000 has only 0x8000 bytes, and everything from 0x1A000 on is 0xFF.
TEST(StrategyBurner, MtsFourBanksWds) {
    const Bytes file = fourBankFile(0x36000);
    const std::optional<Bytes> image = mtsImage(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 0x40000u);
    EXPECT_TRUE(filled(*image, 0x00000, 0x02000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x02000, file, 0x00000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x10000, 0x12000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x12000, file, 0x0E000, 0xC000));
    EXPECT_TRUE(filled(*image, 0x1E000, 0x22000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x22000, file, 0x28000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x30000, 0x32000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x32000, file, 0x1A000, 0xE000));

    const Bytes shortFile = fourBankFile(0x16000);
    ASSERT_EQ(CountBanks(shortFile), 4);
    const std::optional<Bytes> shortImage = mtsImage(shortFile);
    ASSERT_TRUE(shortImage);
    EXPECT_TRUE(placed(*shortImage, 0x02000, shortFile, 0x00000, 0xE000));
    EXPECT_TRUE(placed(*shortImage, 0x12000, shortFile, 0x0E000, 0x8000));
    EXPECT_TRUE(filled(*shortImage, 0x1A000, 0x40000, 0xFF));
}

// This is again the mtv order with the first and last regions traded, each bank shifted 0x2000
// into its region. In the 0x14000 file, both end regions start past the file and are 0xFF.
TEST(StrategyBurner, MtsFourBanksNotWds) {
    const Bytes file = fourBankFile(0x38000);
    const std::optional<Bytes> image = mtsImage(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 0x40000u);
    EXPECT_TRUE(filled(*image, 0x00000, 0x02000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x02000, file, 0x1C000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x10000, 0x12000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x12000, file, 0x0E000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x20000, 0x22000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x22000, file, 0x00000, 0xE000));
    EXPECT_TRUE(filled(*image, 0x30000, 0x32000, 0xFF));
    EXPECT_TRUE(placed(*image, 0x32000, file, 0x2A000, 0xE000));

    const Bytes shortFile = fourBankFile(0x14000);
    const std::optional<Bytes> shortImage = mtsImage(shortFile);
    ASSERT_TRUE(shortImage);
    EXPECT_TRUE(filled(*shortImage, 0x00000, 0x12000, 0xFF));
    EXPECT_TRUE(placed(*shortImage, 0x12000, shortFile, 0x0E000, 0x6000));
    EXPECT_TRUE(filled(*shortImage, 0x18000, 0x22000, 0xFF));
    EXPECT_TRUE(placed(*shortImage, 0x22000, shortFile, 0x00000, 0xE000));
    EXPECT_TRUE(filled(*shortImage, 0x30000, 0x40000, 0xFF));
}

// Files of 0 to 0x40 bytes, even with 0xFE27 at offset 2, give the file padded with 0xFF to 64 KB
// and no mts image.
TEST(StrategyBurner, ShortFilesAreSafe) {
    for (std::size_t length = 0; length <= 0x40; ++length) {
        Bytes file(length, 0xFF);
        if (length >= 4)
            putWord(file, 2, 0xFE27);
        const std::optional<Bytes> image = mtvImage(file); // one bank: at most 64 KB
        ASSERT_TRUE(image) << length;
        ASSERT_EQ(image->size(), 0x10000u);
        EXPECT_TRUE(placed(*image, 0, file, 0, 0x10000)) << length;
        EXPECT_FALSE(mtsImage(file)) << length;
    }
}

// The image goes into the tunes folder, not the bin's own folder. Its name drops only the last
// extension ("my.car.bin" becomes "my.car") and adds the suffix and ".bin".
TEST(StrategyBurner, ImagePath) {
    EXPECT_EQ(burnerImagePath("/x/bins/MYCAR.BIN", "/p/tunes", kMtvSuffix),
              fs::path("/p/tunes/MYCAR_mtv.bin"));
    EXPECT_EQ(burnerImagePath("/x/bins/my.car.bin", "/p/tunes", kMtsSuffix),
              fs::path("/p/tunes/my.car_mts.bin"));
    EXPECT_EQ(burnerImagePath("noext", "/p/tunes", kMtvSuffix), fs::path("/p/tunes/noext_mtv.bin"));
}

TEST(StrategyBurner, SingleBankBinWritesOnlyTheMtvImage) {
    TempDir dir;
    const fs::path tunes = dir.path() / "tunes";
    fs::create_directories(tunes);
    const fs::path bin = dir.path() / "x.bin";
    const Bytes file = oneBankFile(0xE000);
    ASSERT_TRUE(writeFileAtomic(bin, file).ok());

    // The result is a Result wrapping an optional path. An empty optional inside an ok result
    // means no image applied.
    const auto mtv = save_to_mtv(bin, tunes);
    ASSERT_TRUE(mtv.ok()) << mtv.message();
    ASSERT_TRUE(mtv->has_value());
    EXPECT_EQ(**mtv, tunes / "x_mtv.bin");
    const Result<Bytes> written = readFileBytes(tunes / "x_mtv.bin");
    ASSERT_TRUE(written.ok());
    ASSERT_EQ(written->size(), 0x10000u);
    EXPECT_TRUE(placed(*written, 0, file, 0, 0xE000));
    EXPECT_TRUE(filled(*written, 0xE000, 0x10000, 0xFF));

    // A one-bank bin has no mts layout, so the call succeeds but returns no path and leaves no
    // file.
    const auto mts = save_to_mts(bin, tunes);
    ASSERT_TRUE(mts.ok());
    EXPECT_FALSE(mts->has_value());
    EXPECT_FALSE(fs::exists(tunes / "x_mts.bin"));
}

TEST(StrategyBurner, FourBankBinWritesBothImages) {
    TempDir dir;
    const fs::path bin = dir.path() / "four.BIN";
    const Bytes file = fourBankFile(0x38000);
    ASSERT_TRUE(writeFileAtomic(bin, file).ok());
    const auto mtv = save_to_mtv(bin, dir.path());
    const auto mts = save_to_mts(bin, dir.path());
    ASSERT_TRUE(mtv.ok() && mtv->has_value());
    ASSERT_TRUE(mts.ok() && mts->has_value());
    // The files on disk match the images built in memory, and are named from the stem "four" of
    // "four.BIN".
    EXPECT_EQ(*readFileBytes(dir.path() / "four_mtv.bin"), *mtvImage(file));
    EXPECT_EQ(*readFileBytes(dir.path() / "four_mts.bin"), *mtsImage(file));
}

TEST(StrategyBurner, MissingBinWritesNothing) {
    TempDir dir;
    // A missing bin is not an error: both calls succeed with no path and write nothing into the
    // folder.
    const auto mtv = save_to_mtv(dir.path() / "missing.bin", dir.path());
    ASSERT_TRUE(mtv.ok());
    EXPECT_FALSE(mtv->has_value());
    const auto mts = save_to_mts(dir.path() / "missing.bin", dir.path());
    ASSERT_TRUE(mts.ok());
    EXPECT_FALSE(mts->has_value());
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(StrategyBurner, MissingTunesFolderIsAnError) {
    TempDir dir;
    const fs::path bin = dir.path() / "x.bin";
    ASSERT_TRUE(writeFileAtomic(bin, fourBankFile(0x38000)).ok());
    // A tunes folder that does not exist makes both calls fail, and neither call creates it.
    EXPECT_FALSE(save_to_mtv(bin, dir.path() / "tunes").ok());
    EXPECT_FALSE(save_to_mts(bin, dir.path() / "tunes").ok());
    EXPECT_FALSE(fs::exists(dir.path() / "tunes"));
}

// ---------------------------------------------------------------------------------------
// Exchange Format

TEST(StrategyExchange, SwapsEveryPair) {
    // A trailing odd byte stays where it is. Empty and one-byte inputs come back unchanged.
    EXPECT_EQ(exchangeBytes(Bytes{0x01, 0x02, 0x03, 0x04}), (Bytes{0x02, 0x01, 0x04, 0x03}));
    EXPECT_EQ(exchangeBytes(Bytes{0x01, 0x02, 0x03}), (Bytes{0x02, 0x01, 0x03}));
    EXPECT_EQ(exchangeBytes(Bytes{0x01}), (Bytes{0x01}));
    EXPECT_EQ(exchangeBytes(Bytes{}), Bytes{});
}

TEST(StrategyExchange, WritesTheSwapFile) {
    TempDir dir;
    const fs::path file = dir.path() / "x.bin";
    ASSERT_TRUE(writeFileAtomic(file, Bytes{0x01, 0x02, 0x03, 0x04, 0x05}).ok());
    // The swapped copy is written next to the input, as the full file name plus "_swap", and the
    // input is left as it was.
    const Result<fs::path> swapped = exchangeFormat(file);
    ASSERT_TRUE(swapped.ok()) << swapped.message();
    EXPECT_EQ(*swapped, dir.path() / "x.bin_swap");
    EXPECT_EQ(*readFileBytes(*swapped), (Bytes{0x02, 0x01, 0x04, 0x03, 0x05}));
    EXPECT_EQ(*readFileBytes(file), (Bytes{0x01, 0x02, 0x03, 0x04, 0x05}));

    // Running it again replaces the swap file.
    ASSERT_TRUE(writeFileAtomic(file, Bytes{0xAA, 0xBB}).ok());
    // A second run over new contents overwrites the earlier swap file.
    ASSERT_TRUE(exchangeFormat(file).ok());
    EXPECT_EQ(*readFileBytes(*swapped), (Bytes{0xBB, 0xAA}));
}

TEST(StrategyExchange, MissingFileIsAnError) {
    TempDir dir;
    // A missing input is an error and leaves no swap file behind.
    EXPECT_FALSE(exchangeFormat(dir.path() / "missing.bin").ok());
    EXPECT_FALSE(fs::exists(dir.path() / "missing.bin_swap"));
}

} // namespace
} // namespace calvane
