// Workbooks written here and read back in-process: texts, empty cells, sizes, several
// sheets, a shared string table long enough to need CONTINUE records.

#include "../core/support/TempDir.h"
#include "BiffRecords.h"
#include "OleContainer.h"
#include "support/XlsTestSupport.h"

#include <gtest/gtest.h>

namespace calvane::xls {
namespace {

using calvane::test::TempDir;
using test::makeSheet;

// On a failed write or read, this records a test failure and returns an empty Workbook, so the
// caller's sheet-count assertion stops the test.
Workbook writeAndRead(const Workbook& book) {
    TempDir dir;
    const auto file = dir / "book.xls";
    const Status written = writeWorkbook(file, book);
    EXPECT_TRUE(written.ok()) << written.message();
    Result<Workbook> read = readWorkbook(file);
    EXPECT_TRUE(read.ok()) << read.message();
    return read.ok() ? *read : Workbook();
}

// Covers non-ASCII names and texts, including a character outside the Basic Multilingual Plane
// that takes two UTF-16 units. It also covers empty cells and rows, zero widths and heights, and a
// sheet with no cells.
TEST(WorkbookRoundTrip, KeepsTextsEmptyCellsAndSizesOfEverySheet) {
    Workbook book;
    book.sheets = {
        makeSheet("config",
                  {{"USE_DEVICE", "DEVICE", "TYPE", "COMMAND"},
                   {"YES", "ZELT1", "AT29C256", "READ"},
                   {"", "", "", ""},
                   {"NO", "", "2732A 24-PIN", "ERASE"}},
                  {87, 192, 0, 78}, {20, 17, 33, 0}),
        makeSheet("Zündung °C", {{"Drehzahl", "", "Ω ≤ 5 €"}, {"", "", "𝄞 Notenschlüssel"}}),
        makeSheet("empty", {}),
    };
    const Workbook read = writeAndRead(book);
    ASSERT_EQ(read.sheets.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.sheets[i].name, book.sheets[i].name);
        EXPECT_EQ(read.sheets[i].cells, book.sheets[i].cells) << book.sheets[i].name;
        EXPECT_EQ(read.sheets[i].columnWidths, book.sheets[i].columnWidths) << book.sheets[i].name;
        EXPECT_EQ(read.sheets[i].rowHeights, book.sheets[i].rowHeights) << book.sheets[i].name;
    }
}

TEST(WorkbookRoundTrip, KeepsEveryPixelSizeAFileCanHold) {
    std::vector<int> widths, heights;
    for (int px = 0; px < 256; ++px)
        widths.push_back(px * 7); // up to 1785 pixels
    for (int px = 0; px < 547; ++px)
        heights.push_back(px);
    // Every cell filled: a used area of mostly empty cells would claim more cells than the
    // file's bytes pay for.
    Sheet sheet = makeSheet("sizes", {});
    // A 547 × 256 grid of "x", so that every width and height belongs to a used row or column.
    sheet.cells.assign(heights.size(), std::vector<std::string>(widths.size(), "x"));
    sheet.columnWidths = widths;
    sheet.rowHeights = heights;
    const Workbook read = writeAndRead({{sheet}});
    ASSERT_EQ(read.sheets.size(), 1u);
    EXPECT_EQ(read.sheets[0].columnWidths, widths);
    EXPECT_EQ(read.sheets[0].rowHeights, heights);
}

TEST(WorkbookRoundTrip, LongStringTableContinuesInRecordsThatRepeatTheFlagByte) {
    // 600 distinct texts of about 40 characters (80 bytes each in UTF-16) fill several
    // records; texts of 8,192 characters (16,384 bytes, the longest a cell may hold) each
    // start in a record and go on in the next.
    Sheet sheet = makeSheet("strings", {});
    for (int r = 0; r < 600; ++r)
        sheet.cells.push_back(
            {"row " + std::to_string(r) + std::string(32, 'a' + r % 26), std::to_string(r % 7)});
    // 8000 + 189 + 3 = 8192 characters, the last three of them non-ASCII.
    sheet.cells.push_back({std::string(8000, 'x') + std::string(189, 'y') + "ÄÖÜ", ""});
    // "𝄞" is two UTF-16 units, so 1 + 8190 characters make 8192 units. That reaches the 8192 limit
    // the writer enforces below.
    sheet.cells.push_back({std::string(8192, 'x'), "𝄞" + std::string(8190, 'y')});
    const Workbook book{{sheet}};

    // The records are checked in the workbook stream itself, before any round trip.
    const Bytes stream = test::streamOf(book);
    const auto continues = test::recordsOf(stream, biff::kContinue);
    ASSERT_GE(continues.size(), 3u);
    // The long text's characters go on in the next records behind its flag byte (UTF-16).
    int continuedText = 0;
    // A CONTINUE record that resumes a string starts with the flag byte 0x01, for uncompressed
    // UTF-16. It is followed by the first character's low byte, 'x' or 'y', and its high byte, 0.
    for (const BiffRecord& record : continues)
        if (record.u8(0) == 0x01 && (record.u8(1) == 'x' || record.u8(1) == 'y') &&
            record.u8(2) == 0)
            ++continuedText;
    EXPECT_GE(continuedText, 2);
    const Workbook read = writeAndRead(book);
    ASSERT_EQ(read.sheets.size(), 1u);
    EXPECT_EQ(read.sheets[0].cells, sheet.cells);
}

// Each of the three sheets has a WINDOW2 record, and only the first sets the selected bit, 0x0200,
// in its option flags.
TEST(WorkbookRoundTrip, FirstSheetIsSelected) {
    const Bytes stream =
        test::streamOf({{makeSheet("a", {{"1"}}), makeSheet("b", {{"2"}}), makeSheet("c", {})}});
    const auto windows = test::recordsOf(stream, biff::kWindow2);
    ASSERT_EQ(windows.size(), 3u);
    constexpr std::uint16_t kSelected = 0x0200;
    EXPECT_TRUE(windows[0].u16(0) & kSelected);
    EXPECT_FALSE(windows[1].u16(0) & kSelected);
    EXPECT_FALSE(windows[2].u16(0) & kSelected);
}

// Each case must fail with a message that contains both the stated reason and the file name, and
// it must leave no file behind.
TEST(WorkbookWriter, RefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* what;
        Workbook book;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no sheet", {}, "at least one sheet"},
        {"empty name", {{makeSheet("", {})}}, "1 to 31 characters"},
        {"long name", {{makeSheet(std::string(32, 'n'), {})}}, "1 to 31 characters"},
        {"colon in name", {{makeSheet("a:b", {})}}, "may not hold"},
        {"same name twice", {{makeSheet("Config", {}), makeSheet("CONFIG", {})}}, "two sheets"},
        {"too many columns",
         {{makeSheet("wide", {std::vector<std::string>(257, "x")})}},
         "more than 256 columns"},
        {"too many rows",
         {{makeSheet("tall", std::vector<std::vector<std::string>>(65537, {"x"}))}},
         "more than 65536 rows"},
        {"text too long", {{makeSheet("t", {{std::string(8193, 'x')}})}}, "8192 characters"},
    };
    for (const Case& c : cases) {
        calvane::test::TempDir dir;
        const Status written = writeWorkbook(dir / "out.xls", c.book);
        EXPECT_FALSE(written.ok()) << c.what;
        EXPECT_NE(written.message().find(c.message), std::string::npos)
            << c.what << ": " << written.message();
        EXPECT_NE(written.message().find("out.xls"), std::string::npos) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.xls")) << c.what;
    }
}

} // namespace
} // namespace calvane::xls
