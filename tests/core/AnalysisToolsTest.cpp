// The EEC-IV code tools of the tag popup: "Show 0x45 Loads" with its limiter chain, the
// listing annotator, the jump table directives, the switch filter and the folder search.

#include "EditFixture.h"
#include "analysis/AnalysisReports.h"
#include "support/SyntheticBin.h"
#include "support/TempDir.h"
#include "util/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace calvane {
namespace {

namespace fs = std::filesystem;
using analysis::Report;
using test::makeDef;
using test::putBytes;
using test::putWord;

// The calibration pointers of a 0xE000-byte EEC-IV image (CPU 0x2000 at offset 0): the A9L
// words, except REG_F2 below REG_F0 and REG_FE near the top of the code's range, so that each
// range test of the 0x45 listing has a side to fail on.
constexpr std::uint16_t kF0 = 0x8C00;
// With REG_F0 at 0x8C00, REG_F2 at 0x8BF0 lies 0x10 below it, and REG_FE at 0x9FF0 leaves 0x0E
// bytes up to 0x9FFE, the last address the 0x45 listing accepts for some forms.
constexpr std::array<std::uint16_t, 8> kPointers = {kF0,    0x8BF0, 0x8FD6, 0x93A8,
                                                    0x9430, 0x97A8, 0x9A7E, 0x9FF0};

// Zero-filled image of the given length with the eight pointer words written from offset 0x22, so
// the table ends at 0x32; a length under 0x32 would make putWord write past the end.
Bytes eecivImage(std::size_t length = 0xE000) {
    Bytes image(length, 0x00);
    for (std::size_t k = 0; k < kPointers.size(); ++k)
        putWord(image, 0x22 + 2 * k, kPointers[k]);
    return image;
}

// Tags at image offsets (CPU address − 0x2000).
DefFile add45Def() {
    // Image offsets plus 0x2000 give CPU addresses: 6FE6 is CPU 0x8FE6, which is REG_F4 (0x8FD6)
    // plus 0x10, the address several cases below reach and name.
    return makeDef({{.name = "fuel_base_table", .addr = "6FE6", .type = "Table"},
                    {.name = "rev_limiter_rpm", .addr = "6D20", .size = 2},
                    {.name = "speed_limiter_mph", .addr = "6D24"}});
}

// Only the report text is compared; the default definition is rebuilt on each call, so each case
// starts from the same three tags.
std::string add45(const Bytes& image, const DefFile& def = add45Def()) {
    return analysis::Add45Loads(image, "/cars/a9l.bin", def).text;
}

// A test name from the case's description.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    // Googletest accepts only letters, digits and underscores in parameter names, so every other
    // character of the description becomes '_'; descriptions must stay distinct after this or the
    // suite names collide.
    std::string name = param.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// ---- Show 0x45 Loads ---------------------------------------------------------------------

TEST(Add45Loads, IsWrittenBesideTheBinWithTheSuffixAndOpened) {
    // The image holds only the pointer table and zeros, so no load matches and the text is empty,
    // yet a file name and the viewer flag are still set.
    const Report report = analysis::Add45Loads(eecivImage(), "/cars/a9l.bin", add45Def());
    EXPECT_EQ(report.file, fs::path("/cars/a9l.bin_add45"));
    EXPECT_TRUE(report.openViewer);
    EXPECT_EQ(report.text, "");
}

// One instruction placed in an otherwise empty image, with the single listing line it should
// produce.
struct Add45Case {
    const char* what;
    std::vector<std::uint8_t> code; // placed at 0x1000
    const char* line;               // "" when nothing is listed
};

class Add45Pattern : public ::testing::TestWithParam<Add45Case> {};

TEST_P(Add45Pattern, ListsTheLoadWhenItsRegisterAndAddressPass) {
    Bytes image = eecivImage();
    // The listed "Code:" address is the image offset where the bytes were placed, not the CPU
    // address.
    putBytes(image, 0x1000, GetParam().code);
    EXPECT_EQ(add45(image), GetParam().line);
}

// Addresses are the register's pointer plus the offset byte, e.g. $10[REG_F4] gives 0x8FD6 + 0x10
// = 0x8FE6, named by the tag at 6FE6. The bounds differ by form: addb and ld drop REG_F2 + 0x0F =
// 0x8BFF, just under REG_F0, but keep 0x8C00; add keeps 0x8BF0 and sub keeps 0xA010, so neither
// checks the lower bound and sub checks no upper bound either; REG_FE + 0x0E = 0x9FFE passes while
// 0x9FFF fails. The immediate form needs the sum strictly above REG_F0: 0x8C00 is dropped, 0x8C01
// listed.
INSTANTIATE_TEST_SUITE_P(
    Forms, Add45Pattern,
    ::testing::Values(
        Add45Case{"add3 F4",
                  {0x47, 0xF4, 0x10, 0x30, 0x32},
                  "Code: 1000 add REG_32,REG_30,$10[REG_F4]   addr=8FE6 fuel_base_table\n"},
        Add45Case{"addb3 F6",
                  {0x57, 0xF6, 0x02, 0x30, 0x32},
                  "Code: 1000 addb REG_32,REG_30,$02[REG_F6]  addr=93AA \n"},
        Add45Case{"mulub F4",
                  {0x5F, 0xF4, 0x10, 0x30, 0x32},
                  "Code: 1000 mulub REG_32,REG_30,$10[REG_F4] addr=8FE6 fuel_base_table\n"},
        Add45Case{"addb at F0",
                  {0x77, 0xF2, 0x10, 0x34},
                  "Code: 1000 addb REG_34,$10[REG_F2]    addr=8C00 \n"},
        Add45Case{"addb below F0", {0x77, 0xF2, 0x0F, 0x34}, ""},
        Add45Case{
            "subb", {0x7B, 0xF8, 0x04, 0x36}, "Code: 1000 subb REG_36,$04[REG_F8]    addr=9434 \n"},
        Add45Case{"subb below F0", {0x7B, 0xF2, 0x00, 0x36}, ""},
        Add45Case{"add at the top",
                  {0x67, 0xFE, 0x0E, 0x38},
                  "Code: 1000 add REG_38, $0E[REG_FE]    addr=9FFE \n"},
        Add45Case{"add past the top", {0x67, 0xFE, 0x0F, 0x38}, ""},
        Add45Case{"add below F0",
                  {0x67, 0xF2, 0x00, 0x38},
                  "Code: 1000 add REG_38, $00[REG_F2]    addr=8BF0 \n"},
        Add45Case{"sub anywhere",
                  {0x6B, 0xFE, 0x20, 0x3A},
                  "Code: 1000 sub REG_3A, $20[REG_FE]    addr=A010 \n"},
        Add45Case{
            "ld", {0xA3, 0xFA, 0x00, 0x3C}, "Code: 1000 ld1 REG_3C, $00[REG_FA]    addr=97A8 \n"},
        Add45Case{"ld below F0", {0xA3, 0xF2, 0x0F, 0x3C}, ""},
        Add45Case{"ld past the top", {0xA3, 0xFE, 0x0F, 0x3C}, ""},
        Add45Case{"ldb",
                  {0xB3, 0xF4, 0x10, 0x3C},
                  "Code: 1000 ldb REG_3C, $10[REG_F4]    addr=8FE6 fuel_base_table\n"},
        Add45Case{"ldbze",
                  {0xAF, 0xFC, 0x02, 0x3C},
                  "Code: 1000 ldbze REG_3C, $02[REG_FC]  addr=9A80 \n"},
        Add45Case{
            "divu", {0x8F, 0xF0, 0xFF, 0x3C}, "Code: 1000 divu REG_3C, $FF[REG_F0]   addr=8CFF \n"},
        Add45Case{"divub past the top", {0x9F, 0xFE, 0x10, 0x3C}, ""},
        Add45Case{"divub",
                  {0x9F, 0xF6, 0x01, 0x3C},
                  "Code: 1000 divub REG_3C, $01[REG_F6]  addr=93A9 \n"},
        // Odd registers and FF hold no pointer.
        Add45Case{"odd register", {0xA3, 0xF5, 0x00, 0x3C}, ""},
        Add45Case{"register FF", {0x47, 0xFF, 0x00, 0x30, 0x32}, ""},
        Add45Case{"not a calibration register", {0x6B, 0xEE, 0x00, 0x3A}, ""},
        Add45Case{"add immediate",
                  {0x45, 0xE6, 0x03, 0xF4, 0x30},
                  "Code: 1000 add REG_30, REG_F4, #$03E6 addr=93BC cols:0 \n"},
        Add45Case{"add immediate names the tag",
                  {0x45, 0x10, 0x00, 0xF4, 0x30},
                  "Code: 1000 add REG_30, REG_F4, #$0010 addr=8FE6 cols:0 fuel_base_table\n"},
        Add45Case{"add immediate at F0 itself", {0x45, 0x00, 0x00, 0xF0, 0x30}, ""},
        Add45Case{"add immediate just above F0",
                  {0x45, 0x01, 0x00, 0xF0, 0x30},
                  "Code: 1000 add REG_30, REG_F0, #$0001 addr=8C01 cols:0 \n"},
        Add45Case{"add immediate past the top", {0x45, 0x0F, 0x00, 0xFE, 0x30}, ""},
        Add45Case{"add immediate odd register", {0x45, 0x10, 0x00, 0xF5, 0x30}, ""}),
    caseName<Add45Case>);

// The byte load ending right before the add at 0x1000 supplies the column count; without it the
// immediate form prints cols:0.
TEST(Add45Loads, ReadsTheColumnCountFromTheByteLoadInFront) {
    Bytes image = eecivImage();
    // ldb REG_AD, #5 ; add REG_30, REG_F4, #$0010
    putBytes(image, 0x0FFD, {0xAD, 0x05, 0x00, 0x45, 0x10, 0x00, 0xF4, 0x30});
    EXPECT_EQ(add45(image),
              "Code: 1000 add REG_30, REG_F4, #$0010 addr=8FE6 cols:5 fuel_base_table\n");
}

// The address, 0x8FE6, comes from the immediate of the ld four bytes before the add, not from a
// pointer register.
TEST(Add45Loads, AutoIncrementAddNeedsTheImmediateLoadInFront) {
    Bytes image = eecivImage();
    // ld REG_30, #$8FE6 ; add REG_34, REG_32, [REG_30]+
    putBytes(image, 0x1000, {0xA1, 0xE6, 0x8F, 0x30, 0x46, 0x31, 0x32, 0x34});
    EXPECT_EQ(add45(image), "Code: 1004 add REG_34, 32, [REG_30]+  addr=8FE6 fuel_base_table\n");

    // Changing the load's opcode byte leaves the add without its immediate load, and then nothing
    // is listed.
    image[0x1000] = 0xA0;
    EXPECT_EQ(add45(image), "");
}

// The scan advances one byte at a time rather than by instruction length, so the ld's destination
// byte at 0x1003 is decoded again and matches as addb: REG_F6 0x93A8 + 2 = 0x93AA.
TEST(Add45Loads, OperandsThatAreOpcodesMatchAgain) {
    Bytes image = eecivImage();
    // ld REG_77,$10[REG_F4] whose destination byte starts addb REG_30,$02[REG_F6].
    putBytes(image, 0x1000, {0xA3, 0xF4, 0x10, 0x77, 0xF6, 0x02, 0x30});
    EXPECT_EQ(add45(image), "Code: 1000 ld1 REG_77, $10[REG_F4]    addr=8FE6 fuel_base_table\n"
                            "Code: 1003 addb REG_30,$02[REG_F6]    addr=93AA \n");
}

// In a 0x9000-byte image the last start scanned is image 0x7FFD (CPU 0x9FFD); a load at 0x7FFE
// (CPU 0x9FFE) is not looked at.
TEST(Add45Loads, ScanStopsBelowCpu9FFEAndAtTheEndOfTheImage) {
    Bytes image = eecivImage(0x9000);
    putBytes(image, 0x7FFD, {0xA3, 0xFA, 0x01, 0x3C});
    EXPECT_EQ(add45(image), "Code: 7FFD ld1 REG_3C, $01[REG_FA]    addr=97A9 \n");
    Bytes above = eecivImage(0x9000);
    putBytes(above, 0x7FFE, {0xA3, 0xFA, 0x02, 0x3C});
    EXPECT_EQ(add45(above), "");

    // A load whose destination byte would lie past the end is not read.
    Bytes shortImage = eecivImage(0x1003);
    // The four-byte load needs offsets 0x1000 to 0x1003; with 0x1003 bytes its last byte is
    // missing, and with 0x1004 it is read.
    putBytes(shortImage, 0x1000, {0xA3, 0xFA, 0x00});
    EXPECT_EQ(add45(shortImage), "");
    Bytes exact = eecivImage(0x1004);
    putBytes(exact, 0x1000, {0xA3, 0xFA, 0x00, 0x3C});
    EXPECT_EQ(add45(exact), "Code: 1000 ld1 REG_3C, $00[REG_FA]    addr=97A8 \n");
}

TEST(Add45Loads, NothingBeforeTheStartIsRead) {
    // An add through an autoincremented pointer at offset 3 has no load four bytes before it.
    Bytes image = eecivImage(0x40);
    // Here the add sits at offset 3, so its load would have to start at offset -1; the scan does
    // not reach before the image and lists nothing.
    putBytes(image, 0, {0xA1, 0xE6, 0x8F, 0x46, 0x31, 0x32, 0x34});
    EXPECT_EQ(add45(image), "");
    Bytes shifted = eecivImage(0x40);
    // One filler byte moves the add to offset 4, where the ld at 0 is exactly four bytes in front.
    putBytes(shifted, 0, {0xA1, 0xE6, 0x8F, 0x30, 0x46, 0x31, 0x32, 0x34});
    EXPECT_EQ(add45(shifted), "Code: 0004 add REG_34, 32, [REG_30]+  addr=8FE6 fuel_base_table\n");
}

TEST(Add45Loads, AnImageWithoutThePointerTableSaysSo) {
    // 0x31 bytes of 0x45: the eight pointer words at 0x22 need 0x32 bytes, so the table is one
    // byte short.
    EXPECT_EQ(add45(Bytes(0x31, 0x45)),
              "No calibration pointer table: the image ends before 0x32.\n");
}

// ---- The limiter chain -------------------------------------------------------------------

// add REG_30, REG_F0, #$0120 sets up the pointer to the limiter words; two word compares of
// REG_AE (rpm) and four byte compares through REG_30 follow, with other code in between.
Bytes limiterImage() {
    Bytes image = eecivImage();
    putBytes(image, 0x2000, {0x45, 0x20, 0x01, 0xF0, 0x30}); // add REG_30, REG_F0, #$0120
    putBytes(image, 0x2005, {0x8A, 0x31, 0xAE});             // cmp REG_AE, [REG_30]+
    // Lies between compares of the chain; the scan jumps from one compare to the next, so this
    // load is never listed, unlike the one at 0x2070.
    putBytes(image, 0x2010, {0xA3, 0xFA, 0x00, 0x3C});       // passed over by the chain
    putBytes(image, 0x2020, {0x8A, 0x31, 0xAE});             // cmp REG_AE, [REG_30]+
    putBytes(image, 0x2030, {0x9A, 0x31, 0x3C});             // cmpb REG_3C, [REG_30]+
    putBytes(image, 0x2040, {0x9A, 0x31, 0x3C});
    putBytes(image, 0x2050, {0x9A, 0x31, 0x3C});
    putBytes(image, 0x2060, {0x9A, 0x30, 0x3E});       // cmpb REG_3E, [REG_30]
    // Comes after the sixth compare, where the scan resumes byte by byte.
    putBytes(image, 0x2070, {0xA3, 0xFA, 0x00, 0x3C}); // scanned again
    return image;
}

TEST(Add45Loads, LimiterChainNamesTheSixLimitsAndResumesAfterTheLast) {
    // Each step advances the limiter address by 2 from 0x8C00 + 0x0120 = 0x8D20, the
    // rev_limiter_rpm tag at image 6D20, and each step gets the next of the six limit names in
    // order.
    EXPECT_EQ(add45(limiterImage()),
              "Code: 2000 add REG_30, REG_F0, #$0120 addr=8D20 cols:0 rev_limiter_rpm\n"
              "Code: 2005 cmp REG_AE,[REG_30]+       addr=8D20 RPM LIMIT HALF FUEL ON\n"
              "Code: 2020 cmp REG_AE,[REG_30]+       addr=8D22 RPM LIMIT HALF FUEL OFF\n"
              "Code: 2030 cmpb REG_3C,[REG_30]+       addr=8D24 MPH LIMITER A ON\n"
              "Code: 2040 cmpb REG_3C,[REG_30]+       addr=8D26 MPH LIMITER A OFF\n"
              "Code: 2050 cmpb REG_3C,[REG_30]+       addr=8D28 MPH LIMITER B ON\n"
              "Code: 2060 cmpb REG_3E,[REG_2F]+       addr=8D2A MPH LIMITER B OFF\n"
              "Code: 2070 ld1 REG_3C, $00[REG_FA]    addr=97A8 \n");
}

TEST(Add45Loads, LimiterStepsThatDoNotFitWriteNothingAndTheChainGoesOn) {
    Bytes image = limiterImage();
    // Changing the register of the second word compare (0xAE to 0xAC) drops it; changing the
    // second byte compare's pointer (0x31 to 0x35) drops that one too. The steps left take the
    // addresses and names in sequence, 8D22 and 8D24 following 8D20, so a step that does not fit
    // uses up no limit.
    image[0x2022] = 0xAC; // the second word compare is not of REG_AE
    image[0x2041] = 0x35; // the second byte compare goes through another pointer
    EXPECT_EQ(add45(image),
              "Code: 2000 add REG_30, REG_F0, #$0120 addr=8D20 cols:0 rev_limiter_rpm\n"
              "Code: 2005 cmp REG_AE,[REG_30]+       addr=8D20 RPM LIMIT HALF FUEL ON\n"
              "Code: 2030 cmpb REG_3C,[REG_30]+       addr=8D22 MPH LIMITER A ON\n"
              "Code: 2050 cmpb REG_3C,[REG_30]+       addr=8D24 MPH LIMITER B ON\n"
              "Code: 2060 cmpb REG_3E,[REG_2F]+       addr=8D26 MPH LIMITER B OFF\n"
              "Code: 2070 ld1 REG_3C, $00[REG_FA]    addr=97A8 \n");
}

TEST(Add45Loads, LimiterChainCutShortByTheEndOfTheImageKeepsWhatItFound) {
    Bytes image = limiterImage();
    // At 0x2045 the byte compare at 0x2040 still fits (0x2040..0x2042), the one at 0x2050 does
    // not, and the lines found so far are kept.
    image.resize(0x2045); // ends after the first two byte compares
    EXPECT_EQ(add45(image),
              "Code: 2000 add REG_30, REG_F0, #$0120 addr=8D20 cols:0 rev_limiter_rpm\n"
              "Code: 2005 cmp REG_AE,[REG_30]+       addr=8D20 RPM LIMIT HALF FUEL ON\n"
              "Code: 2020 cmp REG_AE,[REG_30]+       addr=8D22 RPM LIMIT HALF FUEL OFF\n"
              "Code: 2030 cmpb REG_3C,[REG_30]+       addr=8D24 MPH LIMITER A ON\n"
              "Code: 2040 cmpb REG_3C,[REG_30]+       addr=8D26 MPH LIMITER A OFF\n");

    // A byte compare whose operands lie past the end is found but cannot be read.
    image.resize(0x2032);
    EXPECT_EQ(add45(image),
              "Code: 2000 add REG_30, REG_F0, #$0120 addr=8D20 cols:0 rev_limiter_rpm\n"
              "Code: 2005 cmp REG_AE,[REG_30]+       addr=8D20 RPM LIMIT HALF FUEL ON\n"
              "Code: 2020 cmp REG_AE,[REG_30]+       addr=8D22 RPM LIMIT HALF FUEL OFF\n");
}

TEST(Add45Loads, WordCompareWithoutACalibrationPointerInFrontStartsNoChain) {
    Bytes image = limiterImage();
    // With no pointer register in the add, no chain starts and the add itself is not listed; the
    // scan then reaches the load at 0x2010 as an ordinary match.
    image[0x2003] = 0xF1; // add REG_30, REG_F1, ... : no pointer register
    EXPECT_EQ(add45(image), "Code: 2010 ld1 REG_3C, $00[REG_FA]    addr=97A8 \n"
                            "Code: 2070 ld1 REG_3C, $00[REG_FA]    addr=97A8 \n");
}

// ---- Parse LOOM1 LST File -----------------------------------------------------------------

// A listing line with each text starting at its column, blanks between.
std::string columns(std::initializer_list<std::pair<std::size_t, std::string>> parts) {
    // resize pads with blanks up to the column and replace then overwrites from it, so a later
    // part starting inside an earlier one overwrites its characters.
    std::string line;
    for (const auto& [column, text] : parts) {
        line.resize(std::max(line.size(), column), ' ');
        line.replace(column, text.size(), text);
    }
    return line;
}

// Tags at the image offsets the listing names, with the scalings the editor shows.
DefFile loomDef() {
    // The addresses are image offsets; the listing's CPU addresses minus 0x2000 land on them. The
    // value is read from the image and scaled: xbp 10 divides by 2^10 and xmult multiplies.
    return makeDef(
        {{.name = "idle_rpm_offset", .addr = "0A10", .size = 2, .xbp = 10, .xmult = "0.7"},
         {.name = "rpm_limit", .addr = "6C10", .xmult = "32"},
         {.name = "spark_table", .addr = "6C20", .type = "Table"},
         {.name = "maf_function", .addr = "6C22", .size = 2, .type = "Function", .xmult = "0.5"}});
}

Bytes loomImage() {
    Bytes image = eecivImage();
    putWord(image, 0x0A10, 0x0800); // 2048 / 2^10 × 0.7
    image[0x6C10] = 200;            // × 32
    putWord(image, 0x6C22, 0x0101); // first word of a Function: 257 × 0.5
    return image;
}

// Every listing is annotated against loomImage, so REG_F0 starts at its pointer 0x8C00; the text
// is cut where the RAM pointer list begins.
std::string annotate(const std::string& listing, const DefFile& def = loomDef()) {
    const std::string text =
        analysis::ParseLoomListing(listing, "/lst/a9l.lst", loomImage(), def).text;
    // The pointer list at the end has its own test.
    return text.substr(0, text.find("\nRAM POINTERS\n"));
}

const std::string kLoadPointer =
    columns({{0, "2040: a1 00 2a 34"}, {24, "ld"}, {32, "REG_34,#$2A00"}}); // fifth form
const std::string kThreeOperand = columns(
    {{0, "2044: 47 35 10 30 32"}, {24, "ad3w"}, {32, "REG_30,REG_32,$10[REG_34]"}}); // first form

TEST(ParseLoomListing, IsWrittenBesideTheListingWithTheSuffixAndOpened) {
    // An empty listing still yields the report's file name, the listing path with "_lst" appended.
    const Report report = analysis::ParseLoomListing("", "/lst/a9l.lst", loomImage(), loomDef());
    EXPECT_EQ(report.file, fs::path("/lst/a9l.lst_lst"));
    EXPECT_TRUE(report.openViewer);
}

TEST(ParseLoomListing, PointerLoadSetsTheRegisterThatLaterIndexedLinesUse) {
    // ld REG_34,#$2A00 stores the CPU value 0x2A00 and is annotated as image 0A00. The indexed
    // line then reads 0x2A00 + 0x10 = 0x2A10, image 0A10, holding 0x0800: 2048 / 1024 × 0.7,
    // printed as 1.39999997615814.
    EXPECT_EQ(annotate(kLoadPointer + "\n" + kThreeOperand + "\n"),
              kLoadPointer + " 0A00 \n" + kThreeOperand +
                  "0A10  1.39999997615814  idle_rpm_offset\n");
}

// One listing line and the exact text expected after it; the line itself is kept unchanged in
// front.
struct LoomCase {
    const char* what;
    std::string line;
    std::string annotation; // appended to the line; "" when the line is copied unchanged
};

class LoomForm : public ::testing::TestWithParam<LoomCase> {};

TEST_P(LoomForm, AnnotatesTheAddressValueAndName) {
    const LoomCase& c = GetParam();
    // Each line is annotated alone, so only the registers set from the image's pointers, such as
    // REG_F0 = 0x8C00, hold values.
    EXPECT_EQ(annotate(c.line + "\n"), c.line + c.annotation + "\n");
}

// Examples: $10[REG_F0] is 0x8C10, image 6C10, byte 200 × 32 = 6400; $22 reads the word 0x0101 of
// the Function at 6C22, 257 × 0.5 = 128.5; the Table at 6C20 gets no value; #$0100 lies under
// 0x2000 and is printed as it is; an unknown mnemonic or parentheses instead of brackets leaves
// the line unannotated.
INSTANTIATE_TEST_SUITE_P(
    Forms, LoomForm,
    ::testing::Values(
        LoomCase{"immediate add of a pointer", columns({{24, "add"}, {32, "REG_30,REG_F0,#$0010"}}),
                 "6C10  6400  rpm_limit"},
        LoomCase{"word offset", columns({{24, "ld"}, {32, "REG_3C,$0012[REG_F0]"}}), "6C12 "},
        LoomCase{"byte offset", columns({{24, "ldb"}, {32, "REG_3C,$10[REG_F0]"}}),
                 "6C10  6400  rpm_limit"},
        LoomCase{"byte offset into the zero register",
                 columns({{24, "cmpb"}, {32, "ZERO,$20[REG_F0]"}}), "6C20    spark_table"},
        LoomCase{"word of a function", columns({{24, "cmp"}, {32, "REG_3C,$22[REG_F0]"}}),
                 "6C22  128.5  maf_function"},
        LoomCase{"a RAM address is not reduced", columns({{24, "ld"}, {32, "REG_36,#$0100"}}),
                 " 0100 "},
        LoomCase{"byte offset without a mnemonic it knows",
                 columns({{24, "push"}, {32, "REG_3C,$10[REG_F0]"}}), ""},
        LoomCase{"no index register marker", columns({{24, "ldb"}, {32, "REG_3C,$10(REG_F0)"}}),
                 ""},
        LoomCase{"plain code", columns({{0, "2050: f0"}, {24, "ret"}}), ""}),
    caseName<LoomCase>);

TEST(ParseLoomListing, IndexedAddressWrapsAt16Bits) {
    // The register keeps the CPU value 0xFFF0, annotated as image 0xDFF0.
    const std::string load = columns({{24, "ld"}, {32, "REG_36,#$FFF0"}});
    // 0xFFF0 + 0x20 = 0x10010 wraps to 0x0010, which is below 0x2000 and printed unreduced.
    const std::string use = columns({{24, "ad3w"}, {32, "REG_30,REG_32,$20[REG_36]"}});
    EXPECT_EQ(annotate(load + "\n" + use + "\n"), load + " DFF0 \n" + use + "0010 \n");
}

TEST(ParseLoomListing, EveryFormALineFitsWritesItsOwnLine) {
    // Three operands with an immediate: the first form indexes by [REG_F0], the second by
    // the first ",REG_" (REG_32, no pointer: 0000 + 1).
    const std::string both = columns({{24, "add"}, {32, "REG_30,REG_32,#$1[REG_F0]"}});
    // 0x8C00 + 1 = 0x8C01 gives image 6C01; REG_32 was never loaded, so the second form prints 0 +
    // 1.
    EXPECT_EQ(annotate(both + "\n"), both + "6C01 \n" + both + "0001 \n");
}

TEST(ParseLoomListing, LongLinesAreReadIn119CharacterPieces) {
    // kThreeOperand padded with blanks to exactly 119 characters, one read's worth, so its
    // annotation lands before the rest of the line.
    const std::string longLine = kThreeOperand + std::string(119 - kThreeOperand.size(), ' ');
    const std::string rest = " ; comment past the read limit";
    // The text after the first 119 characters is read as a line of its own that fits no form, so
    // it follows on a new line unchanged.
    EXPECT_EQ(annotate(kLoadPointer + "\n" + longLine + rest + "\n"),
              kLoadPointer + " 0A00 \n" + longLine + "0A10  1.39999997615814  idle_rpm_offset\n" +
                  rest + "\n");
    // A long line that fits no form comes out whole.
    const std::string plain = std::string(150, '-') + "\n";
    // A 150-character line fits no form and comes out unchanged.
    EXPECT_EQ(annotate(plain), plain);
}

TEST(ParseLoomListing, WindowsLineEndsAreTakenOffAnnotatedLinesOnly) {
    const std::string plain = columns({{24, "ret"}}) + "\r\n";
    // The annotated load loses its "\r" before the annotation, while the unmatched line keeps
    // "\r\n".
    EXPECT_EQ(annotate(kLoadPointer + "\r\n" + plain), kLoadPointer + " 0A00 \n" + plain);
}

TEST(ParseLoomListing, EndsWithTheRamPointersOfEveryRegisterButFF) {
    const std::string text =
        analysis::ParseLoomListing(kLoadPointer + "\n", "/lst/a9l.lst", loomImage(), loomDef())
            .text;
    // The marker string is 14 characters, so the substring at list + 14 starts at the first
    // register line.
    const std::size_t list = text.find("\nRAM POINTERS\n");
    ASSERT_NE(list, std::string::npos);
    const std::string pointers = text.substr(list + 14);
    // One line for each register 00 to FE: 255 lines, FF left out.
    EXPECT_EQ(std::count(pointers.begin(), pointers.end(), '\n'), 255);
    EXPECT_EQ(pointers.substr(0, 8), "00 0000\n");
    // REG_34 holds the 0x2A00 loaded by the listing; registers that were never loaded stay 0000.
    EXPECT_NE(pointers.find("\n33 0000\n34 2A00\n35 0000\n"), std::string::npos);
    // Pointer registers begin with the image's calibration pointers, REG_F0 = 0x8C00 and REG_F2 =
    // 0x8BF0.
    EXPECT_NE(pointers.find("\nEF 0000\nF0 8C00\nF1 0000\nF2 8BF0\n"), std::string::npos);
    // The last 16 characters are the two eight-character lines for FD and FE.
    EXPECT_EQ(pointers.substr(pointers.size() - 16), "FD 0000\nFE 9FF0\n");
}

// ---- Make Jump Table Dir List -------------------------------------------------------------

// ld REG_34, #$3000 ; push #$2120 ; call [REG_34]: the table at CPU 0x3000, image 0x1000.
Bytes jumpImage(const std::vector<std::uint16_t>& entries, std::size_t length = 0xE000) {
    // The loop condition writes an entry only if both of its bytes fit below the length, so short
    // images keep a partial table.
    Bytes image = eecivImage(length);
    // The word in the ld, 0x3000, is the table's CPU address, image 0x1000 with the bank at
    // 0x2000.
    putBytes(image, 0x100, {0xA1, 0x00, 0x30, 0x34, 0xC9, 0x20, 0x21, 0xCA, 0x34});
    for (std::size_t k = 0; k < entries.size() && 0x1000 + 2 * k + 1 < length; ++k)
        putWord(image, 0x1000 + 2 * k, entries[k]);
    return image;
}

// One entry's four-line comment block for the directive list, offset k in two hex digits.
std::string block(std::uint16_t entry, unsigned k) {
    const std::string stars(65, '*');
    const std::string e = strprintf("commentl    %04X", entry);
    return e + " " + stars + "\n" + e + strprintf("  Cycling Routine, offset %02X\n", k) + e +
           "  ?? \n" + e + " " + stars + "\n\n";
}

const std::string kLoopB = "\n**************** LOOP B ***********************\n";
const std::string kLoopC = "\n**************** LOOP C ***********************\n";

TEST(JumpTableDirList, WritesTheThreeLoopsAndWhereTheCodeGoesOn) {
    // Loop A runs until the first entry, 4000, appears again at offset 6 (LOOP B), and again at 0A
    // (LOOP C); loop C closes on 4200, the last entry of loop A, at 0E, and code resumes after it
    // at 0x3000 + 0x10 = 3010.
    const Report report = analysis::JumpTableDirList(
        jumpImage({0x4000, 0x4100, 0x4200, 0x4000, 0x4300, 0x4000, 0x4400, 0x4200, 0x5000}));
    EXPECT_EQ(report.file, fs::path("jump.txt"));
    EXPECT_TRUE(report.openViewer);
    EXPECT_TRUE(report.text.starts_with(
        "word        3000\n"
        "commentl    4000 *****************************************************************\n"
        "commentl    4000  Cycling Routine, offset 00\n"
        "commentl    4000  ?? \n"
        "commentl    4000 *****************************************************************\n"
        "\n"
        "commentl    4100 *****************************************************************\n"));
    EXPECT_EQ(report.text, "word        3000\n" + block(0x4000, 0) + block(0x4100, 2) +
                               block(0x4200, 4) + kLoopB + block(0x4000, 6) + block(0x4300, 8) +
                               kLoopC + block(0x4000, 0xA) + block(0x4400, 0xC) +
                               block(0x4200, 0xE) + "code        3010\n");
}

TEST(JumpTableDirList, LoopsAAndBStopAtOffsetFE) {
    std::vector<std::uint16_t> entries;
    // Entries 4000, 4002, ... with the offset added, so no entry repeats before 0x100.
    for (unsigned k = 0; k <= 0x102; k += 2)
        entries.push_back(static_cast<std::uint16_t>(0x4000 + k));
    // 40FE is the entry loop A ended with at offset FE, so meeting it again closes loop C and code
    // resumes at 0x3000 + 0x104.
    entries.back() = 0x40FE; // closes loop C at 0x102
    std::string expected = "word        3000\n";
    for (unsigned k = 0; k <= 0xFE; k += 2)
        expected += block(static_cast<std::uint16_t>(0x4000 + k), k);
    expected +=
        kLoopB + block(0x4100, 0x100) + kLoopC + block(0x40FE, 0x102) + "code        3104\n";
    EXPECT_EQ(analysis::JumpTableDirList(jumpImage(entries)).text, expected);
}

TEST(JumpTableDirList, LoopCThatNeverClosesStopsAfterOffsetFE) {
    // 4100 ends loop A at offset 2; the following entries never repeat it, so loop C runs to the
    // offset limit.
    std::vector<std::uint16_t> entries = {0x4000, 0x4100, 0x4000, 0x4000};
    for (unsigned k = 8; k <= 0x102; k += 2)
        entries.push_back(static_cast<std::uint16_t>(0x5000 + k));
    std::string expected = "word        3000\n" + block(0x4000, 0) + block(0x4100, 2) + kLoopB +
                           block(0x4000, 4) + kLoopC + block(0x4000, 6);
    for (unsigned k = 8; k <= 0xFE; k += 2)
        expected += block(static_cast<std::uint16_t>(0x5000 + k), k);
    expected += "Loop C did not close before offset 100\n";
    EXPECT_EQ(analysis::JumpTableDirList(jumpImage(entries)).text, expected);
}

TEST(JumpTableDirList, TableRunningPastTheEndOfTheImageStopsThere) {
    // Four entries fit: 0x1000 .. 0x1007 of a 0x1008-byte image.
    EXPECT_EQ(analysis::JumpTableDirList(jumpImage({0x4000, 0x4100, 0x4200, 0x4300}, 0x1008)).text,
              "word        3000\n" + block(0x4000, 0) + block(0x4100, 2) + block(0x4200, 4) +
                  block(0x4300, 6) +
                  "Loop A stopped at offset 08: the table lies outside the image\n");

    // A table address below the bank is outside the image as well.
    Bytes low = jumpImage({});
    // Overwrites the ld's word with 0x1F00, which lies below the bank's 0x2000 and so outside the
    // image.
    putWord(low, 0x101, 0x1F00);
    EXPECT_EQ(analysis::JumpTableDirList(low).text,
              "word        1F00\nLoop A stopped at offset 00: the table lies outside the image\n");
}

TEST(JumpTableDirList, WithoutAPushAndCallThereIsNoTable) {
    // Found only where a C9 byte has a CA three bytes on and the table word right before the C9.
    const std::string none = "No jump table found: no C9 with CA three bytes on in the image.\n";
    EXPECT_EQ(analysis::JumpTableDirList(eecivImage()).text, none);
    // The call must be three bytes after the push, and the push needs its word in front.
    Bytes early = eecivImage(0x40);
    // The C9 at offset 2 leaves no room for the two-byte word and the byte in front of it.
    putBytes(early, 0, {0x00, 0x30, 0xC9, 0x20, 0x21, 0xCA});
    EXPECT_EQ(analysis::JumpTableDirList(early).text, none);
    Bytes atEnd = eecivImage(0x40);
    // The C9 at 0x3D would need its CA at 0x40, one past the end of the 0x40-byte image.
    putBytes(atEnd, 0x3A, {0x00, 0x30, 0x34, 0xC9, 0x20, 0x21});
    EXPECT_EQ(analysis::JumpTableDirList(atEnd).text, none);
}

// ---- Get Switch From Text -----------------------------------------------------------------

TEST(SwitchFromText, CopiesEachLineNamingASwitchOnce) {
    // Lines containing "_sw" are kept: the upper-case "SW_" line and "ret" are dropped, the line
    // with two matches is written once, and the last line keeps its missing newline.
    const Report report = analysis::SwitchFromText("2040: ldb  R30,ac_sw_state\n"
                                                   "2044: ret\n"
                                                   "2046: jb   B0,R31,park_sw_on  ; crank_sw\n"
                                                   "2049: SW_UPPER_CASE\n"
                                                   "204C: last_sw");
    EXPECT_EQ(report.file, fs::path("switch.txt"));
    EXPECT_TRUE(report.openViewer);
    EXPECT_EQ(report.text, "2040: ldb  R30,ac_sw_state\n"
                           "2046: jb   B0,R31,park_sw_on  ; crank_sw\n"
                           "204C: last_sw");
}

TEST(SwitchFromText, LongLinesAreReadIn79CharacterPieces) {
    // Exactly 79 characters, so the first read ends at the dots and "tail\n" is read as its own
    // piece.
    const std::string first = "flag_sw" + std::string(72, '.'); // 79 characters
    // The 80 dashes split into 79 dashes, dropped, and "-x_sw\n", kept; the first piece had no
    // newline, so the kept text joins it directly.
    EXPECT_EQ(analysis::SwitchFromText(first + "tail\n" + std::string(80, '-') + "x_sw\n").text,
              first + std::string(1, '-') + "x_sw\n");
}

TEST(SwitchFromText, NoFileChosenGivesAnEmptyReport) {
    // Empty input yields empty text.
    EXPECT_EQ(analysis::SwitchFromText("").text, "");
}

// ---- Find Like  EEC4 Processors This Folder -----------------------------------------------

// A single-bank EEC-IV file with a processor ID at offset 2 and pointers at 0x22.
Bytes eecivFile(std::uint16_t id, std::uint16_t firstPointer) {
    // The ID word goes at offset 2 and only the first pointer is replaced; the other seven stay as
    // kPointers.
    Bytes file = eecivImage();
    putWord(file, 2, id);
    putWord(file, 0x22, firstPointer);
    return file;
}

TEST(LikeProcessorsInFolder, ListsTheBinsOfTheSameIdInNameOrder) {
    test::TempDir dir;
    test::writeBytes(dir / "b.bin", eecivFile(0x0622, 0x0108));
    // The .BIN and .bin endings both count as bins.
    test::writeBytes(dir / "A.BIN", eecivFile(0x0622, 0x8C00));
    test::writeBytes(dir / "c.Bin", eecivFile(0x0623, 0x8C00)); // another processor
    test::writeBytes(dir / "d.txt", eecivFile(0x0622, 0x8C00)); // not a bin
    // Three bytes end before the ID at offset 2..3 is complete, so the file is skipped.
    test::writeBytes(dir / "e.bin", {0x00, 0x00, 0x22});        // too short to hold an ID
    // A directory with a bin name is not read as a bin.
    fs::create_directory(dir / "f.bin");
    const Report report =
        analysis::LikeProcessorsInFolder(eecivFile(0x0622, 0x8C00), dir.path(), kByteOrderFord);
    EXPECT_EQ(report.file, fs::path("idlocate.txt"));
    EXPECT_TRUE(report.openViewer);
    // Each match prints the eight pointer words at 0x22 in hex, padded with blanks to four
    // characters, e.g. 0x0108 as " 108".
    EXPECT_EQ(report.text, "Files Found that match ID=0622\n\n"
                           "A.BIN\n"
                           "- 8C00  - 8BF0  - 8FD6  - 93A8  - 9430  - 97A8  - 9A7E  - 9FF0  \n\n"
                           "b.bin\n"
                           "-  108  - 8BF0  - 8FD6  - 93A8  - 9430  - 97A8  - 9A7E  - 9FF0  \n\n");
}

TEST(LikeProcessorsInFolder, ComparesImagesAsTheEditorLoadsThem) {
    // The four-bank example is stored in bank order; its image starts with bank 8.
    test::TempDir dir;
    // The file's raw bytes and the loaded image differ at offset 2, so the match proves the
    // folder's files are loaded the same way as the searched image.
    const fs::path example = fs::path(CALVANE_SOURCE_DIR) / "examples/bins/eec5_four_bank.bin";
    fs::copy_file(example, dir / "eec5_four_bank.bin");
    const Result<BinImage> open = BinImage::load(dir / "eec5_four_bank.bin", kByteOrderFord);
    ASSERT_TRUE(open);
    const Bytes file = test::readBytes(example);
    // The ID read from the loaded image must differ from the one read straight from the file.
    ASSERT_NE(open->imageBytes()[2] | open->imageBytes()[3] << 8, file[2] | file[3] << 8);
    const std::string found =
        analysis::LikeProcessorsInFolder(open->imageBytes(), dir.path(), kByteOrderFord).text;
    EXPECT_NE(found.find("\n\neec5_four_bank.bin\n- "), std::string::npos) << found;

    // With the other byte order every word of the image is swapped, the ID too.
    test::writeBytes(dir / "eec5_four_bank.bin", eecivFile(0x2206, 0x8C00));
    // The word 0x2206 written with Ford order reads as 0x0622 under GM order, and each pointer
    // comes out swapped, 0x8C00 as "  8C".
    EXPECT_EQ(
        analysis::LikeProcessorsInFolder(eecivFile(0x0622, 0x8C00), dir.path(), kByteOrderGm).text,
        "Files Found that match ID=0622\n\n"
        "eec5_four_bank.bin\n"
        "-   8C  - F08B  - D68F  - A893  - 3094  - A897  - 7E9A  - F09F  \n\n");
}

TEST(LikeProcessorsInFolder, ReportsProgressAndStopsWhenAsked) {
    test::TempDir dir;
    for (const char* name : {"1.bin", "2.bin", "3.bin"})
        test::writeBytes(dir / name, eecivFile(0x0622, 0x8C00));
    std::vector<std::pair<int, int>> calls;
    const std::string text =
        analysis::LikeProcessorsInFolder(eecivFile(0x0622, 0x8C00), dir.path(), kByteOrderFord,
                                         [&](int done, int total) {
                                             // Called after each file with the count done and the
                                             // total; returning false after the second stops the
                                             // search before 3.bin.
                                             calls.emplace_back(done, total);
                                             return done < 2;
                                         })
            .text;
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    // The file that was being handled when the callback said stop is still listed.
    EXPECT_NE(text.find("\n2.bin\n"), std::string::npos);
    EXPECT_EQ(text.find("3.bin"), std::string::npos);
}

TEST(LikeProcessorsInFolder, MissingFolderListsNothing) {
    // A folder that cannot be listed gives the header with no files.
    EXPECT_EQ(analysis::LikeProcessorsInFolder(eecivFile(0x0622, 0x8C00), "/no/such/folder",
                                               kByteOrderFord)
                  .text,
              "Files Found that match ID=0622\n\n");
    // Three bytes hold no whole word at offset 2, so no ID can be read and no search is made.
    EXPECT_EQ(
        analysis::LikeProcessorsInFolder(Bytes{0x00, 0x01, 0x02}, "/no/such/folder", kByteOrderFord)
            .text,
        "No processor ID: the image ends before offset 4.\n");
}

} // namespace
} // namespace calvane
