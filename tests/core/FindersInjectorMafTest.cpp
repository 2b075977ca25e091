// "Find Injector Slopes", "Find MAF Transfer Function" and "Dump MAF To X, Y Text Output".
// Code bytes are planted in images of zeros (0x00 starts none of the patterns) and the reports
// compared exactly; the real images show the finders on real code.

#include "EditFixture.h"
#include "analysis/DumpMaf.h"
#include "analysis/FindInjectorSlopes.h"
#include "analysis/FindMaf.h"
#include "support/FinderImages.h"
#include "support/RealImages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace calvane::test {
namespace {

// Slopes as the code keeps them: 0x2D19 is 19.818306 lb/h and 0x3963 25.218773 lb/h
// (word * 3600 / 2^21); 0x5A32 is 19.818306 lb/h at a quarter of that scale.
constexpr std::uint16_t kSlope19 = 0x2D19;
constexpr std::uint16_t kSlope25 = 0x3963;
// kSlope19 at a quarter of the scale; the word is exactly twice 0x2D19.
constexpr std::uint16_t kSlope19Quarter = 0x5A32;

// Planted code starts here, and the reports show it as 00100 or as 100.
constexpr std::size_t kAt = 0x100;

std::string injectorLines(const Bytes& image) {
    const std::string text = analysis::FindInjectorSlopes(image, "/bins/A9L.BIN").text;
    const std::string path = "/bins/A9L.BIN\n\n";
    // rfind from position 0 only tests whether the text starts with the path line; when it does
    // not, the prefix makes the mismatch show in the failure.
    return text.rfind(path, 0) == 0 ? text.substr(path.size()) : "(no path line) " + text;
}

// The line each method prints when it finds nothing: method 1's has no leading newline, and
// methods 4 to 6 end with a single newline.
const std::string kMethod1Missing = "--Could not locate injectors using method1\n\n";
const std::string kMethod2Missing = "\n--Could not locate injectors using method2\n\n";
const std::string kMethod3Missing = "\n--Cound not locate injectors using method3\n\n";
const std::string kMethod4Missing = "\n--Cound not locate injectors using method4\n";
const std::string kMethod5Missing = "\n--Cound not locate injectors using method5\n";
const std::string kMethod6Missing = "\n--Cound not locate injectors using method6\n";

// ---------------------------------------------------------------------------------------
// Find Injector Slopes

TEST(FindInjectorSlopes, AnImageWithoutSlopesSaysSoForEveryMethod) {
    // An image of zeros matches none of the six patterns.
    const analysis::Report report =
        analysis::FindInjectorSlopes(eecivFinderImage(), "/bins/A9L.BIN");
    // The report goes to inj.txt and no viewer is opened for it.
    EXPECT_EQ(report.file, "inj.txt");
    EXPECT_FALSE(report.openViewer);
    EXPECT_EQ(report.text, "/bins/A9L.BIN\n\n" + kMethod1Missing + kMethod2Missing +
                               kMethod3Missing + kMethod4Missing + kMethod5Missing +
                               kMethod6Missing);
}

struct SlopeCase {
    const char* what;
    // Bytes planted at kAt.
    Bytes code;
    // Data planted elsewhere: (offset, word).
    std::vector<std::pair<std::size_t, std::uint16_t>> data;
    std::string lines; // after the path line
};

// A find silences the missing lines until the flag is cleared again (before method 3), so
// methods 1 and 2 share one flag and methods 3 to 6 another.
TEST(FindInjectorSlopes, EachMethodFindsItsSlopeAndSilencesTheMissingLinesOfItsGroup) {
    // Method 1's find silences method 2's missing line, while methods 3 to 6 still report theirs.
    // Method 2's bytes also satisfy method 4, which reports code 0x107 and addr 0x108. For method
    // 3, offset 0x10 through REG_F4 reads 0x6FE6, so the base is 0x6FD6 here, and offset 0x7100
    // reaches 0xE0D6, past the image.
    const std::vector<SlopeCase> cases = {
        {"method 1: an immediate load after a shift",
         {0x08, 0x01, 0x00, 0x00, 0x00, 0x00, 0xA1, 0x19, 0x2D, 0x34, 0x6F},
         {},
         "Addr: 00107 Data: 2D19 Conv: 19.818306\n" + kMethod3Missing + kMethod4Missing +
             kMethod5Missing + kMethod6Missing},
        {"method 2, which method 4 finds too",
         {0x08, 0x01, 0x38, 0x6F, 0xE8, 0x30, 0x38, 0xA1, 0x19, 0x2D},
         {},
         kMethod1Missing + "Injector Slope: code: 00108 data: 2D19 conv: 19.818306\n" +
             kMethod3Missing +
             "Injector Slope: code: 00107 addr: 0108 data: 2D19 conv: 19.818306\n"},
        {"method 3: a long-indexed load through REG_F4",
         {0xA3, 0xF5, 0x10, 0x00, 0x34, 0x6F},
         {{0x6FE6, kSlope19}},
         kMethod1Missing + kMethod2Missing +
             "Injector Slope: code:00100 addr: 6FE6 offset: 0010 data: 2D19 conv: 19.818306\n"},
        {"method 3 reaching past the image",
         {0xA3, 0xF5, 0x00, 0x71, 0x34, 0x6F},
         {},
         kMethod1Missing + kMethod2Missing +
             "Injector Slope: code:00100 addr: E0D6 offset: 7100 (beyond the image)\n"},
        {"method 4 alone",
         {0x08, 0x01, 0x38, 0x6F, 0x00, 0x00, 0x38, 0xA1, 0x63, 0x39},
         {},
         kMethod1Missing + kMethod2Missing + kMethod3Missing +
             "Injector Slope: code: 00107 addr: 0108 data: 3963 conv: 25.218773\n"},
        {"method 5 with a byte offset",
         {0x01, 0x34, 0x0C, 0x04, 0x00, 0x8F, 0xF1, 0x20, 0x36, 0x00, 0x00},
         {{0x6C20, kSlope25}, {0x6D20, kSlope19}},
         kMethod1Missing + kMethod2Missing + kMethod3Missing + kMethod4Missing +
             "Injector Slope: code: 00105 addr: 6C20 data: 3963 conv: 25.218773\n"},
        {"method 5 with D5 ten bytes on: a word offset",
         {0x01, 0x30, 0x0C, 0x04, 0x00, 0x8F, 0xF1, 0x20, 0x01, 0x36, 0xD5},
         {{0x6C20, kSlope25}, {0x6D20, kSlope19}},
         kMethod1Missing + kMethod2Missing + kMethod3Missing + kMethod4Missing +
             "Injector Slope: code: 00105 addr: 6D20 data: 2D19 conv: 19.818306\n"},
        {"method 5b: a load from a fixed address, at a quarter scale",
         {0xA3, 0x01, 0x20, 0x8E, 0x34, 0x00, 0x00, 0x34, 0xA0},
         {{0x6E20, kSlope19Quarter}},
         kMethod1Missing + kMethod2Missing + kMethod3Missing + kMethod4Missing +
             "Injector Slope: code: 00100 addr: 6E20 data: 5A32 conv: 19.818306\n"},
        {"method 6b: the two divides through REG_F4",
         {0x6F, 0xF5, 0x10, 0x00, 0x30, 0x00, 0x00, 0x00, 0x8F, 0xF5, 0x12, 0x00, 0x30},
         {{0x6FE6, kSlope25}, {0x6FE8, kSlope19}},
         kMethod1Missing + kMethod2Missing + kMethod3Missing + kMethod4Missing + kMethod5Missing +
             "\n\nInjector Hi Slope: Code:100 Addr:6FE6 Data:3963 Size:25.218773\n"
             "Injector Lo Slope: Code:108 Addr:6FE8 Data:2D19 Size:19.818306\n"},
    };
    for (const SlopeCase& c : cases) {
        Bytes image = eecivFinderImage();
        plant(image, kAt, c.code);
        // Data words go in after the code; for method 5 a byte offset 0x20 reads 0x6C20, while D5
        // ten bytes on makes the offset the word 0x0120, which reads 0x6D20.
        for (const auto& [at, word] : c.data)
            putWord(image, at, word);
        // Method 6b reads through REG_F4 at offsets 0x10 and 0x12, so at 0x6FE6 and 0x6FE8, and
        // prints the code positions unpadded as 100 and 108.
        EXPECT_EQ(injectorLines(image), c.lines) << c.what;
    }
}

// Method 6a: both slopes and the breakpoint as immediates of one stretch of code.
Bytes method6a(std::uint16_t first, std::uint16_t second, std::uint16_t breakpoint) {
    // 58 bytes with opcode bytes at fixed places: the first slope word sits at 5, the breakpoint
    // at 28 and the second slope at 55, so at kAt they fall at 0x105, 0x11C and 0x137.
    Bytes code(58, 0x00);
    plant(code, 0, {0x6D, 0x8D, 0x5B, 0x38, 0xA1});
    putWord(code, 5, first);
    plant(code, 27, {0xA1});
    putWord(code, 28, breakpoint);
    plant(code, 30, {0x42});
    plant(code, 36, {0xA0});
    plant(code, 39, {0xA0});
    plant(code, 42, {0x8C});
    plant(code, 54, {0x6D});
    putWord(code, 55, second);
    plant(code, 57, {0x34});
    return code;
}

TEST(FindInjectorSlopes, MethodSixAShowsTheLargerConstantAsTheHighSlope) {
    const std::string missing =
        kMethod1Missing + kMethod2Missing + kMethod3Missing + kMethod4Missing + kMethod5Missing;
    // The breakpoint line gives the opcode's position 0x11B and the position of the word, 0x11C.
    const std::string breakpoint =
        "Injector Breakpoint: Code:11B Addr:011C Data:8000 Breakpoint:0.000977\n";
    // Swapping the two constants swaps the lines: the larger word, 0x3963, is reported as the Hi
    // slope in either position.
    const std::vector<SlopeCase> cases = {
        {"the first constant larger",
         method6a(kSlope25, kSlope19, 0x8000),
         {},
         missing + "\n\nInjector Hi Slope: Code:104 Addr:0105 Data:3963 Size:25.218773\n" +
             "Injector Lo Slope: Code:136 Addr:0137 Data:2D19 Size:19.818306\n" + breakpoint},
        {"the second constant larger",
         method6a(kSlope19, kSlope25, 0x8000),
         {},
         missing + "\n\nInjector Hi Slope: Code:136 Addr:0137 Data:3963 Size:25.218773\n" +
             "Injector Lo Slope: Code:104 Addr:0105 Data:2D19 Size:19.818306\n" + breakpoint},
    };
    for (const SlopeCase& c : cases) {
        Bytes image = eecivFinderImage();
        plant(image, kAt, c.code);
        EXPECT_EQ(injectorLines(image), c.lines) << c.what;
    }
}

TEST(FindInjectorSlopes, AnEecvImageReadsCalibrationSlopesInBankOnesSlot) {
    Bytes image = eecvFinderImage();
    plant(image, kAt, {0xA3, 0xF5, 0x10, 0x00, 0x34, 0x6F});
    // Offset 0x10 through REG_F4 lands at 0xE6E6 + 0x10 = 0xE6F6 in bank 1's slot.
    putWord(image, 0xE6F6, kSlope19);
    EXPECT_EQ(injectorLines(image),
              kMethod1Missing + kMethod2Missing +
                  "Injector Slope: code:00100 addr: E6F6 offset: 0010 data: 2D19 conv: "
                  "19.818306\n");
}

TEST(FindInjectorSlopes, APatternThatWouldRunPastTheEndIsNotTested) {
    // Method 1 needs eleven bytes; here its last two would lie past the end.
    Bytes image = eecivFinderImage();
    // Nine bytes are planted so that the image ends two bytes short of the pattern.
    plant(image, image.size() - 9, {0x08, 0x01, 0x00, 0x00, 0x00, 0x00, 0xA1, 0x19, 0x2D});
    // Only the start is compared: method 1 must still report that it found nothing.
    EXPECT_EQ(injectorLines(image).substr(0, kMethod1Missing.size()), kMethod1Missing);
}

// ---------------------------------------------------------------------------------------
// Find MAF Transfer Function

struct MafCase {
    const char* what;
    Bytes image;
    // The bytes planted at kAt in that image.
    Bytes code;
    std::string lines;
};

TEST(FindMafTransferFunction, BothFormsOfTheMafPointerSetUpAreFoundAndNamed) {
    // REG_F0 resolves to 0xE060 on the EEC-V image and to 0x6C00 on the EEC-IV image, so the words
    // 0x02C8 and 0x01E2 give 0xE328 and 0x6DE2. Addr is the position of the add's last byte, 0x100
    // + 4. An 0x45 one byte on sits inside the previous add's operands, while one five bytes on is
    // found at 0x109. 0x7500 reaches 0xE100, past the image.
    const std::vector<MafCase> cases = {
        {"EEC-V: into REG_46",
         eecvFinderImage(),
         {0x45, 0xC8, 0x02, 0xF0, 0x46},
         "Addr=00104 \tMAF Transfer=0E328 \tform: 45 C8 02 F0 46\n"},
        {"EEC-IV: into REG_42",
         eecivFinderImage(),
         {0x45, 0xE2, 0x01, 0xF0, 0x42},
         "Addr=00104 \tMAF Transfer=06DE2 \tform: 45 E2 01 F0 42\n"},
        {"into another register", eecivFinderImage(), {0x45, 0xE2, 0x01, 0xF0, 0x44}, ""},
        {"from another pointer", eecivFinderImage(), {0x45, 0xE2, 0x01, 0xF2, 0x42}, ""},
        {"an add inside another's operands",
         eecivFinderImage(),
         {0x45, 0x45, 0xE2, 0x01, 0xF0, 0x42},
         ""},
        {"an add five bytes on",
         eecivFinderImage(),
         {0x45, 0x00, 0x00, 0x00, 0x00, 0x45, 0xE2, 0x01, 0xF0, 0x42},
         "Addr=00109 \tMAF Transfer=06DE2 \tform: 45 E2 01 F0 42\n"},
        {"a table past the image",
         eecivFinderImage(),
         {0x45, 0x00, 0x75, 0xF0, 0x42},
         "Addr=00104 \tMAF Transfer=0E100 (beyond the image) \tform: 45 00 75 F0 42\n"},
    };
    // Each case is taken by value because cases is const and plant writes into the image.
    for (MafCase c : cases) {
        plant(c.image, kAt, c.code);
        const analysis::Report report = analysis::FindMafTransferFunction(c.image, "/bins/x.bin");
        EXPECT_EQ(report.text, "/bins/x.bin\n\n" + c.lines) << c.what;
        // The report goes to maf.txt and no viewer is opened for it.
        EXPECT_EQ(report.file, "maf.txt");
        EXPECT_FALSE(report.openViewer);
    }
}

// ---------------------------------------------------------------------------------------
// Dump MAF To X, Y Text Output

TEST(DumpMafToXyText, TheLastRowNamedMafTransferFunctionGivesThirtyPairs) {
    Bytes image = eecivFinderImage();
    // A falling MAF curve: counts 0xFFFF down in steps of 0x0800, flow 0x0A4D down by 0x50.
    for (std::size_t k = 0; k < 31; ++k) {
        // Each pair takes four bytes: the count word, then the flow word.
        putWord(image, 0x6DE2 + 4 * k, static_cast<std::uint16_t>(0xFFFF - 0x800 * k));
        putWord(image, 0x6DE4 + 4 * k, static_cast<std::uint16_t>(0x0A4D - 0x50 * k));
    }
    // The later MAF_Transfer_Function row overrides the first row and matches despite its letter
    // case, while the last row, with its suffix, does not match.
    const DefFile def = makeDef({
        {.name = "maf_transfer_function", .addr = "100"},
        {.name = "MAF_Transfer_Function", .addr = "6DE2", .rows = 30, .cols = 2},
        {.name = "maf_transfer_function_copy", .addr = "200"},
    });
    const std::optional<analysis::Report> report = analysis::DumpMafToXyText(image, def);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->file, "maf.txt");
    EXPECT_FALSE(report->openViewer);
    const std::string& text = report->text;
    // k = 0 gives FFFF and 0A4D, and k = 1 gives F7FF and 09FD; each line is four hex digits, a
    // tab, four hex digits and a newline.
    EXPECT_EQ(text.substr(0, 20), "FFFF\t0A4D\nF7FF\t09FD\n");
    // 30 pairs: the 30th is k = 29, the planted 31st is not read.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 30);
    // k = 29 gives 0xFFFF - 0x800 * 29 = 0x17FF and 0x0A4D - 0x50 * 29 = 0x013D.
    EXPECT_EQ(text.substr(text.size() - 10), "17FF\t013D\n");
}

TEST(DumpMafToXyText, WithoutTheTagNothingIsWrittenAndPastTheImageNothingIsMadeUp) {
    Bytes image = eecivFinderImage();
    // Pairs fit at 0xDFF4, 0xDFF8 and 0xDFFC, and 0xE000 is already past this image, so the dump
    // ends there with the marker.
    putWord(image, 0xDFF4, 0x1234);
    // A definition with no row named maf_transfer_function gives no report at all.
    EXPECT_FALSE(analysis::DumpMafToXyText(image, makeDef({{.name = "maf_volts", .addr = "0"}})));
    const std::optional<analysis::Report> nearTheEnd = analysis::DumpMafToXyText(
        image, makeDef({{.name = "maf_transfer_function", .addr = "DFF4"}}));
    ASSERT_TRUE(nearTheEnd);
    EXPECT_EQ(nearTheEnd->text, "1234\t0000\n0000\t0000\n0000\t0000\n(beyond the image)\n");
}

// ---------------------------------------------------------------------------------------
// Real images, loaded as the editor holds them (CBR2 stored in bank order is put into the slot
// layout on load).

TEST(FindersInjectorMafRealImages, Cbr2InjectorSlopesComeOutPlausible) {
    const std::optional<BinImage> image = loadRealImage("CBR2.bin");
    if (!image)
        GTEST_SKIP() << "CBR2.bin not available";
    const std::string text = analysis::FindInjectorSlopes(image->imageBytes(), "CBR2.bin").text;
    // Every conv value in the report must lie between 19 and 27 lb/h.
    const std::regex conv("conv: ([0-9.]+)");
    int slopes = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conv);
         it != std::sregex_iterator(); ++it, ++slopes) {
        const double lbPerHour = std::stod((*it)[1]);
        EXPECT_GE(lbPerHour, 19.0) << it->str();
        EXPECT_LE(lbPerHour, 27.0) << it->str();
    }
    // At least one slope must be found.
    EXPECT_GE(slopes, 1) << text;
    // Immediates of bank 9's code: 08 01 38 6F .. .. 38 A1 19 2D.
    EXPECT_NE(text.find("Injector Slope: code: 33FC3 addr: 33FC4 data: 2D19 conv: 19.818306\n"),
              std::string::npos)
        << text;
}

TEST(FindersInjectorMafRealImages, A9lLoadsItsMafTableIntoRegFortyTwoAndHidesItsSlope) {
    const std::optional<BinImage> image = loadRealImage("A9L.BIN");
    if (!image)
        GTEST_SKIP() << "A9L.BIN not available";
    // One site, whose last byte is at 0xA6, sets the table at 0x6DE2 through REG_F0 into REG_42.
    EXPECT_EQ(analysis::FindMafTransferFunction(image->imageBytes(), "A9L.BIN").text,
              "A9L.BIN\n\nAddr=000A6 \tMAF Transfer=06DE2 \tform: 45 E2 01 F0 42\n");
    const std::optional<analysis::Report> dump = analysis::DumpMafToXyText(
        image->imageBytes(), makeDef({{.name = "maf_transfer_function", .addr = "6DE2"}}));
    ASSERT_TRUE(dump);
    // The first three pairs of the real curve; the dump reads 30 pairs although this row sets no
    // rows.
    EXPECT_EQ(dump->text.substr(0, 30), "FFFF\t0A4D\n4C4A\t0A4D\n4717\t0893\n");
    EXPECT_EQ(std::count(dump->text.begin(), dump->text.end(), '\n'), 30);
    // Its slope is not loaded in any of the ways the injector finder knows.
    EXPECT_EQ(analysis::FindInjectorSlopes(image->imageBytes(), "A9L.BIN").text,
              "A9L.BIN\n\n" + kMethod1Missing + kMethod2Missing + kMethod3Missing +
                  kMethod4Missing + kMethod5Missing + kMethod6Missing);
}

TEST(FindersInjectorMafRealImages, Cbr2SetsUpItsMafTableInRegFortySix) {
    const std::optional<BinImage> image = loadRealImage("CBR2.bin");
    if (!image)
        GTEST_SKIP() << "CBR2.bin not available";
    // Two sites carry the same five bytes and give the same table.
    EXPECT_EQ(analysis::FindMafTransferFunction(image->imageBytes(), "CBR2.bin").text,
              "CBR2.bin\n\n"
              "Addr=0027F \tMAF Transfer=0E328 \tform: 45 C8 02 F0 46\n"
              "Addr=00418 \tMAF Transfer=0E328 \tform: 45 C8 02 F0 46\n");
}

TEST(FindersInjectorMafRealImages, A1cHasNoMafAndNoSlopeIdiomThatTheFindersKnow) {
    // A speed-density strategy: no MAF table, and its slope is not loaded in any known way.
    const std::optional<BinImage> image = loadRealImage("A1C.bin");
    if (!image)
        GTEST_SKIP() << "A1C.bin not available";
    // The report holds only the path line and a blank line.
    EXPECT_EQ(analysis::FindMafTransferFunction(image->imageBytes(), "A1C.bin").text,
              "A1C.bin\n\n");
    EXPECT_EQ(analysis::FindInjectorSlopes(image->imageBytes(), "A1C.bin").text,
              "A1C.bin\n\n" + kMethod1Missing + kMethod2Missing + kMethod3Missing +
                  kMethod4Missing + kMethod5Missing + kMethod6Missing);
}

} // namespace
} // namespace calvane::test
