// The finders that look for calibration values and the code that loads them: idle speeds,
// WOT shift points, the A/D channel list, gear ratios, register loads and the limiters.

#include "EditFixture.h"
#include "analysis/FindDlog.h"
#include "analysis/FindGear.h"
#include "analysis/FindIdle.h"
#include "analysis/FindLimiters.h"
#include "analysis/FindRegLoads.h"
#include "analysis/FindWot.h"
#include "support/RealImages.h"
#include "support/SyntheticBin.h"
#include "util/Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace calvane {
namespace {

namespace fs = std::filesystem;
using analysis::Report;
using test::makeDef;
using test::putWord;
using Bytes = std::vector<std::uint8_t>;

// Copies the bytes into the image starting at offset at. The image must already be long enough,
// because std::copy writes through the iterator and never grows the vector.
void plant(Bytes& image, std::size_t at, const std::vector<std::uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

// Writes each word through putWord at a stride of 2 bytes, so words[k] lands at at + 2k. Every
// multi-byte value in these tests is planted this way, so its byte order is whatever putWord uses.
void plantWords(Bytes& image, std::size_t at, const std::vector<std::uint16_t>& words) {
    for (std::size_t k = 0; k < words.size(); ++k)
        putWord(image, at + 2 * k, words[k]);
}

// ---- Find Idle -----------------------------------------------------------------------------

TEST(FindIdle, IsIdleTxtWithThePathAndTitleAndNoViewer) {
    // A 256-byte zero image holds no speeds, so the report is only the path, a blank line, the
    // title and a blank line.
    const Report report = analysis::FindIdle(Bytes(0x100, 0x00), "/cars/a9l.bin");
    EXPECT_EQ(report.file, fs::path("idle.txt"));
    EXPECT_FALSE(report.openViewer);
    EXPECT_EQ(report.text, "/cars/a9l.bin\n\nPossible Idle Locations\n\n");
}

// One row of the idle table: five words planted at 0x200 and the single line FindIdle is expected
// to print for them.
struct IdleCase {
    const char* what;
    std::vector<std::uint16_t> words; // a, b, separator, c, d at 0x200
    const char* line;                 // "" when nothing is listed
};

class FindIdleWords : public ::testing::TestWithParam<IdleCase> {};

TEST_P(FindIdleWords, ListsFourSpeedsStrictlyBetween500And1000AroundASeparator) {
    const IdleCase& c = GetParam();
    Bytes image(0x400, 0x00);
    // The speed words sit at 0x200 and 0x202, the separator at 0x204, and the last two speeds at
    // 0x206 and 0x208. The listed address, 00200, is the first speed word.
    plantWords(image, 0x200, c.words);
    const std::string title = "a9l.bin\n\nPossible Idle Locations\n\n";
    // Every case shares the fixed header, and its own line, empty or not, is appended to it.
    EXPECT_EQ(analysis::FindIdle(image, "a9l.bin").text, title + c.line);
}

// The expected values read each word as rpm × 32: 0x3EA0 is 16032, printed 501, and 0x7CE0 is
// 31968, printed 999. Exactly 500 (0x3E80) and 1000 (0x7D00) are rejected, and so is 0x5DC1, which
// is not a multiple of 32. Separators 0x0133, 0x019A and 0x0000 are accepted here; 0x0134 is not.
INSTANTIATE_TEST_SUITE_P(
    Words, FindIdleWords,
    ::testing::Values(IdleCase{"Rpm501",
                               {0x3EA0, 0x3EA0, 0x0133, 0x3EA0, 0x3EA0},
                               "00200 i1=501.000000 i2=501.000000 i3=501.000000 i4=501.000000\n"},
                      IdleCase{"Rpm500IsOutside", {0x3E80, 0x3E80, 0x0133, 0x3E80, 0x3E80}, ""},
                      IdleCase{"Rpm1000IsOutside", {0x3EA0, 0x7D00, 0x0133, 0x3EA0, 0x3EA0}, ""},
                      IdleCase{"MixedSpeedsAfter019A",
                               {0x3EA0, 0x7CE0, 0x019A, 0x5DC0, 0x4B00},
                               "00200 i1=501.000000 i2=999.000000 i3=750.000000 i4=600.000000\n"},
                      IdleCase{"SeparatorZero",
                               {0x5DC0, 0x5DC0, 0x0000, 0x5DC0, 0x5DC0},
                               "00200 i1=750.000000 i2=750.000000 i3=750.000000 i4=750.000000\n"},
                      IdleCase{"NotAMultipleOf32", {0x5DC0, 0x5DC1, 0x0133, 0x5DC0, 0x5DC0}, ""},
                      IdleCase{"OtherSeparator", {0x5DC0, 0x5DC0, 0x0134, 0x5DC0, 0x5DC0}, ""}),
    [](const auto& param) { return std::string(param.param.what); });

// Groups at both edges are found: one at offset 0, and one at 0x36 whose last speed word fills
// 0x3E..0x3F.
TEST(FindIdle, SpeedsAtTheVeryStartAndEndOfTheImageAreFoundAndNothingOutsideIsRead) {
    Bytes image(0x40, 0x00);
    plantWords(image, 0x00, {0x5DC0, 0x5DC0, 0x0133, 0x5DC0, 0x5DC0});
    plantWords(image, 0x36, {0x4B00, 0x4B00, 0x0133, 0x4B00, 0x4B00}); // ends at 0x40
    EXPECT_EQ(analysis::FindIdle(image, "x.bin").text,
              "x.bin\n\nPossible Idle Locations\n\n"
              "00000 i1=750.000000 i2=750.000000 i3=750.000000 i4=750.000000\n"
              "00036 i1=600.000000 i2=600.000000 i3=600.000000 i4=600.000000\n");
    // A separator 2 bytes in would need speeds before the image, one 4 bytes from the end
    // speeds after it.
    Bytes cut(0x10, 0x00);
    // The separator sits at offset 0 with two speeds after it at 2 and 4, but there is no room
    // before it for the two speeds a group needs.
    plantWords(cut, 0x00, {0x0133, 0x5DC0, 0x5DC0});
    // This separator at 0x0E is the last word of the 16-byte image. It has speeds before it at
    // 0x0A and 0x0C, but none after.
    plantWords(cut, 0x0A, {0x5DC0, 0x5DC0, 0x0133});
    // Neither partial group is listed, so a group is reported only when all five words lie inside
    // the image.
    EXPECT_EQ(analysis::FindIdle(cut, "x.bin").text, "x.bin\n\nPossible Idle Locations\n\n");
}

// ---- Find WOT Shift Points -----------------------------------------------------------------

TEST(FindWot, IsRevsTxtWithoutHeaderOrViewer) {
    // An all-zero image yields an empty text. Unlike FindIdle, this report starts with no path or
    // title line.
    const Report report = analysis::FindWotShiftPoints(Bytes(0x100, 0x00));
    EXPECT_EQ(report.file, fs::path("revs.txt"));
    EXPECT_FALSE(report.openViewer);
    EXPECT_EQ(report.text, "");
}

struct WotCase {
    const char* what;
    std::vector<std::uint16_t> words; // at 0x100
    const char* text;
};

class FindWotRpm : public ::testing::TestWithParam<WotCase> {};

TEST_P(FindWotRpm, ListsThreeShiftSpeedsStrictlyBetween4100And6400InTens) {
    // Three words from 0x100 fill 0x100..0x105. Everything else in the 0x200-byte image is zero.
    Bytes image(0x200, 0x00);
    plantWords(image, 0x100, GetParam().words);
    // An accepted group prints three lines, each with a four-digit hex address and the rpm,
    // followed by one blank line.
    EXPECT_EQ(analysis::FindWotShiftPoints(image).text, GetParam().text);
}

// The words read as rpm × 4: 0x4650 is 18000, printed 4500. 0x4038 is 16440, printed 4110, and
// 0x63D8 is 25560, printed 6390. 0x4654 gives 4501, not a multiple of 10, and 0x6D60 gives 7000;
// one bad word voids the whole group. 0x4010 and 0x6400 give exactly 4100 and 6400, which the
// strict bounds exclude.
INSTANTIATE_TEST_SUITE_P(
    Words, FindWotRpm,
    ::testing::Values(WotCase{"Rpm4500",
                              {0x4650, 0x4650, 0x4650},
                              "0100 4500.000000\n0102 4500.000000\n0104 4500.000000\n\n"},
                      WotCase{"Rpm4501IsNotInTens", {0x4650, 0x4654, 0x4650}, ""},
                      WotCase{"Rpm7000InTheSecondWord", {0x4650, 0x6D60, 0x4650}, ""},
                      WotCase{"Rpm4100And6400AreOutside", {0x4010, 0x6400, 0x4010}, ""},
                      WotCase{"Rpm4110To6390",
                              {0x4038, 0x63D8, 0x5DC0},
                              "0100 4110.000000\n0102 6390.000000\n0104 6000.000000\n\n"},
                      // The search goes on 5 bytes after a group, so a fourth word starts no group.
                      WotCase{"FourWordsGiveOneGroup",
                              {0x5DC0, 0x5DC0, 0x5DC0, 0x5DC0},
                              "0100 6000.000000\n0102 6000.000000\n0104 6000.000000\n\n"}),
    [](const auto& param) { return std::string(param.param.what); });

struct MphCase {
    const char* what;
    std::vector<std::uint8_t> bytes; // at 0x100
    const char* text;
};

class FindWotMph : public ::testing::TestWithParam<MphCase> {};

TEST_P(FindWotMph, ListsFourShiftSpeedsFrom80To127AndAHalfMph) {
    // The bytes start at 0x100 of a zero image, so no word group can form from them and only the
    // byte pass can report.
    Bytes image(0x200, 0x00);
    plant(image, 0x100, GetParam().bytes);
    EXPECT_EQ(analysis::FindWotShiftPoints(image).text, GetParam().text);
}

// Each byte reads as mph × 2: 0xA0 is 160, printed 80, and 0xFF is 255, printed 127.5. The third
// value must be exactly one mph above the second. So 0xB4, 0xB6 (90, 91) pass, while 0xB4, 0xB5
// (90, 90.5) fail. 0x9F is 79.5, just under 80.
INSTANTIATE_TEST_SUITE_P(
    Bytes, FindWotMph,
    ::testing::Values(
        MphCase{"Mph80To127AndAHalf",
                {0xA0, 0xB4, 0xB6, 0xFF},
                "0100 80.000000\n0101 90.000000\n0102 91.000000\n0103 127.500000\n\n"},
        MphCase{"ThirdNotOneAboveSecond", {0xA0, 0xB4, 0xB5, 0xC8}, ""},
        MphCase{"Below80", {0x9F, 0xB4, 0xB6, 0xC8}, ""}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(FindWot, BothPassesStopSixBytesBeforeTheEnd) {
    Bytes words(0x40, 0x00);
    // Here the three words start 6 bytes before the end of a 0x40 image, and they are still found.
    plantWords(words, 0x3A, {0x4650, 0x4650, 0x4650}); // ends at 0x40
    EXPECT_EQ(analysis::FindWotShiftPoints(words).text,
              "003A 4500.000000\n003C 4500.000000\n003E 4500.000000\n\n");
    Bytes bytes(0x40, 0x00);
    plant(bytes, 0x20, {0xA0, 0xB4, 0xB6, 0xC8});
    plant(bytes, 0x3B, {0xA0, 0xB4, 0xB6, 0xC8}); // starts 5 bytes before the end
    // Only the group at 0x20 is listed. Its fourth byte 0xC8 prints as 100. The group at 0x3B
    // starts one byte past 0x3A, the last start the word pass was shown to reach, and the byte
    // pass skips it.
    EXPECT_EQ(analysis::FindWotShiftPoints(bytes).text,
              "0020 80.000000\n0021 90.000000\n0022 91.000000\n0023 100.000000\n\n");
}

// ---- Find EECIV DLog Params AD Channel Raw Input -------------------------------------------

const std::string kDlogHeader = "A/D Raw Channels sequence of read\n/cars/a1c.bin\n\n";

// Runs the A/D channel finder with the path that kDlogHeader names and returns only its text.
std::string dlog(const Bytes& image) {
    return analysis::FindDlogAdChannels(image, "/cars/a1c.bin").text;
}

// Channel bytes at stride 3, each followed by the register its reading is stored in.
std::vector<std::uint8_t> channelList(const std::vector<std::uint8_t>& channels) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        bytes.push_back(channels[k]);
        // The register byte is 0x40 + 2k and the next byte is 0x01. The two bytes after the
        // channel read low byte first, so entry k reports storage word 0x0140 + 2k.
        bytes.push_back(static_cast<std::uint8_t>(0x40 + 2 * k));
        bytes.push_back(0x01);
    }
    return bytes;
}

TEST(FindDlog, IsDlogTxtShownInTheViewerWithItsHeader) {
    // The 0xEE fill holds none of the planted channel numbers, so only the header is written.
    // Unlike the other finders here, this report asks for the viewer.
    const Report report = analysis::FindDlogAdChannels(Bytes(0x80, 0xEE), "/cars/a1c.bin");
    EXPECT_EQ(report.file, fs::path("dlog.txt"));
    EXPECT_TRUE(report.openViewer);
    EXPECT_EQ(report.text, kDlogHeader);
}

TEST(FindDlog, ListsTwelveEntriesFromTheFirstChannelRun) {
    Bytes image(0x400, 0xEE);
    plant(image, 0x180, channelList({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Only the first run is listed, even though a second run with the same channel order begins at
    // 0x300.
    plant(image, 0x300, channelList({0, 1, 2, 3, 4})); // a second run is not reported
    std::string expected = kDlogHeader;
    // Each line shows its own address 0x180 + 3k, the channel k and the storage word. For example,
    // k = 11 gives Addr 01A1, Param 0B and Storage 0156.
    for (unsigned k = 0; k < 12; ++k)
        expected += strprintf("Addr: %04X Param: %02X Param Reg Storage: %04X\n", 0x180 + 3 * k, k,
                              0x0140 + 2 * k);
    EXPECT_EQ(dlog(image), expected);
}

TEST(FindDlog, TheOtherChannelOrderIsFoundAndAnEntryPastTheEndSaysSo) {
    Bytes image(0x100, 0xEE);
    // 0, 2, 3, 6 at 0xE8; the image ends in the sixth entry's storage word.
    plant(image, 0xE8, channelList({0, 2, 3, 6, 7}));
    // The sixth entry at 0xF7 gets channel 0x0E and storage low byte 0x56. Its high byte stays the
    // 0xEE fill, so it prints EE56.
    image[0xE8 + 15] = 0x0E;
    image[0xE8 + 16] = 0x56;
    // Entries continue past the planted channels into the fill until an entry's address reaches
    // 0x100, the image length. That entry is printed as beyond the image and nothing follows it,
    // though twelve entries from 0xE8 would reach 0x109.
    EXPECT_EQ(dlog(image), kDlogHeader + "Addr: 00E8 Param: 00 Param Reg Storage: 0140\n"
                                         "Addr: 00EB Param: 02 Param Reg Storage: 0142\n"
                                         "Addr: 00EE Param: 03 Param Reg Storage: 0144\n"
                                         "Addr: 00F1 Param: 06 Param Reg Storage: 0146\n"
                                         "Addr: 00F4 Param: 07 Param Reg Storage: 0148\n"
                                         "Addr: 00F7 Param: 0E Param Reg Storage: EE56\n"
                                         "Addr: 00FA Param: EE Param Reg Storage: EEEE\n"
                                         "Addr: 00FD Param: EE Param Reg Storage: EEEE\n"
                                         "Addr: 0100 (beyond the image)\n");
}

TEST(FindDlog, ARunCutShortByTheEndOfTheImageIsNoMatch) {
    Bytes image(0x10, 0xEE);
    // Only channels 0 to 3 fit, at 0x04, 0x07, 0x0A and 0x0D, before the 16-byte image ends. The
    // expected text is the bare header.
    plant(image, 0x04, {0x00, 0xEE, 0xEE, 0x01, 0xEE, 0xEE, 0x02, 0xEE, 0xEE, 0x03});
    EXPECT_EQ(dlog(image), kDlogHeader);
}

// ---- Pointer-using finders: images ------------------------------------------------------------

// A one-bank EEC-IV image: the A9L pointer words at 0x22, calibration at CPU − 0x2000.
// CalBase: F4 6FD6, FC 7A7E, FE 7E5A.
Bytes eecivImage() {
    // The image is 0xE000 bytes, one bank. The three CalBase values in the comment are the third,
    // seventh and eighth pointer words minus 0x2000, for example 0x8FD6 − 0x2000 = 0x6FD6.
    Bytes image(0xE000, 0x00);
    plantWords(image, 0x22, {0x8C00, 0x8E5A, 0x8FD6, 0x93A8, 0x9430, 0x97A8, 0x9A7E, 0x9E5A});
    return image;
}

// A two-bank EEC-V image in the slot layout: 08 01 at 0x60, the CBR2 pointer words at 0x62,
// bank 1 at 0xE000. CalBase: F4 06E6, FC 393A, FE 55C8.
Bytes eecvImage() {
    // The image is 0x1C000 bytes, twice 0xE000. CalBase comes from the same word positions, each
    // minus 0x2000; for example, FC's word 0x593A gives 0x393A. The tests below then find data at
    // CalBase + offset + 0xE000.
    Bytes image(0x1C000, 0x00);
    plant(image, 0x60, {0x08, 0x01});
    plantWords(image, 0x62, {0x2060, 0x2444, 0x26E6, 0x3896, 0x44AA, 0x536C, 0x593A, 0x75C8});
    return image;
}

// ---- Find Gear Ratio -------------------------------------------------------------------------

const std::string kGearTitle = "/cars/a9l.bin\n\nGear Ratio Reference/Number Gears Vary\n\n";

std::string gear(const Bytes& image) {
    return analysis::FindGearRatio(image, "/cars/a9l.bin").text;
}

TEST(FindGear, IsGearTxtWithoutViewer) {
    // With no add instruction planted there are no references or ratios, so only the blank lines
    // between sections and the emissions heading remain.
    const Report report = analysis::FindGearRatio(eecivImage(), "/cars/a9l.bin");
    EXPECT_EQ(report.file, fs::path("gear.txt"));
    EXPECT_FALSE(report.openViewer);
    EXPECT_EQ(report.text, kGearTitle + "\n\n\n\nLook for Emissions Ratios\n");
}

TEST(FindGear, ListsTheRatiosEachLoadReachesThenOneSummaryLinePerLoad) {
    Bytes image = eecivImage();
    // The offset 0x0122 added to FC's CalBase 0x7A7E gives 0x7BA0, where the five ratio words are
    // planted.
    plant(image, 0x1ECD, {0x45, 0x22, 0x01, 0xFC, 0x38}); // add REG_38, REG_FC, #0122
    // The expected ratios read each word ÷ 0x4000: 0x4000 is 1.0, and 0xB333 is 45875 ÷ 16384 =
    // 2.799988. A 0x0000 word still counts as a fifth gear.
    plantWords(image, 0x7BA0, {0xB333, 0x63D7, 0x4000, 0x2CCD, 0x0000});
    // A table so near the end of the image that only its first ratio is in it.
    plant(image, 0x2000, {0x45, 0x80, 0x65, 0xFC, 0x38});
    plantWords(image, 0xDFFE, {0x8000});
    plant(image, 0x2100, {0x45, 0x22, 0x01, 0xFA, 0x38}); // another register: no reference
    // All references come first. Then each table gets one block followed by a blank line. Last
    // comes one summary line per load giving its first ratio, load address, offset and table
    // address, each as five hex digits.
    EXPECT_EQ(gear(image), kGearTitle + "Ref: 1ECD\n"
                                        "Ref: 2000\n"
                                        "Code Addr: 7BA0\n"
                                        "Gear Ratio: 1 = 2.799988 data: B333 addr: 7BA0\n"
                                        "Gear Ratio: 2 = 1.559998 data: 63D7 addr: 7BA2\n"
                                        "Gear Ratio: 3 = 1.000000 data: 4000 addr: 7BA4\n"
                                        "Gear Ratio: 4 = 0.700012 data: 2CCD addr: 7BA6\n"
                                        "Gear Ratio: 5 = 0.000000 data: 0000 addr: 7BA8\n"
                                        "\n"
                                        "Code Addr: DFFE\n"
                                        "Gear Ratio: 1 = 2.000000 data: 8000 addr: DFFE\n"
                                        "Gear Ratio: 2 = (beyond the image) addr: E000\n"
                                        "Gear Ratio: 3 = (beyond the image) addr: E002\n"
                                        "Gear Ratio: 4 = (beyond the image) addr: E004\n"
                                        "Gear Ratio: 5 = (beyond the image) addr: E006\n"
                                        "\n"
                                        "\n\n"
                                        "Gear Ratio: 1 = 2.799988 load_addr: 01ECD "
                                        "offset: 00122 addr: 07BA0\n"
                                        "Gear Ratio: 2 = 2.000000 load_addr: 02000 "
                                        "offset: 06580 addr: 0DFFE\n"
                                        "\n\nLook for Emissions Ratios\n");
}

TEST(FindGear, AnEecvImageReachesItsRatiosInTheBankOneSlot) {
    Bytes image = eecvImage();
    // The add at 0x17C76 lies in the bank-one slot and uses offset 0xE8 from FC's CalBase 0x393A.
    plant(image, 0x17C76, {0x45, 0xE8, 0x00, 0xFC, 0x38});
    plantWords(image, 0x11A22, {0xB5B2, 0x638E, 0x4000, 0x2CAC, 0x2850}); // 0xE8 + 393A + E000
    const std::string text = gear(image);
    // Substring checks pin only the reference, its first ratio and its summary line; the
    // zero-filled rest of the image may add other text.
    EXPECT_NE(text.find("Ref: 17C76\nCode Addr: 11A22\n"
                        "Gear Ratio: 1 = 2.838989 data: B5B2 addr: 11A22\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n\n\nGear Ratio: 1 = 2.838989 load_addr: 17C76 offset: 000E8 "
                        "addr: 11A22\n\n\nLook for Emissions Ratios\n"),
              std::string::npos);
}

TEST(FindGear, EmissionsRatiosAreRisingPairsFrom2_7To3_74InTheCalibrationBank) {
    Bytes image = eecvImage();
    plantWords(image, 0x9000, {0x0B00, 0x0C00});  // bank 8's slot: not calibration
    plantWords(image, 0x12000, {0x0B00, 0x0C00}); // 2.75, 3.0
    plantWords(image, 0x12100, {0x0C00, 0x0B00}); // falling
    plantWords(image, 0x12200, {0x0ACC, 0x0C00}); // 2.699 is below 2.7
    plantWords(image, 0x12300, {0x0ACD, 0x0EF5}); // 2.7002 and 3.7393
    plantWords(image, 0x12400, {0x0C00, 0x0EF6}); // 3.7402 is above 3.74
    // Only the text after the heading is compared, and only the pairs at 0x12000 and 0x12300
    // qualify. A pair must rise, and its words, read ÷ 1024, must lie from 2.7 to 3.74; for
    // example, 0x0B00 = 2816 ÷ 1024 = 2.75. Diff is Max − Min, so 3.739258 − 2.700195 = 1.039062.
    const std::string emissions = "Look for Emissions Ratios\n";
    const std::string text = gear(image);
    EXPECT_EQ(text.substr(text.find(emissions) + emissions.size()),
              "Emissions Ratio: 12000  Min: 2.750000  Max: 3.000000 Diff: 0.250000\n"
              "Emissions Ratio: 12300  Min: 2.700195  Max: 3.739258 Diff: 1.039062\n");
    // In a one-bank image the calibration is the image itself.
    Bytes eeciv = eecivImage();
    // At 0x9000 the one-bank image holds the same pair that was ignored in the EEC-V image, and
    // here it is reported.
    plantWords(eeciv, 0x9000, {0x0B00, 0x0C00});
    EXPECT_NE(gear(eeciv).find(emissions +
                               "Emissions Ratio: 09000  Min: 2.750000  Max: 3.000000 Diff: "
                               "0.250000\n"),
              std::string::npos);
}

TEST(FindGear, AnImageWithoutPointerTableListsNoReferences) {
    // A zero image of EEC-V length has no pointer words, so even a valid add at 0x1ECD gives only
    // the notice ahead of the empty sections.
    Bytes image(0x1C000, 0x00);
    plant(image, 0x1ECD, {0x45, 0x22, 0x01, 0xFC, 0x38});
    EXPECT_EQ(gear(image), kGearTitle +
                               "No calibration pointer table in the image: nothing is listed.\n"
                               "\n\n\n\nLook for Emissions Ratios\n");
}

// ---- Find REG_F4 Loads / Find REG_FE Loads --------------------------------------------------

TEST(FindRegLoads, ListsTheLoadsInFoundOrderThenByOffsetWithTheWordThere) {
    Bytes image = eecivImage();
    plant(image, 0x0800, {0xA3, 0xF4, 0x10, 0x30}); // ld REG_30, 10[REG_F4]
    plant(image, 0x1000, {0xA1, 0xF4, 0x04, 0x32}); // read the same way as the indexed load
    plant(image, 0x1100, {0xA3, 0xF5, 0x04, 0x32}); // odd register: not this one
    plant(image, 0x1200, {0xB3, 0xF4, 0x04, 0x32}); // ldb: not a word load
    plantWords(image, 0x6FE6, {0x0C00});            // 6FD6 + 10
    plantWords(image, 0x6FDA, {0x0200});            // 6FD6 + 4
    // Two rows share 0x6FE6, and the listing names it fuel_lambda, the later of the two rows.
    // accel_enrich_mult names 0x6FDA.
    const DefFile def = makeDef({{.name = "fuel_lambda_old", .addr = "6FE6"},
                                 {.name = "accel_enrich_mult", .addr = "6FDA"},
                                 {.name = "fuel_lambda", .addr = "6FE6"}});
    const Report report =
        analysis::FindRegLoads(analysis::LoadRegister::F4, image, "/cars/a9l.bin", def);
    EXPECT_EQ(report.file, fs::path("reg_f4.txt"));
    EXPECT_FALSE(report.openViewer);
    // The first list is in code address order. The second is sorted by offset and adds each word ÷
    // 1024: 0x0C00 = 3072 gives 3.0, and 0x0200 gives 0.5. The loads at 0x1100 and 0x1200 appear
    // in neither list.
    EXPECT_EQ(report.text, "/cars/a9l.bin\n\nReg F4 References\n\n"
                           "a9l.bin\n"
                           "1 code: 00800  offset: 00010  addr: 06FE6 fuel_lambda\n"
                           "2 code: 01000  offset: 00004  addr: 06FDA accel_enrich_mult\n"
                           "\n\na9l.bin\n"
                           "1 code: 01000  offset: 00004  addr: 06FDA accel_enrich_mult 0.500000\n"
                           "2 code: 00800  offset: 00010  addr: 06FE6 fuel_lambda 3.000000\n");
}

TEST(FindRegLoads, EecvAddressesLieInTheBankOneSlotAndThoseAtTheEndSaySo) {
    Bytes image = eecvImage();
    plantWords(image, 0x62 + 14, {0xFFF0});         // REG_FE: CalBase DFF0, data at 1BFF0
    plant(image, 0x0100, {0xA3, 0xFE, 0x0F, 0x34}); // 1BFFF: the last byte, no whole word
    plant(image, 0x0200, {0xA3, 0xFE, 0x20, 0x34}); // 1C010: past the end
    plant(image, 0x0300, {0xA3, 0xFE, 0x02, 0x34}); // 1BFF2
    plant(image, 0x1BFFA, {0xA3, 0xFE, 0x01});      // 6 bytes before the end: still scanned
    plantWords(image, 0x1BFF2, {0x0400});
    const DefFile def = makeDef({{.name = "last_byte", .addr = "1BFFF"}});
    const std::string text =
        analysis::FindRegLoads(analysis::LoadRegister::FE, image, "/cars/cbr2.bin", def).text;
    EXPECT_EQ(text, "/cars/cbr2.bin\n\nReg FE References\n\n"
                    "cbr2.bin\n"
                    "1 code: 00100  offset: 0000F  addr: 1BFFF last_byte\n"
                    "2 code: 00200  offset: 00020  addr: 1C010 (beyond the image)\n"
                    "3 code: 00300  offset: 00002  addr: 1BFF2 \n"
                    "4 code: 1BFFA  offset: 00001  addr: 1BFF1 \n"
                    "\n\ncbr2.bin\n"
                    "1 code: 1BFFA  offset: 00001  addr: 1BFF1  0.000000\n"
                    "2 code: 00300  offset: 00002  addr: 1BFF2  1.000000\n"
                    "3 code: 00100  offset: 0000F  addr: 1BFFF last_byte (beyond the image)\n"
                    "4 code: 00200  offset: 00020  addr: 1C010 (beyond the image) "
                    "(beyond the image)\n");
}

TEST(FindRegLoads, AnImageWithoutPointerTableListsNothing) {
    // Without a pointer table no offset becomes an address, so the load at 0x10 is not listed and
    // only the notice follows the header.
    Bytes image(0x100, 0x00);
    plant(image, 0x10, {0xA3, 0xF4, 0x10, 0x30});
    EXPECT_EQ(analysis::FindRegLoads(analysis::LoadRegister::F4, image, "x.bin", DefFile()).text,
              "x.bin\n\nReg F4 References\n\n"
              "No calibration pointer table in the image: nothing is listed.\n");
}

// ---- Find Torque and Speed Limiters ----------------------------------------------------------

// The limiter code: load-immediates at p and p+104 with the jumps and shift between them.
void plantLimiterCode(Bytes& image, std::size_t p, std::uint16_t speedTable) {
    // The first load-immediate carries speedTable low byte first. The bytes at p + 22, p + 35 and
    // p + 54 and the load at p + 104 complete the pattern the finder matches.
    plant(image, p,
          {0xA1, static_cast<std::uint8_t>(speedTable & 0xFF),
           static_cast<std::uint8_t>(speedTable >> 8), 0x3C});
    image[p + 22] = 0xD1;
    image[p + 35] = 0x18;
    image[p + 54] = 0xD1;
    plant(image, p + 104, {0xA1, 0x00, 0x00, 0x3E});
}

std::string limiters(const Bytes& image) {
    // Each call also checks that the report goes to spdtrq.txt without the viewer, so every
    // limiter test checks that as well.
    const Report report = analysis::FindTorqueAndSpeedLimiters(image);
    EXPECT_EQ(report.file, fs::path("spdtrq.txt"));
    EXPECT_FALSE(report.openViewer);
    return report.text;
}

TEST(FindLimiters, TheRpmTableIsTheEarliestLoadIn255BytesUpToTheSpeedTable) {
    Bytes image = eecivImage();
    plant(image, 0x4000 - 255, {0xA1, 0x00, 0xB0, 0x3E}); // one byte too far back
    // The window is p − 254 through p, and the earliest load in it wins. Here that is 0xA612 at p
    // − 254, chosen over the nearer 0xA634 at p − 100, and it prints as 0xA612 − 0x2000 = 0x8612.
    plant(image, 0x4000 - 254, {0xA1, 0x12, 0xA6, 0x3E});
    plant(image, 0x4000 - 100, {0xA1, 0x34, 0xA6, 0x3E});
    // Speed table 0xA5F0 prints as 0x85F0, the one-bank mapping of minus 0x2000.
    plantLimiterCode(image, 0x4000, 0xA5F0);
    plantLimiterCode(image, 0x5000, 0xA700); // a second match is not looked at
    EXPECT_EQ(limiters(image), "Speed Vs Torque: 85F0\nRPM Vs Torque  : 8612\n");
    // In an EEC-V image the tables lie in the bank-one slot.
    Bytes eecv = eecvImage();
    // No load ending in 0x3E precedes this code, so the RPM line repeats the speed table: 0x3A10 −
    // 0x2000 + 0xE000 = 0xFA10.
    plantLimiterCode(eecv, 0x4000, 0x3A10);
    EXPECT_EQ(limiters(eecv), "Speed Vs Torque: FA10\nRPM Vs Torque  : FA10\n");
}

TEST(FindLimiters, NearTheStartTheRpmLoadIsLookedForFromTheFirstByte) {
    Bytes image = eecivImage();
    plant(image, 0x00, {0xA1, 0x00, 0xA8, 0x3E});
    // With the code at 0x80, a 254-byte window would start before offset 0, so the search starts
    // at byte 0 and finds 0xA800, printed 0x8800.
    plantLimiterCode(image, 0x80, 0xA5F0);
    EXPECT_EQ(limiters(image), "Speed Vs Torque: 85F0\nRPM Vs Torque  : 8800\n");
}

TEST(FindLimiters, TablesOutsideTheCalibrationAndCodeThatIsMissingSaySo) {
    Bytes ram = eecivImage();
    // A table address of 0x01A0 is reported as RAM rather than mapped into the image. The RPM line
    // again repeats it, since no other load precedes the code.
    plantLimiterCode(ram, 0x4000, 0x01A0);
    EXPECT_EQ(limiters(ram), "Speed Vs Torque: 01A0 (RAM, not in the image)\n"
                             "RPM Vs Torque  : 01A0 (RAM, not in the image)\n");
    // An image of no standard length past one bank: the bank-one slot runs off its end.
    Bytes odd(0x10000, 0x00);
    // A 0x10000-byte image is mapped with the bank-one slot: 0xF000 − 0x2000 + 0xE000 = 0x1B000,
    // which lies past its end.
    plantLimiterCode(odd, 0x4000, 0xF000);
    EXPECT_EQ(limiters(odd), "Speed Vs Torque: 1B000 (beyond the image)\n"
                             "RPM Vs Torque  : 1B000 (beyond the image)\n");
    // The code's last load-immediate as the image's last byte, and one byte short of it.
    Bytes cut(0x200, 0x00);
    plantLimiterCode(cut, 0x100, 0x2010);
    // Length 0x205 keeps p + 104, the opcode of the second load, as the last byte. The three bytes
    // after it are not needed for a match, and speed 0x2010 prints as 0x0010.
    cut.resize(0x100 + 105);
    EXPECT_EQ(limiters(cut), "Speed Vs Torque: 0010\nRPM Vs Torque  : 0010\n");
    cut.pop_back();
    // One byte shorter, the opcode at p + 104 is gone and nothing matches.
    EXPECT_EQ(limiters(cut), "No torque and speed limiter code found.\n");
    // An all-zero one-bank image holds no limiter code at all.
    EXPECT_EQ(limiters(Bytes(0xE000, 0x00)), "No torque and speed limiter code found.\n");
}

// ---- Real images, loaded as the editor holds them ----------------------------------------------

TEST(FindersRealImages, EveryFinderRunsOnEachImage) {
    int ran = 0;
    for (const char* name : {"A1C.bin", "A9L.BIN", "CBR2.bin"}) {
        const std::optional<BinImage> image = test::loadRealImage(name);
        // A missing image is skipped rather than failed. The whole test is skipped only when none
        // of the three loaded.
        if (!image)
            continue;
        ++ran;
        const analysis::ImageBytes bytes = image->imageBytes();
        const fs::path path = fs::path("/bins") / name;
        const DefFile def;
        // Seven reports are made per image, and none may contain the no-pointer-table notice. The
        // file name in the message shows which finder wrote it.
        for (const Report& report :
             {analysis::FindGearRatio(bytes, path), analysis::FindIdle(bytes, path),
              analysis::FindRegLoads(analysis::LoadRegister::F4, bytes, path, def),
              analysis::FindRegLoads(analysis::LoadRegister::FE, bytes, path, def),
              analysis::FindTorqueAndSpeedLimiters(bytes), analysis::FindWotShiftPoints(bytes),
              analysis::FindDlogAdChannels(bytes, path)})
            EXPECT_EQ(report.text.find("No calibration pointer table"), std::string::npos)
                << name << " " << report.file;
    }
    if (ran == 0)
        GTEST_SKIP() << "no real images";
}

TEST(FindersRealImages, Cbr2InBankOrderGivesItsGearRatiosFromTheBankOneSlot) {
    const std::optional<BinImage> image = test::loadRealImage("CBR2.bin");
    if (!image)
        GTEST_SKIP() << "CBR2.bin not available";
    const std::string text = analysis::FindGearRatio(image->imageBytes(), "CBR2.bin").text;
    // 45 E8 00 FC 38 in bank 9; REG_FC 593A: 0xE8 + 0x393A + 0xE000.
    EXPECT_NE(text.find("Ref: 37C76\n"
                        "Code Addr: 11A22\n"
                        "Gear Ratio: 1 = 2.838989 data: B5B2 addr: 11A22\n"
                        "Gear Ratio: 2 = 1.555542 data: 638E addr: 11A24\n"
                        "Gear Ratio: 3 = 1.000000 data: 4000 addr: 11A26\n"
                        "Gear Ratio: 4 = 0.697998 data: 2CAC addr: 11A28\n"
                        "Gear Ratio: 5 = 0.629883 data: 2850 addr: 11A2A\n"),
              std::string::npos);
    EXPECT_NE(text.find("Gear Ratio: 1 = 2.838989 load_addr: 37C76 offset: 000E8 addr: 11A22\n"),
              std::string::npos);
}

TEST(FindersRealImages, A9lRegisterLoadsReachItsCalibrationWithoutTheSlotOffset) {
    const std::optional<BinImage> image = test::loadRealImage("A9L.BIN");
    if (!image)
        GTEST_SKIP() << "A9L.BIN not available";
    const std::string text = analysis::FindRegLoads(analysis::LoadRegister::F4, image->imageBytes(),
                                                    "A9L.BIN", DefFile())
                                 .text;
    // Every address lies in the one bank, from REG_F4's 6FD6 on.
    std::size_t lines = 0;
    // Each "addr: " is followed by five hex digits, which are parsed and checked to lie within the
    // 256 bytes from 0x6FD6.
    for (std::size_t at = text.find("addr: "); at != std::string::npos;
         at = text.find("addr: ", at + 1)) {
        const unsigned long address = std::stoul(text.substr(at + 6, 5), nullptr, 16);
        EXPECT_GE(address, 0x6FD6u);
        EXPECT_LT(address, 0x6FD6u + 0x100);
        ++lines;
    }
    // Each load appears once in each of the two lists, so 44 matches mean 22 loads.
    EXPECT_EQ(lines, 2u * 22u);
}

} // namespace
} // namespace calvane
