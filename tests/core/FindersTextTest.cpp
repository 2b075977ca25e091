// Byte Compare against a second bin, and the three text filters of the tag popup.

#include "EditFixture.h"
#include "analysis/ByteCompare.h"
#include "analysis/FindTxt.h"
#include "support/RealImages.h"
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
using Bytes = std::vector<std::uint8_t>;

// ---- Byte Compare ---------------------------------------------------------------------------

// A word scalar at 0x10, a 2 × 3 byte table at 0x20 (0x20 .. 0x25), and a later row that
// covers the table's first bytes again: the earlier row names them.
DefFile compareDef() {
    // A row's bytes come from addr, rows, cols and size. no_cells has zero rows and so covers no
    // byte.
    return makeDef(
        {{.name = "idle_rpm_neutral", .addr = "10", .size = 2},
         {.name = "spark_borderline", .addr = "20", .rows = 2, .cols = 3, .type = "Table"},
         {.name = "spark_borderline_row0", .addr = "20", .rows = 1, .cols = 3},
         {.name = "no_cells", .addr = "30", .rows = 0, .cols = 4}});
}

std::string compare(const Bytes& image, const Bytes& other) {
    return analysis::ByteCompare(image, other, compareDef()).text;
}

TEST(ByteCompare, IsChgsTxtWithoutViewerOrHeader) {
    const Bytes same(0x40, 0x5A);
    // Identical images give an empty text, with no lengths note and no lines.
    const Report report = analysis::ByteCompare(same, same, compareDef());
    EXPECT_EQ(report.file, fs::path("chgs.txt"));
    EXPECT_FALSE(report.openViewer);
    EXPECT_EQ(report.text, "");
}

TEST(ByteCompare, ListsEachDifferingByteWithTheFirstTagThatHoldsIt) {
    Bytes image(0x40, 0x00);
    Bytes other = image;
    other[0x05] = 0x7F; // before any tag
    other[0x11] = 0x03; // high byte of the word scalar
    other[0x12] = 0x01; // just after it
    other[0x20] = 0xA0; // table and the later row both cover it
    other[0x25] = 0x44; // the table's last byte
    other[0x30] = 0x09; // a row with no cells covers nothing
    image[0x3F] = 0xFF;
    // Each line prints the address as five hex digits, this image's byte, the other's byte and
    // then the first tag that covers it. So 0x20 goes to spark_borderline, the row listed before
    // spark_borderline_row0. 0x3F shows that a change in either direction is listed.
    EXPECT_EQ(compare(image, other), " Addr: 00005 From: 00 To: 7F Unknown Tag\n"
                                     " Addr: 00011 From: 00 To: 03 idle_rpm_neutral\n"
                                     " Addr: 00012 From: 00 To: 01 Unknown Tag\n"
                                     " Addr: 00020 From: 00 To: A0 spark_borderline\n"
                                     " Addr: 00025 From: 00 To: 44 spark_borderline\n"
                                     " Addr: 00030 From: 00 To: 09 Unknown Tag\n"
                                     " Addr: 0003F From: FF To: 00 Unknown Tag\n");
}

TEST(ByteCompare, ComparesOnlyTheLengthBothImagesHaveAndSaysByHowMuchTheyDiffer) {
    Bytes shorter(0x12, 0x00);
    Bytes longer(0x40, 0x00);
    shorter[0x11] = 0x22;
    longer[0x30] = 0x99; // beyond the shorter image: never listed
    // The note comes before any byte lines. It gives both lengths in decimal and the gap, 64 − 18
    // = 46, worded as more or fewer from this image's side.
    EXPECT_EQ(compare(shorter, longer), "Lengths differ: this image holds 18 bytes, the other 64 "
                                        "(46 more); only the first 18 bytes are compared\n"
                                        " Addr: 00011 From: 22 To: 00 idle_rpm_neutral\n");
    EXPECT_EQ(compare(longer, shorter), "Lengths differ: this image holds 64 bytes, the other 18 "
                                        "(46 fewer); only the first 18 bytes are compared\n"
                                        " Addr: 00011 From: 00 To: 22 idle_rpm_neutral\n");
    // An empty image compares nothing but still gets the note.
    EXPECT_EQ(compare(Bytes{}, longer), "Lengths differ: this image holds 0 bytes, the other 64 "
                                        "(64 more); only the first 0 bytes are compared\n");
}

// The second bin as a file of 256 bytes: its image is padded to 56 KB, and only the 256 bytes
// the file holds are compared, not the padding.
TEST(ByteCompare, ARealBinAgainstItsFirst256BytesComparesThose256Bytes) {
    const std::optional<BinImage> a9l = test::loadRealImage("A9L.BIN");
    if (!a9l)
        GTEST_SKIP() << "real images not available";
    const auto file = readFileBytes(fs::path(CALVANE_REALDATA_DIR) / "A9L.BIN");
    ASSERT_TRUE(file);
    // The first 256 file bytes are loaded as a bin of their own. The next checks show its image
    // length padded to 0xE000, while filledBytes holds only the 256 bytes read.
    const BinImage cut =
        BinImage::fromFileBytes(std::span(*file).first(256), "cut.bin", kByteOrderFord);
    ASSERT_EQ(cut.imageLength(), 0xE000u);
    EXPECT_EQ(cut.filledBytes().size(), 256u);
    const DefFile none;
    // The first 256 bytes are equal, so only the note is written.
    EXPECT_EQ(analysis::ByteCompare(a9l->filledBytes(), cut.filledBytes(), none).text,
              "Lengths differ: this image holds 57344 bytes, the other 256 (57088 fewer); only "
              "the first 256 bytes are compared\n");
    // A changed byte among the 256 is still listed after the note.
    Bytes changed(file->begin(), file->begin() + 256);
    // Flipping the low bit of the last of the 256 bytes yields exactly one line, with both byte
    // values taken from the data.
    changed[0xFF] ^= 0x01;
    const BinImage edited = BinImage::fromFileBytes(changed, "cut.bin", kByteOrderFord);
    EXPECT_EQ(analysis::ByteCompare(edited.filledBytes(), a9l->filledBytes(), none).text,
              strprintf("Lengths differ: this image holds 256 bytes, the other 57344 (57088 "
                        "more); only the first 256 bytes are compared\n"
                        " Addr: 000FF From: %02X To: %02X Unknown Tag\n",
                        changed[0xFF], (*file)[0xFF]));
}

TEST(ByteCompare, ATagThatRunsPastTheImageStillNamesItsBytesInside) {
    // maf_transfer starts at 0xE with 32 × 2 cells of 2 bytes, so it runs far past the 16-byte
    // image, yet 0xE and 0xF still name it.
    const DefFile def = makeDef({{.name = "maf_transfer",
                                  .addr = "E",
                                  .size = 2,
                                  .rows = 32,
                                  .cols = 2,
                                  .type = "Function"},
                                 {.name = "beyond", .addr = "400", .rows = 1, .cols = 1}});
    const Bytes image(0x10, 0x00);
    const Bytes other(0x10, 0x01);
    const std::string text = analysis::ByteCompare(image, other, def).text;
    // 41 is the length of the first line, for byte 0, which no tag covers.
    EXPECT_EQ(text.substr(0, 41), " Addr: 00000 From: 00 To: 01 Unknown Tag\n");
    EXPECT_NE(text.find(" Addr: 0000D From: 00 To: 01 Unknown Tag\n"
                        " Addr: 0000E From: 00 To: 01 maf_transfer\n"
                        " Addr: 0000F From: 00 To: 01 maf_transfer\n"),
              std::string::npos);
}

TEST(ByteCompare, ARealEecvImageAgainstAnEecivOneDiffersOnlyWithinTheShorterImage) {
    const std::optional<BinImage> cbr2 = test::loadRealImage("CBR2.bin");
    const std::optional<BinImage> a9l = test::loadRealImage("A9L.BIN");
    if (!cbr2 || !a9l)
        GTEST_SKIP() << "real images not available";
    const std::string text =
        analysis::ByteCompare(
            cbr2->imageBytes(), a9l->imageBytes(),
            makeDef({{.name = "whole_bank", .addr = "0", .rows = 0xE0, .cols = 0x100}}))
            .text;
    const std::string note = "Lengths differ: this image holds 229376 bytes, the other 57344 "
                             "(172032 fewer); only the first 57344 bytes are compared\n";
    ASSERT_EQ(text.substr(0, note.size()), note);
    std::size_t lines = 0;
    // Walks the lines after the note, each running from at to the next newline. Characters 7 to 11
    // of a line hold the address.
    for (std::size_t at = note.size(); at < text.size(); at = text.find('\n', at) + 1) {
        const std::string line = text.substr(at, text.find('\n', at) - at);
        EXPECT_LT(std::stoul(line.substr(7, 5), nullptr, 16), 0xE000u) << line;
        EXPECT_EQ(line.substr(line.size() - 11), " whole_bank") << line;
        ++lines;
    }
    EXPECT_GT(lines, 0xE000u / 2); // two different strategies differ almost everywhere
    // An image compared with itself gives an empty text.
    EXPECT_EQ(analysis::ByteCompare(a9l->imageBytes(), a9l->imageBytes(), DefFile()).text, "");
}

// ---- Find Txt filters ----------------------------------------------------------------------

// Lines of a disassembler listing; which of them each filter keeps.
const std::string kListing = "  0123  a3 f4 10 30    ld   R30,[REG_F4+10]\n"     // 0
                             "  0127  b3 f9 04 32    ldb  R32,[REG_F8+4]\n"      // 1
                             "  012b  47 f8 06 32 34 add  R34, F8, 06\n"         // 2
                             "  0130  45 10 00 fe 36 add  R36, FE, 0010\n"       // 3
                             "  0135  45 20 00 f0 36 add  R36, F0, 0020\n"       // 4
                             "  013a  a3 fe 00 38    ld   R38,[REG_FE] REG_F8\n" // 5
                             "  013e  f0             ret\n";                     // 6

struct TxtCase {
    analysis::TxtFilter filter;
    const char* file;
    std::vector<int> kept;
};

class FindTxtFilter : public ::testing::TestWithParam<TxtCase> {};

TEST_P(FindTxtFilter, CopiesEveryLineThatNamesItsRegisterOnce) {
    const TxtCase& c = GetParam();
    std::vector<std::string> lines;
    // Splits kListing into lines, each keeping its newline, so expected is the kept lines joined
    // in their listing order.
    for (std::size_t at = 0; at < kListing.size();) {
        const std::size_t end = kListing.find('\n', at) + 1;
        lines.push_back(kListing.substr(at, end - at));
        at = end;
    }
    std::string expected;
    for (const int k : c.kept)
        expected += lines[static_cast<std::size_t>(k)];
    const Report report = analysis::FindTxt(c.filter, kListing);
    EXPECT_EQ(report.file, fs::path(c.file));
    EXPECT_TRUE(report.openViewer);
    EXPECT_EQ(report.text, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, FindTxtFilter,
    ::testing::Values(TxtCase{analysis::TxtFilter::RegF4, "reg_f4.txt", {0}},
                      TxtCase{analysis::TxtFilter::RegF8Spark, "reg_f8.txt", {1, 2, 5}},
                      TxtCase{analysis::TxtFilter::RegFeSpark, "reg_fe.txt", {3, 4, 5}}));

TEST(FindTxt, ALongLineIsReadInPiecesOf79AndOnlyThePieceThatNamesTheRegisterIsCopied) {
    // The 79 dashes fill the first piece exactly, so the tail starts the second piece and is
    // copied on its own.
    const std::string head(79, '-');
    const std::string tail = "  ld R30,[REG_F4+10]\n";
    EXPECT_EQ(analysis::FindTxt(analysis::TxtFilter::RegF4, head + tail).text, tail);
    // A name cut in two by the piece boundary is found in neither piece.
    const std::string cut = std::string(76, '-') + "REG_F4\n";
    EXPECT_EQ(analysis::FindTxt(analysis::TxtFilter::RegF4, cut).text, "");
}

TEST(FindTxt, NoChosenFileGivesAnEmptyReportThatIsStillShown) {
    // An empty text stands for no chosen file. The report still targets reg_fe.txt and asks for
    // the viewer.
    const Report report = analysis::FindTxt(analysis::TxtFilter::RegFeSpark, "");
    EXPECT_EQ(report.file, fs::path("reg_fe.txt"));
    EXPECT_TRUE(report.openViewer);
    EXPECT_EQ(report.text, "");
}

} // namespace
} // namespace calvane
