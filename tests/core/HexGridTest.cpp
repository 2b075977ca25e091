/*
 * Checks HexGrid, a 17-column view of a byte file. Row 0 holds single-digit column headings,
 * column 0 the offset labels, and columns 1 to 16 the bytes, sixteen per row. Typed texts are kept
 * as edits beside the opened bytes, which stay unchanged. saveHexGrid needs the opened file to
 * exist; it applies the edits as hex up to the remembered size, writes the chosen path and moves
 * the grid there. HexCopyBuffer copies cell texts row by row and pastes them in order.
 */
#include "hexedit/HexGrid.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// Byte i holds i + 0x10, so every cell's text tells its offset.
Bytes counting(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i + 0x10);
    return bytes;
}

// Rows are one heading row plus ceil(size / 16): 17 bytes give 3, and an empty file keeps only row
// 0, whose label cell is empty. Labels widen past four digits, as with 7FFF0.
TEST(HexGridTexts, RowCountAndLastOffsetLabelFollowTheSize) {
    struct Case {
        std::size_t size;
        int rows;
        const char* lastLabel;
    };
    for (const Case& c :
         {Case{0, 1, ""}, Case{1, 2, "0000"}, Case{10, 2, "0000"}, Case{16, 2, "0000"},
          Case{17, 3, "0010"}, Case{65536, 4097, "FFF0"}, Case{0x80000, 32769, "7FFF0"}}) {
        const HexGrid grid("x.bin", Bytes(c.size, 0xFF));
        EXPECT_EQ(grid.rowCount(), c.rows) << c.size;
        EXPECT_EQ(grid.colCount(), 17);
        EXPECT_EQ(grid.cellText(c.rows - 1, 0), c.lastLabel) << c.size;
    }
}

TEST(HexGridTexts, PartialLastRowShowsBytesThenEmptyCells) {
    // Byte offset = (row − 1) × 16 + (col − 1).
    const HexGrid grid("x.bin", counting(0x23)); // two full rows and three bytes
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.cellText(0, 0), "");
    EXPECT_EQ(grid.cellText(0, 1), "0");
    EXPECT_EQ(grid.cellText(0, 11), "A");
    EXPECT_EQ(grid.cellText(0, 16), "F");
    EXPECT_EQ(grid.cellText(1, 0), "0000");
    EXPECT_EQ(grid.cellText(2, 0), "0010");
    EXPECT_EQ(grid.cellText(3, 0), "0020");
    EXPECT_EQ(grid.cellText(1, 1), "10");
    EXPECT_EQ(grid.cellText(2, 16), "2F");
    EXPECT_EQ(grid.cellText(3, 3), "32");
    for (int col = 4; col <= 16; ++col)
        EXPECT_EQ(grid.cellText(3, col), "") << col;
    // Outside the grid.
    EXPECT_EQ(grid.cellText(4, 1), "");
    EXPECT_EQ(grid.cellText(1, 17), "");
    EXPECT_EQ(grid.cellText(-1, 1), "");
    // (3, 4) is offset 0x23, one past the last byte, yet it still gets an index. Rows past the
    // grid and the label column get none.
    EXPECT_EQ(grid.cellIndex(3, 4), std::optional<std::size_t>(0x23));
    EXPECT_EQ(grid.cellIndex(4, 1), std::nullopt);
    EXPECT_EQ(grid.cellIndex(1, 0), std::nullopt);
}

TEST(HexGridTexts, UpperCaseDigitsForEveryByteValue) {
    Bytes all(256);
    for (int b = 0; b < 256; ++b)
        all[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
    const HexGrid grid("x.bin", all);
    EXPECT_EQ(grid.cellText(1, 1), "00");
    // Byte 0xAB sits at row 0xA + 1 = 11, column 0xB + 1 = 12.
    EXPECT_EQ(grid.cellText(11, 12), "AB");
    EXPECT_EQ(grid.cellText(16, 16), "FF");
    EXPECT_EQ(grid.byteText(0xC7), "C7");
}

TEST(HexGridEdits, OnlyByteCellsTakeTextAndItIsKeptAsTyped) {
    HexGrid grid("x.bin", counting(10));
    // The heading row, the label column and row 2 are refused; row 2 does not exist for 10 bytes.
    EXPECT_FALSE(grid.setCellText(0, 3, "AA"));
    EXPECT_FALSE(grid.setCellText(1, 0, "AA"));
    EXPECT_FALSE(grid.setCellText(2, 1, "AA"));
    EXPECT_FALSE(grid.hasEdits());

    // Text is not checked for hex when it is typed. Column 13 is offset 12, past the end of the
    // file, but it is accepted because row 1 exists.
    EXPECT_TRUE(grid.setCellText(1, 2, "zz"));
    EXPECT_TRUE(grid.setCellText(1, 13, "7"));
    EXPECT_EQ(grid.cellText(1, 2), "zz");
    EXPECT_EQ(grid.cellText(1, 13), "7");
    EXPECT_TRUE(grid.isEdited(1));
    EXPECT_EQ(grid.openedBytes(), counting(10));

    // Typing back what the file holds is no edit.
    EXPECT_TRUE(grid.setCellText(1, 2, "11"));
    EXPECT_FALSE(grid.isEdited(1));
    // The one edit left is the column 13 text.
    EXPECT_EQ(grid.edits().size(), 1u);
}

class HexSave : public ::testing::Test {
protected:
    // The file holds counting(10) and is opened through HexGrid::open. A failed ASSERT here stops
    // the test before its body runs.
    void SetUp() override {
        source = dir / "car.bin";
        writeBytes(source, counting(10));
        auto opened = HexGrid::open(source);
        ASSERT_TRUE(opened.ok()) << opened.message();
        grid = std::move(*opened);
    }
    TempDir dir;
    std::filesystem::path source;
    HexGrid grid;
};

TEST_F(HexSave, WritesTheRememberedSizeReadingEachTextAsHex) {
    struct Edit {
        int col;
        const char* text;
    };
    // Lower-case is hex; non-hex reads as its leading hex digits, else 0; wide values keep
    // their low byte; the cell past the end is never written.
    for (const Edit& e : {Edit{1, "7f"}, Edit{2, "ZZ"}, Edit{3, "1G"}, Edit{4, ""}, Edit{5, "1FF"},
                          Edit{6, " A"}, Edit{7, "0"}, Edit{12, "AA"}})
        ASSERT_TRUE(grid.setCellText(1, e.col, e.text));

    const auto saved = saveHexGrid(grid, dir / "out.bin");
    ASSERT_TRUE(saved.ok()) << saved.message();
    // Offsets 0 to 6 take the edits: ZZ → 0, 1G → 1, "" → 0, 1FF → FF, " A" → 0A. Offsets 7 to 9
    // keep their bytes, and offset 11 is beyond the remembered size.
    const std::vector<unsigned char> expected = {0x7F, 0x00, 0x01, 0x00, 0xFF,
                                                 0x0A, 0x00, 0x17, 0x18, 0x19};
    EXPECT_EQ(readBytes(dir / "out.bin"), expected);
    // The lists hold byte offsets. " A" is listed as invalid even though its value is read.
    EXPECT_EQ(saved->invalidCells, (std::vector<std::size_t>{1, 2, 3, 5}));
    EXPECT_EQ(saved->wideCells, (std::vector<std::size_t>{4}));
    EXPECT_EQ(grid.path(), dir / "out.bin");
    EXPECT_EQ(readBytes(source), counting(10)) << "Save As leaves the opened file alone";
    EXPECT_EQ(grid.cellText(1, 2), "ZZ") << "the window keeps the typed text";
}

TEST_F(HexSave, SaveReplacesTheFileAndAnUneditedGridWritesItBack) {
    const auto same = saveHexGrid(grid, source);
    ASSERT_TRUE(same.ok()) << same.message();
    EXPECT_EQ(readBytes(source), counting(10));
    EXPECT_TRUE(same->invalidCells.empty());

    // Column 10 is offset 9, the last byte.
    grid.setCellText(1, 10, "C3");
    ASSERT_TRUE(saveHexGrid(grid, source).ok());
    auto expected = counting(10);
    expected[9] = 0xC3;
    EXPECT_EQ(readBytes(source), expected);
}

TEST_F(HexSave, NothingIsWrittenWhenTheOpenedFileIsGone) {
    std::filesystem::remove(source);
    // Save fails before anything is written, names the missing opened file, and leaves the grid's
    // path unchanged.
    const auto saved = saveHexGrid(grid, dir / "out.bin");
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.message().find(source.string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
    EXPECT_EQ(grid.path(), source);
}

TEST(HexOpen, MissingFileIsRefusedNamingIt) {
    TempDir dir;
    const auto opened = HexGrid::open(dir / "none.bin");
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.message().find("none.bin"), std::string::npos);
}

TEST(HexCopyPaste, CopiesRowByRowAndPastesUntilTheTextsRunOut) {
    HexGrid from("a.bin", counting(0x30));
    HexCopyBuffer buffer;
    // The rectangle is given as column, row, column, row, with its corners in either order.
    // Copying row 1 then row 2 gives offsets 0x0E, 0x0F, 0x1E and 0x1F.
    buffer.copyFrom(from, GridRect{16, 2, 15, 1}); // given reversed; cols 15-16, rows 1-2
    EXPECT_EQ(buffer.texts(), (std::vector<std::string>{"1E", "1F", "2E", "2F"}));

    HexGrid to("b.bin", Bytes(0x30, 0x00));
    // The count returned is the number of cells written; a single-cell selection takes only the
    // first text.
    EXPECT_EQ(buffer.pasteInto(to, GridRect{3, 2, 3, 2}), 1);
    EXPECT_EQ(to.cellText(2, 3), "1E");
    EXPECT_EQ(to.cellText(2, 4), "00");

    // A larger selection takes the four texts in order and keeps the rest.
    EXPECT_EQ(buffer.pasteInto(to, GridRect{1, 3, 3, 3}), 3);
    // Row 1 has 16 byte cells but only four texts, so columns 1 to 4 are filled and column 5 keeps
    // 00.
    EXPECT_EQ(buffer.pasteInto(to, GridRect{0, 1, 16, 1}), 4) << "column 0 is not a byte cell";
    EXPECT_EQ(to.cellText(3, 1), "1E");
    EXPECT_EQ(to.cellText(3, 3), "2E");
    EXPECT_EQ(to.cellText(1, 4), "2F");
    EXPECT_EQ(to.cellText(1, 5), "00");

    // An edited text travels as typed.
    to.setCellText(1, 1, "q");
    buffer.copyFrom(to, GridRect{1, 1, 2, 1});
    EXPECT_EQ(buffer.texts(), (std::vector<std::string>{"q", "1F"}));
}

} // namespace
} // namespace calvane
