// The explorer's LOAD: headers, conversions, function mode, pull-back, the cap on huge requests,
// column widths and yellow cells; the wheel and click helpers; and the view of real A9L data.

#include "explorer/ExplorerView.h"
#include "support/FinderImages.h"
#include "util/Format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace calvane::test {
namespace {

using explorer::ExplorerFields;
using explorer::ExplorerView;
using explorer::loadView;

// Unsigned word fields with the shape given; every other field keeps its ExplorerFields default.
ExplorerFields wordFields(std::string address, std::string rows, std::string cols) {
    ExplorerFields fields;
    fields.address = std::move(address);
    fields.rows = std::move(rows);
    fields.cols = std::move(cols);
    fields.data_type = "2 Unsigned Bytes";
    return fields;
}

// Collects one column's texts from every row, header row 0 included, so expectations list the
// header cell first.
std::vector<std::string> column(const TextGrid& grid, int col) {
    std::vector<std::string> texts;
    for (int r = 0; r < grid.rowCount(); ++r)
        texts.push_back(grid.cell(r, col));
    return texts;
}

// Two word columns make each row 4 bytes, so the addresses in column 0 step by 4 and the header
// row gives each column's byte offset within the row, 0 and 2; the fixed row and column hold these
// headers.
TEST(ExplorerLoad, SevenRowsOfWordPairsAt7160HaveRowAndByteOffsetHeaders) {
    const Bytes image(0xE000, 0x00);
    const ExplorerView view = loadView(image, wordFields("7160", "7", "2"));
    EXPECT_EQ(column(view.grid, 0), (std::vector<std::string>{"", "7160", "7164", "7168", "716C",
                                                              "7170", "7174", "7178"}));
    EXPECT_EQ(view.grid.row(0), (TextGrid::Row{"", "0", "2"}));
    EXPECT_EQ(view.start, 0x7160u);
    EXPECT_TRUE(view.functionMode);
    EXPECT_EQ(view.bpLabel, "X,Y BP");
    EXPECT_EQ(view.grid.fixedRows(), 1);
    EXPECT_EQ(view.grid.fixedCols(), 1);

    // Three signed bytes make rows 3 bytes long, so the second row starts at 7163; with three
    // columns the view is a table, not a function.
    ExplorerFields bytes = wordFields("7160", "2", "3");
    bytes.data_type = "1 Signed Byte";
    const ExplorerView table = loadView(image, bytes);
    EXPECT_EQ(table.grid.row(0), (TextGrid::Row{"", "0", "1", "2"}));
    EXPECT_EQ(column(table.grid, 0), (std::vector<std::string>{"", "7160", "7163"}));
    EXPECT_FALSE(table.functionMode);
    EXPECT_EQ(table.bpLabel, "BP");
}

// One stored word, its type, x point and multiplier, with the text the first data cell should
// show.
struct ConversionCase {
    const char* what;
    std::uint16_t word;
    const char* type;
    const char* xbp;
    const char* multiplier;
    const char* shown;
};

// Shown values are the raw number divided by 2 to the x point, then times the multiplier, printed
// without trailing zeros: 0x0300 = 768 / 256 = 3, and point -1 doubles 768 to 1536; 0x1E61 = 7777
// × 0.01 = 77.77; signed 0xFF38 = -200 / 4 = -50 while unsigned 65336 / 4 = 16334; 0x0080 as an
// unsigned byte is 128 / 128 × 14.7 = 14.7.
TEST(ExplorerLoad, ValuesAreScaledByBinaryPointThenMultiplier) {
    const std::vector<ConversionCase> cases = {
        {"point 8", 0x0300, "2 Unsigned Bytes", "8", "1", "3"},
        {"point -1", 0x0300, "2 Unsigned Bytes", "-1", "1", "1536"},
        {"point 8, multiplier 0.5", 0x0300, "2 Unsigned Bytes", "8", "0.5", "1.5"},
        {"percent counts", 0x1E61, "2 Unsigned Bytes", "0", "0.01", "77.77"},
        {"Celsius steps in Fahrenheit", 0x0019, "2 Unsigned Bytes", "0", "1.8", "45"},
        {"A/D counts to volts", 0x03FF, "2 Unsigned Bytes", "0", "0.004887585532746823", "5"},
        {"signed word with point 2", 0xFF38, "2 Signed Bytes", "2", "1", "-50"},
        {"the same word unsigned", 0xFF38, "2 Unsigned Bytes", "2", "1", "16334"},
        {"signed byte", 0x0080, "1 Signed Byte", "0", "1", "-128"},
        {"unsigned byte at point 7 as lambda to AFR", 0x0080, "1 Unsigned Byte", "7", "14.7",
         "14.7"},
    };
    for (const ConversionCase& c : cases) {
        Bytes image(0x100, 0x00);
        // putWord stores the low byte first, so the byte types read 0x80 at 0x40.
        putWord(image, 0x40, c.word);
        ExplorerFields fields = wordFields("40", "1", "1");
        fields.data_type = c.type;
        fields.xbp = c.xbp;
        fields.multiplier = c.multiplier;
        // Cell (1, 1) is the first data cell: row 0 and column 0 hold headers.
        EXPECT_EQ(loadView(image, fields).grid.cell(1, 1), c.shown) << c.what;
    }
}

// In function mode the first column takes data_type and xbp, the second data_type2 and ybp: the
// same FFFF reads 65535 in X and -1 in Y.
TEST(ExplorerLoad, FunctionModeReadsTheSecondColumnWithItsOwnSignAndPoint) {
    Bytes image(0x100, 0x00);
    putWord(image, 0x20, 0xFFFF);
    putWord(image, 0x22, 0xFFFF);
    putWord(image, 0x24, 0x0C00); // X 3 at point 10
    putWord(image, 0x26, 0x0300); // Y 3 at point 8
    ExplorerFields fields = wordFields("20", "2", "2");
    fields.data_type2 = "Signed";
    ExplorerView view = loadView(image, fields);
    EXPECT_EQ(view.grid.row(1), (TextGrid::Row{"0020", "65535", "-1"}));
    // Of these two cells only the Y value -1 is yellow.
    EXPECT_FALSE(view.isYellow(1, 1));
    EXPECT_TRUE(view.isYellow(1, 2));

    fields.xbp = "10";
    fields.ybp = "8";
    view = loadView(image, fields);
    // X 0x0C00 = 3072 / 2^10 and Y 0x0300 = 768 / 2^8 both show 3.
    EXPECT_EQ(view.grid.row(2), (TextGrid::Row{"0024", "3", "3"}));

    // Three columns are a table: every cell takes xbp and the sign of data_type.
    fields.cols = "3";
    view = loadView(image, fields);
    // 65535 / 1024 = 63.9990234375 in the first two cells, and 0x0C00 / 1024 = 3 in the third,
    // which ignores ybp.
    EXPECT_EQ(view.grid.row(1), (TextGrid::Row{"0020", "63.9990234375", "63.9990234375", "3"}));
}

TEST(ExplorerLoad, MarkerValuesAreYellowAsShownTextReadAsAnInteger) {
    Bytes image(0x100, 0x00);
    plant(image, 0x10, {0xFF, 0x7F, 0xFE, 0x01});
    putWord(image, 0x14, 0x7FFF);
    ExplorerFields bytes = wordFields("10", "1", "4");
    bytes.data_type = "1 Unsigned Byte";
    const ExplorerView view = loadView(image, bytes);
    // Of the bytes 255, 127, 254 and 1 only 255 is yellow.
    EXPECT_EQ(view.grid.row(1), (TextGrid::Row{"0010", "255", "127", "254", "1"}));
    EXPECT_EQ((std::vector<bool>{view.isYellow(1, 1), view.isYellow(1, 2), view.isYellow(1, 3),
                                 view.isYellow(1, 4)}),
              (std::vector<bool>{true, false, false, false}));

    ExplorerFields words = wordFields("14", "1", "1");
    EXPECT_TRUE(loadView(image, words).isYellow(1, 1)); // 32767
    // The multiplier changes the shown text of the same word, and 16383.5 is not read as an
    // integer.
    words.multiplier = "0.5";
    EXPECT_FALSE(loadView(image, words).isYellow(1, 1)); // 16383.5
    // A signed byte FF is -1; at point 1 it shows -0.5, which reads as the integer 0.
    bytes.address = "10";
    bytes.cols = "1";
    bytes.data_type = "1 Signed Byte";
    // FF as a signed byte shows -1, which is yellow.
    EXPECT_TRUE(loadView(image, bytes).isYellow(1, 1));
    bytes.xbp = "1";
    EXPECT_EQ(loadView(image, bytes).grid.cell(1, 1), "-0.5");
    EXPECT_FALSE(loadView(image, bytes).isYellow(1, 1));
}

TEST(ExplorerLoad, AStartTooCloseToTheEndIsPulledBackSoThatEveryWordFits) {
    Bytes image(0x100, 0x00);
    putWord(image, 0xFE, 0x1234);
    // 7 × 2 words need 28 bytes: 0x100 - 28 = 0xE4.
    const ExplorerView view = loadView(image, wordFields("F0", "7", "2"));
    EXPECT_EQ(view.start, 0xE4u);
    EXPECT_EQ(view.grid.cell(1, 0), "00E4");
    // Row 7 starts at 0xE4 + 6 × 4 = 0xFC, so its Y cell is the word at 0xFE, 0x1234 = 4660.
    EXPECT_EQ(view.grid.cell(7, 2), "4660");
    // Far beyond the end, too.
    EXPECT_EQ(loadView(image, wordFields("7FFFF", "7", "2")).start, 0xE4u);
}

// Five bytes cannot hold 7 rows of 28 bytes, so the start drops to 0; a second row would start at
// 4, where only one byte is left, so it is not made.
TEST(ExplorerLoad, ATableLargerThanTheImageStartsAtZeroAndLeavesCellsPastTheEndEmpty) {
    const Bytes image = {0x01, 0x00, 0x02, 0x00, 0x03};
    const ExplorerView view = loadView(image, wordFields("4", "7", "2"));
    EXPECT_EQ(view.start, 0u);
    // Two whole words and a lone byte: one full row, one with an empty Y.
    ASSERT_EQ(view.rows, 1);
    EXPECT_EQ(view.grid.row(1), (TextGrid::Row{"0000", "1", "2"}));

    // Seven bytes hold three whole words: the second row gets its X and an empty Y, and the last
    // byte is not shown.
    const Bytes odd = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04};
    const ExplorerView two = loadView(odd, wordFields("0", "7", "2"));
    ASSERT_EQ(two.rows, 2);
    EXPECT_EQ(two.grid.row(2), (TextGrid::Row{"0004", "3", ""}));
    // The empty cell is not yellow.
    EXPECT_FALSE(two.isYellow(2, 2));

    // An empty image gives no rows.
    EXPECT_EQ(loadView(Bytes{}, wordFields("7160", "7", "2")).rows, 0);
}

// 0x40000 = 262144 bytes and 8 × 32767 = 262136, leaving 8 bytes for a ninth row, so cells 1 to 8
// of row 9 are filled and the ninth is empty.
TEST(ExplorerLoad, TheLargestRequestMakesNoMoreCellsThanTheImageCanFill) {
    const Bytes image(0x40000, 0x00);
    ExplorerFields fields = wordFields("0", "32767", "32767");
    fields.data_type = "1 Unsigned Byte";
    const ExplorerView view = loadView(image, fields);
    EXPECT_EQ(view.cols, 32767);
    EXPECT_EQ(view.rows, 9); // 0x40000 bytes fill 8 rows of 32767 and part of a ninth
    EXPECT_EQ(view.grid.cell(8, 32767), "0");
    EXPECT_EQ(view.grid.cell(9, 8), "0");
    EXPECT_EQ(view.grid.cell(9, 9), "");

    // Past the spin buttons' limits the counts are held at them.
    fields.rows = "100000";
    fields.cols = "-3";
    EXPECT_EQ(loadView(image, fields).rows, 32767);
    EXPECT_EQ(loadView(image, fields).cols, 0);
}

// 0xFFFF × 0.01 = 655.35 is the longest text; widths work out as 8 per character plus 5, so 4
// characters give 37 and 6 give 53.
TEST(ExplorerLoad, ColumnWidthsFollowTheLongestTextSoFarAndSizeTheGrid) {
    Bytes image(0x100, 0x00);
    putWord(image, 0x10, 0xFFFF);
    putWord(image, 0x12, 0x0001);
    putWord(image, 0x14, 0x0002);
    ExplorerFields fields = wordFields("10", "1", "3");
    fields.multiplier = "0.01";
    const ExplorerView view = loadView(image, fields);
    EXPECT_EQ(view.grid.row(1), (TextGrid::Row{"0010", "655.35", "0.01", "0.02"}));
    // 4 characters, then 6 for every later column however short its own texts are.
    EXPECT_EQ(view.columnWidths, (std::vector<int>{37, 53, 53, 53}));
    // The grid width is 25 plus every column width plus 4, and the height 26 per row counting the
    // header row.
    EXPECT_EQ(view.gridWidth(), 25 + 37 + 53 * 3 + 4);
    EXPECT_EQ(view.gridHeight(), 26 * 2);

    // Short texts still get three characters: without rows only the headers are measured.
    const ExplorerView noRows = loadView(Bytes(4, 0x00), wordFields("0", "0", "1"));
    EXPECT_EQ(noRows.columnWidths, (std::vector<int>{29, 29}));
}

// The wheel moves the address by one element, 2 bytes for words and 1 for bytes, and does not go
// below 0000; results have four hexadecimal digits.
TEST(ExplorerLoad, TheWheelMovesByOneElementAndAClickNamesTheCellsAddress) {
    ExplorerFields fields = wordFields("7160", "7", "2");
    EXPECT_EQ(explorer::wheelAddress(fields, 1), "7162");
    EXPECT_EQ(explorer::wheelAddress(fields, -1), "715E");
    fields.data_type = "1 Signed Byte";
    EXPECT_EQ(explorer::wheelAddress(fields, 1), "7161");
    fields.address = "0";
    EXPECT_EQ(explorer::wheelAddress(fields, -1), "0000");

    const Bytes image(0xE000, 0x00);
    const ExplorerView view = loadView(image, wordFields("7160", "7", "2"));
    // A cell's address is the start plus 4 bytes per row below the first and 2 per column after
    // the first: (3, 2) is 7160 + 8 + 2 = 716A.
    EXPECT_EQ(explorer::cellAddress(view, 1, 1), "7160");
    EXPECT_EQ(explorer::cellAddress(view, 1, 2), "7162");
    EXPECT_EQ(explorer::cellAddress(view, 3, 2), "716A");
    // The header row, the address column and a row past the 7 loaded rows name no address.
    EXPECT_EQ(explorer::cellAddress(view, 0, 1), std::nullopt);
    EXPECT_EQ(explorer::cellAddress(view, 1, 0), std::nullopt);
    EXPECT_EQ(explorer::cellAddress(view, 8, 1), std::nullopt);
}

// A word tag with an unsigned X and a signed Y gives the word type plus "Signed" for the second
// column, a six-digit address and a multiplier of 1.
TEST(ExplorerLoad, ATagOpensTheExplorerWithItsShapeAndTypes) {
    TagDef tag;
    tag.addr = 0x6DE2;
    tag.size = 2;
    tag.xsign = 0;
    tag.ysign = 1;
    tag.xbp = 12;
    tag.ybp = 2;
    tag.rows = 30;
    tag.cols = 2;
    ExplorerFields fields = explorer::fieldsForTag(tag);
    EXPECT_EQ(fields.address, "006DE2");
    EXPECT_EQ(fields.rows, "30");
    EXPECT_EQ(fields.cols, "2");
    EXPECT_EQ(fields.xbp, "12");
    EXPECT_EQ(fields.ybp, "2");
    EXPECT_EQ(fields.data_type, "2 Unsigned Bytes");
    EXPECT_EQ(fields.data_type2, "Signed");
    EXPECT_EQ(fields.multiplier, "1");

    // A byte tag takes the first sign from xsign and the second from ysign.
    tag.size = 1;
    tag.xsign = 1;
    tag.ysign = 0;
    fields = explorer::fieldsForTag(tag);
    EXPECT_EQ(fields.data_type, "1 Signed Byte");
    EXPECT_EQ(fields.data_type2, "Unsigned");
}

// ---------------------------------------------------------------------------------------
// Real data: A9L's calibration pages, as the bytes of its file.

std::optional<Bytes> a9lBytes() {
    // Gives nothing when the file is absent or cannot be read, which makes the real-data tests
    // skip.
    const auto path = std::filesystem::path(CALVANE_REALDATA_DIR) / "A9L.BIN";
    if (!fileExists(path))
        return std::nullopt;
    auto bytes = readFileBytes(path);
    return bytes ? std::optional<Bytes>(std::move(*bytes)) : std::nullopt;
}

// Prints the grid as tab-separated lines to standard output, so the loaded table can be read in
// the test log.
void printView(const ExplorerView& view) {
    for (int r = 0; r < view.grid.rowCount(); ++r) {
        for (int c = 0; c < view.grid.colCount(); ++c)
            std::cout << (c ? "\t" : "") << view.grid.cell(r, c);
        std::cout << "\n";
    }
}

TEST(ExplorerRealData, EachA9lCalibrationPageStartsWithTheAddressOfTheNext) {
    const auto image = a9lBytes();
    if (!image)
        GTEST_SKIP() << "no real data";
    // The pointers at 0x22, as words, one row each.
    const ExplorerView pointers = loadView(*image, wordFields("22", "8", "1"));
    std::vector<std::uint32_t> pages;
    for (int r = 1; r <= 8; ++r)
        pages.push_back(static_cast<std::uint32_t>(std::stoul(pointers.grid.cell(r, 1))) - 0x2000);
    EXPECT_EQ(pages.front(), 0x6C00u);
    EXPECT_EQ(pages.back(), 0x7E5Au);
    // At each page's pointer, the first word is the CPU address of the next page.
    for (std::size_t k = 0; k + 1 < pages.size(); ++k) {
        // Each page but the last loads the one word at its offset, which must equal the next
        // page's offset plus 0x2000.
        const ExplorerView page = loadView(*image, wordFields(hexAddr(pages[k]), "1", "1"));
        EXPECT_EQ(std::stoul(page.grid.cell(1, 1)), pages[k + 1] + 0x2000) << hexAddr(pages[k]);
    }
}

TEST(ExplorerRealData, A9lsMafFunctionInTheFirstPageShowsFallingVoltsAndFlow) {
    const auto image = a9lBytes();
    if (!image)
        GTEST_SKIP() << "no real data";
    // 30 pairs of words from 0x6DE2 up to the second page at 0x6E5A: volts at point 12.
    ExplorerFields fields = wordFields("6DE2", "30", "2");
    // Point 12 scales the volts column: FFFF / 4096 = 15.999755859375 in row 1.
    fields.xbp = "12";
    const ExplorerView view = loadView(*image, fields);
    printView(view);
    EXPECT_EQ(view.grid.cell(1, 1), "15.999755859375"); // the FFFF end marker
    EXPECT_EQ(view.grid.cell(2, 1), "4.76806640625");
    // Row 30 starts 29 × 4 = 0x74 bytes after 6DE2, at 6E56.
    EXPECT_EQ(view.grid.cell(30, 0), "6E56");
    // Row 1 is the marker, so the check starts at row 2; 5.0 caps the first volts and 1e9 leaves
    // the first flow unbounded.
    double previousVolts = 5.0;
    double previousFlow = 1e9;
    for (int r = 2; r <= 30; ++r) {
        const double volts = std::stod(view.grid.cell(r, 1));
        const double flow = std::stod(view.grid.cell(r, 2));
        // Neither column may rise from row to row, volts staying at or above 0 and flow above 0.
        EXPECT_LE(volts, previousVolts) << r;
        EXPECT_GE(volts, 0.0) << r;
        EXPECT_LE(flow, previousFlow) << r;
        EXPECT_GT(flow, 0.0) << r;
        previousVolts = volts;
        previousFlow = flow;
    }
}

} // namespace
} // namespace calvane::test
