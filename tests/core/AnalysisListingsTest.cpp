// The code listings of the data editor's tag popup: "Show ASM Trends For EEC-V", "Show ASM
// Trends For EEC-IV" with its register tree, and "Show REG_00 CMPB Loads". Instruction bytes
// are planted in small images of zeros (0x00 is no opcode of any listing) and the report lines
// compared exactly.

#include "EditFixture.h"
#include "analysis/AnalysisReports.h"
#include "analysis/EecivTrendsGroups.h"
#include "support/SyntheticBin.h"
#include "util/FileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace calvane::test {
namespace {

namespace fs = std::filesystem;
using analysis::ImageBytes;

// Writes the eight pointer words two bytes apart, starting at offset, so a table at 0x62 covers
// 0x62 to 0x71.
void putTable(Bytes& image, std::size_t offset, const std::array<std::uint16_t, 8>& words) {
    for (std::size_t k = 0; k < words.size(); ++k)
        putWord(image, offset + 2 * k, words[k]);
}

// No bounds check is done, so at + bytes.size() must not exceed the image size.
void plant(Bytes& image, std::size_t at, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

// The lines after the header of a listing.
std::string addressLines(const std::string& report) {
    // Everything after the pointer header is the listing. A report without the heading yields "(no
    // heading)" instead of an empty string, so it can never pass for an empty listing.
    const std::string heading = "\n\nCalibration Addresses\n\n";
    const std::size_t at = report.find(heading);
    return at == std::string::npos ? "(no heading)" : report.substr(at + heading.size());
}

// A pattern planted at kAt and the line it gives.
struct Pattern {
    const char* what;
    Bytes bytes;
    std::string line;
};
// 0x80 lies past the pointer tables at 0x22 and 0x62 and below 0x100, where the EEC-IV scan stops.
constexpr std::size_t kAt = 0x80;

// ---------------------------------------------------------------------------------------
// EEC-V: 0108 at 0x60 and the pointer table at 0x62. REG_F4 0x3000 gives CalBase 0x1000, so
// $10[REG_F4] is image offset 0xF010; REG_FE 0x1F00 wraps to CalBase 0xFF00.

constexpr std::array<std::uint16_t, 8> kEecvWords = {0x2060, 0x2444, 0x3000, 0x3896,
                                                     0x2A00, 0x536C, 0x593A, 0x1F00};

// Sizes below 0x72 would cut off the pointer table. The tests use 0x100, or kAt plus a pattern's
// length.
Bytes eecvImage(std::size_t size) {
    Bytes image(size, 0x00);
    putWord(image, 0x60, 0x0108);
    putTable(image, 0x62, kEecvWords);
    return image;
}

// The probe word itself reads as "shl" by 1 of the byte after it, so every listing of these
// images starts with this line, numbered 01.
const std::string kProbeShift = "  01 0060  shl REG_60, data * 2\n";

// Two rows hold F010, and lines name the first, fuel_open_loop_enrich. idle_code_constant sits at
// 81, the first operand byte of a pattern at kAt, so immediate operands are named by where they
// lie.
const DefFile kEecvDef = makeDef({
    {.name = "fuel_open_loop_enrich", .addr = "F010", .rows = 8, .cols = 8, .type = "Table"},
    {.name = "idle_code_constant", .addr = "81", .size = 2},
    {.name = "fuel_open_loop_copy", .addr = "F010"},
});

std::string eecv(const Bytes& image) {
    return analysis::AsmTrendsEecv(image, "/bins/CBR2.bin", kEecvDef).text;
}

// An EEC-V offset is CalBase + displacement + 0xE000. For $10[REG_F4] that is 0x1000 + 0x10 +
// 0xE000 = F010, and for REG_FE it is 0xFF00 + 0x10 + 0xE000 = 1DF10, five digits. Each line is
// numbered 02 because the probe line is 01. jnh D1 FE at 0x80 targets 0x80 + 2 + 0xFE = 0x180.
// push C9 10 30 gives 0x3010 + 0xC000 = F010.
const std::vector<Pattern>& eecvPatterns() {
    static const std::vector<Pattern> patterns = {
        {"add indexed",
         {0x67, 0xF4, 0x10, 0x30},
         "  02 0080  add REG_30,$10[REG_F4]  F010  fuel_open_loop_enrich\n"},
        {"subb indexed",
         {0x7B, 0xF4, 0x10, 0x30},
         "  02 0080  subb REG_30,$10[REG_F4]  F010  fuel_open_loop_enrich\n"},
        {"jnh, target with the displacement unsigned", {0xD1, 0xFE}, "  01 0080  jnh L0180\n"},
        {"sub indexed",
         {0x6B, 0xF4, 0x10, 0x30},
         "  02 0080  sub REG_30,$10[REG_F4]  F010  fuel_open_loop_enrich\n"},
        {"shlb", {0x18, 0x03, 0x30}, "  02 0080  shlb REG_30,  data * 8\n"},
        {"shl by 31", {0x08, 0x1F, 0x30}, "  02 0080  shl REG_30, data * -2147483648\n"},
        {"shrb", {0x19, 0x04, 0x30}, "  02 0080  shrb REG_30,  data / 16\n"},
        {"shr by 0", {0x09, 0x00, 0x30}, "  02 0080  shr REG_30, data / 1\n"},
        {"ld indexed",
         {0xA3, 0xF4, 0x10, 0x30},
         "  02 0080  ld REG_30,$10[REG_F4]  F010  fuel_open_loop_enrich\n"},
        {"ld through the wrapped REG_FE: five digits",
         {0xA3, 0xFE, 0x10, 0x30},
         "  02 0080  ld REG_30,$10[REG_FE]  1DF10  \n"},
        {"add three operands",
         {0x44, 0xF4, 0x10, 0x30},
         "  02 0080  add REG_30, 10, F4 F010 fuel_open_loop_enrich\n"},
        {"add immediate",
         {0x45, 0x10, 0x00, 0xF4, 0x30},
         "  02 0080  add REG_30, F4, 0010 F010 fuel_open_loop_enrich\n"},
        {"addb indexed",
         {0x77, 0xF4, 0x10, 0x30},
         "  02 0080  addb REG_30, $10[F4] F010 fuel_open_loop_enrich\n"},
        {"ldb indexed", {0xB3, 0xF8, 0x10, 0x30}, "  02 0080  ldb REG_30,$0010[REG_F8]  EA10  \n"},
        {"cmpb 98",
         {0x98, 0xF4, 0x10, 0x30},
         "  02 0080  cmpb REG_30,$0010[REG_F4]  F010  fuel_open_loop_enrich\n"},
        {"cmpb 9A",
         {0x9A, 0xF4, 0x10, 0x30},
         "  02 0080  cmpb REG_30,$0010[REG_F4]  F010  fuel_open_loop_enrich\n"},
        {"cmpb 9B",
         {0x9B, 0xF4, 0x10, 0x30},
         "  02 0080  cmpb REG_30,$0010[REG_F4]  F010  fuel_open_loop_enrich\n"},
        {"cmpb immediate, named by its own offset",
         {0x99, 0x05, 0x30},
         "  02 0080  cmpb REG_30,#$05 81 idle_code_constant\n"},
        {"push of a named address",
         {0xC9, 0x10, 0x30},
         "  02 0080  push F010 fuel_open_loop_enrich\n"},
        {"cmp long-indexed, register byte + 1",
         {0x8B, 0xF5, 0x10, 0x00, 0x30},
         "  02 0080  cmp REG_30,$0010[REG_F4]  F010  fuel_open_loop_enrich\n"},
        {"mulu immediate",
         {0x6D, 0x34, 0x12, 0x30},
         "  02 0080  mulu REG_30, #$1234  Code: 81 idle_code_constant\n"},
        {"ld immediate A0",
         {0xA0, 0x34, 0x12, 0x30},
         "  02 0080  ld REG_30, 1234 Code: 81 idle_code_constant\n"},
        {"ld immediate A1",
         {0xA1, 0x34, 0x12, 0x30},
         "  02 0080  ld REG_30, 1234 Code: 81 idle_code_constant\n"},
        {"ld immediate A2",
         {0xA2, 0x34, 0x12, 0x30},
         "  02 0080  ld REG_30, 1234 Code: 81 idle_code_constant\n"},
    };
    return patterns;
}

// The report is named after the bin, with a TXT extension, in the same folder. Fuel and Spark are
// CalBase + 0xE000: 0x1896 gives F896 and 0x0A00 gives EA00.
TEST(AsmTrendsEecv, HeaderShowsPointersAsCalBaseWithFuelAndSparkOffsetsAndGoesBesideTheBin) {
    const analysis::Report report =
        analysis::AsmTrendsEecv(eecvImage(0x100), "/bins/CBR2.bin", kEecvDef);
    EXPECT_EQ(report.file, fs::path("/bins/CBR2.TXT"));
    EXPECT_TRUE(report.openViewer);
    EXPECT_EQ(report.text, "/bins/CBR2.bin\n\n"
                           "Calibration Pointers:\n\n"
                           "  cal_ptr[F0] = 0060\n"
                           "  cal_ptr[F2] = 0444\n"
                           "  cal_ptr[F4] = 1000\n"
                           "  cal_ptr[F6] = 1896 Fuel  = F896\n"
                           "  cal_ptr[F8] = 0A00 Spark = EA00\n"
                           "  cal_ptr[FA] = 336C\n"
                           "  cal_ptr[FC] = 393A\n"
                           "  cal_ptr[FE] = FF00\n"
                           "\n\nCalibration Addresses\n\n" +
                               kProbeShift);
}

// Every pattern gets a fresh image, so no pattern's bytes can feed another's match.
TEST(AsmTrendsEecv, EachPatternWritesItsLine) {
    for (const Pattern& p : eecvPatterns()) {
        SCOPED_TRACE(p.what);
        Bytes image = eecvImage(0x100);
        plant(image, kAt, p.bytes);
        EXPECT_EQ(addressLines(eecv(image)), kProbeShift + p.line);
    }
}

// The image ends at the pattern's last operand byte, so a match needs all its operands inside the
// image. Once that byte is dropped, only the probe line may remain.
TEST(AsmTrendsEecv, APatternMatchesUpToItsLastOperandInTheImageAndNotOneByteShorter) {
    for (const Pattern& p : eecvPatterns()) {
        SCOPED_TRACE(p.what);
        Bytes image = eecvImage(kAt + p.bytes.size());
        plant(image, kAt, p.bytes);
        EXPECT_EQ(addressLines(eecv(image)), kProbeShift + p.line);
        image.pop_back();
        EXPECT_EQ(addressLines(eecv(image)), kProbeShift);
    }
}

// The count in a line's first column goes up for every match through a calibration register, even
// when no line is written. jnh is written but leaves the count alone, so it shows 04 and the next
// ld shows 05.
TEST(AsmTrendsEecv, MatchesThatWriteNoLineStillCountButOtherRegistersDoNot) {
    Bytes image = eecvImage(0x100);
    plant(image, kAt,
          {
              0x18, 0x20, 0x30,       // 80 shlb by 32: counted (02), no line
              0xC9, 0x00, 0x00,       // 83 push C000, which names no tag: counted (03)
              0x67, 0xF5, 0x10, 0x30, // 86 odd REG_F5 has no pointer: counted (04)
              0x67, 0xEF, 0x10, 0x30, // 8A REG_EF is no calibration register
              0x67, 0xFF, 0x10, 0x30, // 8E nor is REG_FF
              0xD1, 0x10,             // 92 jnh: written, not counted
              0xA3, 0xF4, 0x10, 0x30, // 94
          });
    // jnh 10 at 0x92 targets 0x92 + 2 + 0x10 = 0xA4.
    EXPECT_EQ(addressLines(eecv(image)),
              kProbeShift + "  04 0092  jnh L00A4\n"
                            "  05 0094  ld REG_30,$10[REG_F4]  F010  fuel_open_loop_enrich\n");
}

// The scan moves one byte at a time, so operand bytes of one match start further matches. At 0x82
// the add starts inside the ld, the push at 0x86 counts without a name, and 0x87 starts another
// ld. $67[REG_F4] is 0x1000 + 0x67 + 0xE000 = F067.
TEST(AsmTrendsEecv, OperandBytesAreScannedAgainAsOpcodes) {
    Bytes image = eecvImage(0x100);
    plant(image, kAt, {0xA3, 0xF4, 0x67, 0xF4, 0x10, 0x30, 0xC9, 0xA3, 0xF4, 0x10, 0x30});
    EXPECT_EQ(addressLines(eecv(image)),
              kProbeShift + "  02 0080  ld REG_F4,$67[REG_F4]  F067  \n"
                            "  03 0082  add REG_30,$10[REG_F4]  F010  fuel_open_loop_enrich\n"
                            // 86: push F4A3 + C000 names nothing (04)
                            "  05 0087  ld REG_30,$10[REG_F4]  F010  fuel_open_loop_enrich\n");
}

// With 0108 only at 0xE060 its table is used: REG_F0 0x2A00 gives CalBase 0x0A00, so $10 is 0x0A00
// + 0x10 + 0xE000 = EA10. The probe word at E060 is listed after 0080 as match 02.
TEST(AsmTrendsEecv, TakesTheTableAfterE060WhenOnlyThatProbeHolds0108) {
    Bytes image(0xE100, 0x00);
    putWord(image, 0xE060, 0x0108);
    putTable(image, 0xE062, {0x2A00, 0x2444, 0x3000, 0x3896, 0x2A00, 0x536C, 0x593A, 0x1F00});
    plant(image, kAt, {0xA3, 0xF0, 0x10, 0x30});
    const std::string text = eecv(image);
    EXPECT_NE(text.find("  cal_ptr[F0] = 0A00\n"), std::string::npos) << text;
    EXPECT_EQ(addressLines(text), "  01 0080  ld REG_30,$10[REG_F0]  EA10  \n"
                                  "  02 E060  shl REG_00, data * 2\n");
}

// 0x28062 lies two bytes past a probe, so it is no marker. The message lists the four probes in
// the order they are tried, and the instruction at kAt is never scanned.
TEST(AsmTrendsEecv, WithoutAProbeHolding0108ItSaysSoAndScansNothing) {
    Bytes image(0x38000, 0x00);
    plant(image, kAt, {0xA3, 0xF4, 0x10, 0x30});
    putWord(image, 0x28062, 0x0108); // next to a probe, not at one
    EXPECT_EQ(eecv(image), "/bins/CBR2.bin\n\nNo calibration pointer table: none of 0x60, "
                           "0x28060, 0xE060, 0x22060 holds 0108.\n");
}

// ---------------------------------------------------------------------------------------
// EEC-IV: the table at 0x22. REG_F0 0x2100 puts the calibration, and the end of the scan,
// at 0x100; REG_F4 0x3000 gives CalBase 0x1000.

constexpr std::array<std::uint16_t, 8> kEecivWords = {0x2100, 0x2140, 0x3000, 0x2180,
                                                      0x2A00, 0x21C0, 0x21E0, 0x1F00};

// No probe word is written: the EEC-IV table sits at 0x22, and its listing has no probe line.
Bytes eecivImage(std::size_t size) {
    Bytes image(size, 0x00);
    putTable(image, 0x22, kEecivWords);
    return image;
}

// EEC-IV offsets add no 0xE000. spark_ect_adder at 1010 is CalBase F4 0x1000 + 0x10, and
// load_scaling_const at A00 is CalBase F8 with displacement 0.
const DefFile kEecivDef = makeDef({
    {.name = "spark_ect_adder", .addr = "1010", .rows = 9, .cols = 2, .type = "Function"},
    {.name = "load_scaling_const", .addr = "A00", .size = 2},
});

// The listing holds the report and the register groups built from it.
analysis::EecivListing eeciv(const Bytes& image) {
    return analysis::AsmTrendsEeciv(image, "/bins/A9L.BIN", kEecivDef);
}

// Lines are numbered 01, since no probe line comes first. An odd register byte such as F5, F9 or
// F1 selects the even register below it and adds a 16-bit displacement, if one follows. ld A1 10
// 30 gives 0x3010 - 0x2000 = 0x1010.
const std::vector<Pattern>& eecivPatterns() {
    static const std::vector<Pattern> patterns = {
        {"ld indexed",
         {0xA3, 0xF4, 0x10, 0x30},
         "  01 0080  ld REG_30,$10[REG_F4]  1010  spark_ect_adder\n"},
        {"addb indexed",
         {0x77, 0xF4, 0x10, 0x30},
         "  01 0080  addb REG_30, $10[F4] 1010 spark_ect_adder\n"},
        {"add 47 of a named procedure",
         {0x47, 0xF4, 0x10, 0x32, 0x30},
         "  01 0080  add REG_30, REG_32,$10[REG_F4] 1010 spark_ect_adder NEW PROCEDURE\n"},
        {"add 57 of no name",
         {0x57, 0xF4, 0x11, 0x32, 0x30},
         "  01 0080  add REG_30, REG_32,$11[REG_F4] 1011 \n"},
        {"add immediate",
         {0x45, 0x10, 0x00, 0xF4, 0x30},
         "  01 0080  add REG_30, F4, 0010 1010 spark_ect_adder\n"},
        {"ldb indexed",
         {0xB3, 0xF4, 0x10, 0x30},
         "  01 0080  ldb REG_30,$0010[REG_F4]  1010  spark_ect_adder\n"},
        {"cmpb indexed",
         {0x9B, 0xF4, 0x10, 0x30},
         "  01 0080  cmpb REG_30,$0010[REG_F4]  1010  spark_ect_adder\n"},
        {"cmp long-indexed",
         {0x8B, 0xF5, 0x10, 0x00, 0x30},
         "  01 0080  cmp REG_30,$0010[REG_F4]  1010  spark_ect_adder\n"},
        {"divu 6F through REG_F4 with a word offset",
         {0x6F, 0xF5, 0x10, 0x00, 0x30},
         "  01 0080  divu REG_30,$0010[REG_F4]  1010  spark_ect_adder\n"},
        {"divu 8F through REG_F8, offset 0",
         {0x8F, 0xF9, 0x30},
         "  01 0080  divu REG_30,$0000[REG_F8]  0A00  load_scaling_const\n"},
        {"divu 6F through REG_F0, offset 0",
         {0x6F, 0xF1, 0x30},
         "  01 0080  divu REG_30,$0000[REG_F0]  0100  \n"},
        {"shlb", {0x18, 0x03, 0x30}, "  01 0080  shlb REG_30,  data*2^3\n"},
        {"shl by 31", {0x08, 0x1F, 0x30}, "  01 0080  shl REG_30, data*2^31\n"},
        {"shrb", {0x19, 0x04, 0x30}, "  01 0080  shrb REG_30,  data/2^4\n"},
        {"shr by 0", {0x09, 0x00, 0x30}, "  01 0080  shr REG_30, data/2^0\n"},
        {"add indexed",
         {0x67, 0xF4, 0x10, 0x30},
         "  01 0080  add REG_30,$10[REG_F4]  1010  spark_ect_adder\n"},
        {"ld of a CPU address",
         {0xA1, 0x10, 0x30, 0x30},
         "  01 0080  ld REG_30,0x1010 spark_ect_adder\n"},
    };
    return patterns;
}

// The EEC-IV report is always named asm.txt, not derived from the bin path, and the listing after
// the header is empty.
TEST(AsmTrendsEeciv, HeaderListsThePointersAsCalBaseAndTheReportIsAsmTxt) {
    const analysis::EecivListing listing = eeciv(eecivImage(0x200));
    EXPECT_EQ(listing.report.file, fs::path("asm.txt"));
    EXPECT_TRUE(listing.report.openViewer);
    EXPECT_EQ(listing.report.text, "/bins/A9L.BIN\n\n"
                                   "Calibration Pointers:\n\n"
                                   "  cal_ptr[F0] = 0100\n"
                                   "  cal_ptr[F2] = 0140\n"
                                   "  cal_ptr[F4] = 1000\n"
                                   "  cal_ptr[F6] = 0180\n"
                                   "  cal_ptr[F8] = 0A00\n"
                                   "  cal_ptr[FA] = 01C0\n"
                                   "  cal_ptr[FC] = 01E0\n"
                                   "  cal_ptr[FE] = FF00\n"
                                   "\n\nCalibration Addresses\n\n");
}

TEST(AsmTrendsEeciv, EachPatternWritesItsLine) {
    for (const Pattern& p : eecivPatterns()) {
        SCOPED_TRACE(p.what);
        Bytes image = eecivImage(0x200);
        plant(image, kAt, p.bytes);
        EXPECT_EQ(addressLines(eeciv(image).report.text), p.line);
    }
}

// The EEC-IV listing has no probe line, so once the last operand byte is dropped the listing is
// empty.
TEST(AsmTrendsEeciv, APatternMatchesUpToItsLastOperandInTheImageAndNotOneByteShorter) {
    for (const Pattern& p : eecivPatterns()) {
        SCOPED_TRACE(p.what);
        Bytes image = eecivImage(kAt + p.bytes.size());
        plant(image, kAt, p.bytes);
        EXPECT_EQ(addressLines(eeciv(image).report.text), p.line);
        image.pop_back();
        EXPECT_EQ(addressLines(eeciv(image).report.text), "");
    }
}

// REG_F0 0x2100 puts the calibration at 0x100, and the scan takes opcodes only below it. The ld at
// 0xFF still reads its operands from 0x100 to 0x102. The one at 0x103 is never tried.
TEST(AsmTrendsEeciv, ScansTheCodeUpToTheCalibrationButReadsOperandsBeyondIt) {
    Bytes image = eecivImage(0x200);
    plant(image, 0xFF, {0xA3, 0xF4, 0x10, 0x30});  // opcode at the last code byte
    plant(image, 0x103, {0xA3, 0xF4, 0x10, 0x30}); // inside the calibration
    EXPECT_EQ(addressLines(eeciv(image).report.text),
              "  01 00FF  ld REG_30,$10[REG_F4]  1010  spark_ect_adder\n");
}

// ld A1 00 20 loads word 0x2000, which is not above the bank start, so it counts without a line.
// divu through REG_00, shlb by 32 and the odd REG_F5 count the same way, and only the addb at
// 0x92, match 05, is written.
TEST(AsmTrendsEeciv, MatchesThatWriteNoLineStillCountButOtherRegistersDoNot) {
    Bytes image = eecivImage(0x200);
    plant(image, kAt,
          {
              0x77, 0xEF, 0x10, 0x30, // 80 REG_EF is no calibration register
              0xA1, 0x00, 0x20, 0x30, // 84 ld of 2000, not above the bank start: counted (01)
              0x6F, 0x01, 0x30,       // 88 divu through REG_00, which has no pointer (02)
              0x18, 0x20, 0x30,       // 8B shlb by 32 (03)
              0xA3, 0xF5, 0x10, 0x30, // 8E odd REG_F5 (04)
              0x77, 0xF4, 0x10, 0x30, // 92
          });
    EXPECT_EQ(addressLines(eeciv(image).report.text),
              "  05 0092  addb REG_30, $10[F4] 1010 spark_ect_adder\n");
}

// Every group starts with its cal_ptr line and then lists, in report order, each line holding that
// register's form. The ld at 0x89 holds both REG_F0 and REG_F2, so it appears under both. REG_F2
// 0x0140 + 0x10 gives 0150, and REG_F8 0x0A00 + 0x10 gives 0A10.
TEST(AsmTrendsEeciv, TreeListsEachRegistersLinesUnderItInReportOrder) {
    Bytes image = eecivImage(0x200);
    plant(image, kAt,
          {
              0x77, 0xF4, 0x10, 0x30,       // 80 "[F4]"
              0x45, 0x10, 0x00, 0xF8, 0x30, // 84 "F8,"
              0xA3, 0xF2, 0x10, 0xF0,       // 89 "REG_F0" and "REG_F2"
          });
    const analysis::EecivListing listing = eeciv(image);
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const analysis::RegisterGroup& g : listing.groups)
        groups.emplace_back(g.name, g.lines);
    const std::string ldF0 = "  03 0089  ld REG_F0,$10[REG_F2]  0150  ";
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"REG_F0", {"  cal_ptr[F0] = 0100", ldF0}},
        {"REG_F2", {"  cal_ptr[F2] = 0140", ldF0}},
        {"REG_F4",
         {"  cal_ptr[F4] = 1000", "  01 0080  addb REG_30, $10[F4] 1010 spark_ect_adder"}},
        {"REG_F6", {"  cal_ptr[F6] = 0180"}},
        {"REG_F8", {"  cal_ptr[F8] = 0A00", "  02 0084  add REG_30, F8, 0010 0A10 "}},
        {"REG_FA", {"  cal_ptr[FA] = 01C0"}},
        {"REG_FC", {"  cal_ptr[FC] = 01E0"}},
        {"REG_FE", {"  cal_ptr[FE] = FF00"}},
    };
    EXPECT_EQ(groups, expected);
}

TEST(AsmTrendsEeciv, TreeReadsTheReportInPiecesOf79Characters) {
    // The line is cut after 79 characters: "F2," is split over two pieces and found in
    // neither, ",F4," lies in the second piece.
    const std::string longLine = std::string(77, 'x') + "F2,F4,\n";
    const std::vector<analysis::RegisterGroup> groups =
        analysis::groupByRegister("REG_F2 short\n" + longLine + "REG_FE\n");
    // There is one group per even register, F0 to FE in order, so index 1 is REG_F2, 2 is REG_F4
    // and 7 is REG_FE.
    ASSERT_EQ(groups.size(), 8u);
    EXPECT_EQ(groups[1].lines, std::vector<std::string>{"REG_F2 short"});
    EXPECT_EQ(groups[2].lines, std::vector<std::string>{",F4,"});
    EXPECT_EQ(groups[7].lines, std::vector<std::string>{"REG_FE"});
}

// ---------------------------------------------------------------------------------------
// REG_00 CMPB loads: the CBR2 pointer words at 0x62; REG_F6 0x3896 gives CalBase 0x1896, so
// $10[REG_F6] is image offset 0xF8A6.

constexpr std::array<std::uint16_t, 8> kCbr2Words = {0x2060, 0x2444, 0x26E6, 0x3896,
                                                     0x44AA, 0x536C, 0x593A, 0x75C8};

// REG_F6 0x3896 gives CalBase 0x1896, so $10 and $12 through REG_F6 land on F8A6 and F8A8.
const DefFile kFlagDef = makeDef({
    {.name = "ac_clutch_enable_flag", .addr = "F8A6"},
    {.name = "tip_in_retard_flag", .addr = "F8A8"},
});

std::string reg00(const Bytes& image) {
    return analysis::Reg00CmpbLoads(image, "/bins/CBR2.bin", kFlagDef).text;
}

// Only cmpb with REG_00 through REG_F6 is listed, and each flag address only once, with the image
// byte found there. Other registers, other comparands, odd registers and the repeat at 0x90 still
// count. A non-calibration register does not, so the second listed line is match 06.
TEST(Reg00CmpbLoads, ListsEachFlagComparedWithReg00ThroughRegF6OnceWithItsValue) {
    Bytes image(0x10000, 0x00);
    putWord(image, 0x60, 0x0108);
    putTable(image, 0x62, kCbr2Words);
    image[0xF8A6] = 0x01;
    image[0xF8A8] = 0x80;
    plant(image, kAt,
          {
              0x9B, 0xF6, 0x10, 0x00, // 80 (01) listed
              0x9B, 0xF4, 0x10, 0x00, // 84 (02) through REG_F4
              0x9B, 0xF6, 0x11, 0x30, // 88 (03) compared with REG_30
              0x9B, 0x20, 0x10, 0x00, // 8C no calibration register: not counted
              0x9B, 0xF6, 0x10, 0x00, // 90 (04) F8A6 again
              0x9B, 0xF7, 0x12, 0x00, // 94 (05) odd register
              0x9B, 0xF6, 0x12, 0x00, // 98 (06) listed
          });
    const analysis::Report report = analysis::Reg00CmpbLoads(image, "/bins/CBR2.bin", kFlagDef);
    // The CMPB report is always asm.txt and opens no viewer. F8 0x24AA gives Spark 0x04AA + 0xE000
    // = 104AA.
    EXPECT_EQ(report.file, fs::path("asm.txt"));
    EXPECT_FALSE(report.openViewer);
    EXPECT_EQ(report.text,
              "/bins/CBR2.bin\n\n"
              "Calibration Pointers:\n\n"
              "  cal_ptr[F0] = 0060\n"
              "  cal_ptr[F2] = 0444\n"
              "  cal_ptr[F4] = 06E6\n"
              "  cal_ptr[F6] = 1896 Fuel  = F896\n"
              "  cal_ptr[F8] = 24AA Spark = 104AA\n"
              "  cal_ptr[FA] = 336C\n"
              "  cal_ptr[FC] = 393A\n"
              "  cal_ptr[FE] = 55C8\n"
              "\n\nCalibration Addresses\n\n"
              "  01 0080  cmpb REG_00,$0010[REG_F6]  F8A6 data=0x01 ac_clutch_enable_flag\n"
              "  06 0098  cmpb REG_00,$0012[REG_F6]  F8A8 data=0x80 tip_in_retard_flag\n");
}

// This listing tests only 0x60, then takes the table at 0x28062 whatever the bytes before it hold.
// The 0108 at E060 and its table are ignored, and F8A6 reads through the table at 0x28062.
TEST(Reg00CmpbLoads, TakesThePointersAt28062WhenOffset60DoesNotHold0108) {
    Bytes image(0x38000, 0x00);
    putWord(image, 0xE060, 0x0108); // the trends listing would take this one
    putTable(image, 0xE062, {0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000});
    putTable(image, 0x28062, kCbr2Words);
    image[0xF8A6] = 0x5A;
    plant(image, kAt, {0x9B, 0xF6, 0x10, 0x00});
    EXPECT_EQ(addressLines(reg00(image)),
              "  01 0080  cmpb REG_00,$0010[REG_F6]  F8A6 data=0x5A ac_clutch_enable_flag\n");
}

// The image ends at the cmpb's last byte, far below F8A6, so the flag value reads as beyond the
// image. One byte shorter and the cmpb no longer matches.
TEST(Reg00CmpbLoads, MatchesUpToTheLastByteAndShowsNoValueForAFlagBeyondTheImage) {
    Bytes image(kAt + 4, 0x00);
    putWord(image, 0x60, 0x0108);
    putTable(image, 0x62, kCbr2Words);
    plant(image, kAt, {0x9B, 0xF6, 0x10, 0x00});
    EXPECT_EQ(addressLines(reg00(image)),
              "  01 0080  cmpb REG_00,$0010[REG_F6]  F8A6 data=(beyond the image) "
              "ac_clutch_enable_flag\n");
    image.pop_back();
    EXPECT_EQ(addressLines(reg00(image)), "");
}

// 0xE000 bytes end before 0x28072, the end of the 16-byte table at 0x28062, so no pointers can be
// read.
TEST(Reg00CmpbLoads, AnImageWithNeither0108At60NorATableAt28062SaysSo) {
    Bytes image(0xE000, 0x00);
    plant(image, kAt, {0x9B, 0xF6, 0x10, 0x00});
    EXPECT_EQ(reg00(image), "/bins/CBR2.bin\n\nNo calibration pointer table: 0x60 does not hold "
                            "0108 and the image ends before 0x28072.\n");
}

// ---------------------------------------------------------------------------------------
// Real images, loaded as the editor holds them. The lines checked here were decoded by hand
// from the bytes at their offsets.

std::optional<BinImage> realImage(const char* name) {
    // Real images are optional. A missing file, or one that fails to load, returns nullopt and the
    // caller skips its test.
    const fs::path path = fs::path(CALVANE_REALDATA_DIR) / name;
    if (!fileExists(path))
        return std::nullopt;
    // Loaded with Ford byte order, as the editor holds them, so imageBytes() is what the listings
    // scan.
    Result<BinImage> image = BinImage::load(path, kByteOrderFord);
    if (!image)
        return std::nullopt;
    return std::move(*image);
}

// The newline on each side makes this a whole-line match. The first line of the text has none
// before it and can never match.
bool hasLine(const std::string& text, const std::string& line) {
    return text.find("\n" + line + "\n") != std::string::npos;
}

TEST(AnalysisListingsRealImages, A9lCodeLoadsItsCalibrationThroughTheTableAt22) {
    const std::optional<BinImage> image = realImage("A9L.BIN");
    if (!image)
        GTEST_SKIP() << "A9L.BIN not available";
    const analysis::EecivListing listing =
        analysis::AsmTrendsEeciv(image->imageBytes(), "A9L.BIN", DefFile());
    const std::string& text = listing.report.text;
    for (const char* pointer : {"  cal_ptr[F0] = 6C00", "  cal_ptr[F2] = 6E5A",
                                "  cal_ptr[F4] = 6FD6", "  cal_ptr[FE] = 7E5A"})
        EXPECT_TRUE(hasLine(text, pointer)) << pointer;
    // A3 F0 02 42, 8B F3 38 01 30, 9B F8 4A 00.
    const std::string ldF0 = "  09 00AB  ld REG_42,$02[REG_F0]  6C02  ";
    // $02[REG_F0] is CalBase 0x6C00 + 0x02 = 6C02, with no 0xE000 added in EEC-IV.
    EXPECT_TRUE(hasLine(text, ldF0));
    EXPECT_TRUE(hasLine(text, "  15 00D9  cmp REG_30,$0138[REG_F2]  6F92  "));
    EXPECT_TRUE(hasLine(text, "  22 0104  cmpb REG_00,$004A[REG_F8]  747A  "));
    // The code ends where the calibration starts, at 0x6C00.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
              "  1531 666C  shr REG_16, data/2^6\n");
    // The first group is REG_F0, beginning with its pointer line and holding the ld that reads
    // through it.
    ASSERT_EQ(listing.groups.size(), 8u);
    const std::vector<std::string>& f0 = listing.groups[0].lines;
    EXPECT_EQ(f0.front(), "  cal_ptr[F0] = 6C00");
    EXPECT_NE(std::find(f0.begin(), f0.end(), ldF0), f0.end());
}

TEST(AnalysisListingsRealImages, Cbr2InTheSlotLayoutFindsItsPointersAt62) {
    const std::optional<BinImage> image = realImage("CBR2.bin");
    if (!image)
        GTEST_SKIP() << "CBR2.bin not available";
    const std::string header = "CBR2.bin\n\n"
                               "Calibration Pointers:\n\n"
                               "  cal_ptr[F0] = 0060\n"
                               "  cal_ptr[F2] = 0444\n"
                               "  cal_ptr[F4] = 06E6\n"
                               "  cal_ptr[F6] = 1896 Fuel  = F896\n"
                               "  cal_ptr[F8] = 24AA Spark = 104AA\n"
                               "  cal_ptr[FA] = 336C\n"
                               "  cal_ptr[FC] = 393A\n"
                               "  cal_ptr[FE] = 55C8\n"
                               "\n\nCalibration Addresses\n\n";
    // CBR2 has 0108 at 0x60, so both listings take the table at 0x62 and share one header.
    const std::string trends =
        analysis::AsmTrendsEecv(image->imageBytes(), "CBR2.bin", DefFile()).text;
    EXPECT_EQ(trends.substr(0, header.size()), header);
    // D1 20 (not counted), B3 F0 03 36.
    EXPECT_EQ(addressLines(trends).substr(0, 22), "  00 0036  jnh L0058\n ");
    // B3 F0 03 36 at 0x223 reads $0003 through REG_F0: CalBase 0x0060 + 0x03 + 0xE000 = E063.
    EXPECT_TRUE(hasLine(trends, "  26 0223  ldb REG_36,$0003[REG_F0]  E063  "));

    // 9B F6 6B 00 at 67EE and so on; the flags hold 01 00 at F901, 01 at F900, 00 at F8B1.
    EXPECT_EQ(analysis::Reg00CmpbLoads(image->imageBytes(), "CBR2.bin", DefFile()).text,
              header + "  66 67EE  cmpb REG_00,$006B[REG_F6]  F901 data=0x01 \n"
                       "  68 682E  cmpb REG_00,$006C[REG_F6]  F902 data=0x00 \n"
                       "  212 DAAE  cmpb REG_00,$006A[REG_F6]  F900 data=0x01 \n"
                       "  213 DAB4  cmpb REG_00,$001B[REG_F6]  F8B1 data=0x00 \n"
                       "  301 21416  cmpb REG_00,$001C[REG_F6]  F8B2 data=0x00 \n");
}

} // namespace
} // namespace calvane::test
