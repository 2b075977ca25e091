/*
 * Tests the editing helpers of the definition grid: address stepping within hex bounds, column
 * sorting, row removal, tab-separated copy and paste, the texts stored by the cell editors, link
 * deletion and level setting. Each test builds a grid with tagGrid, acts on it through one helper,
 * and reads the data rows back with column. Row 0 always comes from a default DefFile's header.
 * Several tests check that the helpers shown leave that header in place.
 */
#include "defedit/DefGridOps.h"
#include "defs/DefFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

// Starts from a default definition's cells so that row 0 holds its header texts. It then sizes the
// grid to one data row per pair plus that header, and pair i lands in row i + 1. Other cells of
// those rows stay empty, as the empty LEVEL cell checked in DefGridLevels shows.
TextGrid tagGrid(const std::vector<std::pair<std::string, std::string>>& nameAddr) {
    DefFile def;
    TextGrid grid = def.cells();
    grid.resize(static_cast<int>(nameAddr.size()) + 1, kDefColumnCount);
    for (std::size_t i = 0; i < nameAddr.size(); ++i) {
        grid.setCell(static_cast<int>(i) + 1, colNAME, nameAddr[i].first);
        grid.setCell(static_cast<int>(i) + 1, colADDR, nameAddr[i].second);
    }
    return grid;
}

// Reads rows 1 to rowCount - 1 and skips the header, so expected vectors list only data rows, in
// grid order.
std::vector<std::string> column(const TextGrid& grid, int col) {
    std::vector<std::string> out;
    for (int r = 1; r < grid.rowCount(); ++r)
        out.push_back(grid.cell(r, col));
    return out;
}

TEST(DefGridAddressStep, BoundsAndFormat) {
    struct Case {
        const char* addr;
        const char* step;
        bool up;
        const char* result;
    };
    // Addresses are read and stepped as hexadecimal and written back in upper case with at least
    // four digits. For example, "12" minus 1 is 0x11, written "0011", and "1a00" minus 0x100 is
    // 0x1900. A step that would leave the range keeps the old text, while reaching 0xFFFFFF
    // exactly, as FF0000 plus FFFF does, is allowed.
    const Case cases[] = {
        {"FFF000", "10000", true, "FFF000"}, // the sum would pass 0xFFFFFF
        {"FF0000", "FFFF", true, "FFFFFF"},
        {"0001", "1", false, "0001"}, // the difference must stay above 0
        {"12", "1", false, "0011"},
        {"2000", "10", true, "2010"},
        {"junk", "1", true, "0001"}, // an unparsable cell counts as 0
        {"1a00", "100", false, "1900"},
    };
    for (const Case& c : cases) {
        TextGrid grid = tagGrid({{"t", c.addr}});
        // The row range 1 to 1 steps only the single data row, and the step text is parsed by
        // addressStep first.
        stepAddresses(grid, 1, 1, addressStep(c.step), c.up);
        EXPECT_EQ(grid.cell(1, colADDR), c.result) << c.addr << " " << c.step;
    }
}

TEST(DefGridAddressStep, OnlyTheSelectedRowsMove) {
    // Rows 2 and 3 form an inclusive range; row 1 and the header keep their text.
    TextGrid grid = tagGrid({{"a", "1000"}, {"b", "2000"}, {"c", "3000"}});
    stepAddresses(grid, 2, 3, 0x10, true);
    EXPECT_EQ(column(grid, colADDR), (std::vector<std::string>{"1000", "2010", "3010"}));
    EXPECT_EQ(grid.cell(0, colADDR), "ADDR");
}

TEST(DefGridSort, AddrIsHexadecimalOtherColumnsNumbersThenText) {
    TextGrid grid =
        tagGrid({{"b", "1000"}, {"a", "0FF0"}, {"d", "A000"}, {"c", "9FFF"}, {"e", "7FF"}});
    // ADDR sorts by hex value, which puts 7FF (2047) before 0FF0 (4080), the reverse of a text
    // sort. NAME following along shows that whole rows move.
    sortTagRows(grid, colADDR);
    EXPECT_EQ(column(grid, colADDR),
              (std::vector<std::string>{"7FF", "0FF0", "1000", "9FFF", "A000"}));
    EXPECT_EQ(column(grid, colNAME), (std::vector<std::string>{"e", "a", "b", "c", "d"}));

    // Gives the ROWS column mixed texts: numbers sort by value with -1 first, and the text "x"
    // comes after every number.
    for (int r = 1; r <= 5; ++r)
        grid.setCell(r, colROWS, std::vector<std::string>{"10", "9", "x", "100", "-1"}[r - 1]);
    sortTagRows(grid, colROWS);
    EXPECT_EQ(column(grid, colROWS), (std::vector<std::string>{"-1", "9", "10", "100", "x"}));
    EXPECT_EQ(grid.cell(0, colNAME), "NAME");
}

TEST(DefGridRemove, RowRules) {
    TextGrid one = tagGrid({{"only", "2000"}});
    // Removing the last data row through the popup blanks it instead, so one empty data row stays
    // below the header.
    removeSelectedRowsPopup(one, 1, 1);
    EXPECT_EQ(one.rowCount(), 2);
    EXPECT_EQ(one.cell(1, colNAME), "");

    TextGrid header = tagGrid({});
    // With only the header there is nothing to remove, and the row count stays 1.
    removeSelectedRowsPopup(header, 1, 1);
    EXPECT_EQ(header.rowCount(), 1);

    TextGrid many = tagGrid({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    TextGrid popup = many;
    removeSelectedRowsPopup(popup, 2, 3);
    EXPECT_EQ(column(popup, colNAME), (std::vector<std::string>{"a", "d"}));

    TextGrid menu = many;
    removeRows(menu, 0, 1); // the header row is never removed
    EXPECT_EQ(menu.cell(0, colNAME), "NAME");
    EXPECT_EQ(column(menu, colNAME), (std::vector<std::string>{"b", "c", "d"}));

    TextGrid unselected = many;
    // Keeps just rows 2 to 3 and drops the rest, the mirror of removeSelectedRowsPopup on the same
    // range.
    removeUnselectedRows(unselected, 2, 3);
    EXPECT_EQ(column(unselected, colNAME), (std::vector<std::string>{"b", "c"}));
}

TEST(DefGridClipboard, CopyAndPasteTabSeparatedText) {
    TextGrid grid = tagGrid({{"a", "1000"}, {"b", "2000"}});
    // GridRect lists left, top, right, bottom, as the written rectangle below shows, so this
    // copies columns 0 to 1 of rows 1 to 2. Cells are joined by tabs, and every row, the last
    // included, ends with CRLF.
    const std::string text = selectionText(grid, {0, 1, 1, 2});
    EXPECT_EQ(text, "a\t1000\r\nb\t2000\r\n");

    TextGrid target = tagGrid({{"", ""}, {"", ""}});
    // Pasting at row 1, column 17 fills a two by two block and returns that block, columns 17 to
    // 18 and rows 1 to 2.
    const GridRect written = pasteText(target, 1, 17, text);
    EXPECT_EQ(target.cell(1, 17), "a");
    EXPECT_EQ(target.cell(1, 18), "1000");
    EXPECT_EQ(target.cell(2, 17), "b");
    EXPECT_EQ(written, (GridRect{17, 1, 18, 2}));

    // Pasting at the header row starts below it; extra lines and cells fall off the edge.
    TextGrid small = tagGrid({{"", ""}});
    // Bare LF line ends split rows as well. Only "x" fits the single data row at column 18, and no
    // row is added for "z".
    pasteText(small, 0, 18, "x\ty\nz\n");
    EXPECT_EQ(small.cell(0, 18), "LEVEL");
    EXPECT_EQ(small.cell(1, 18), "x");
    EXPECT_EQ(small.rowCount(), 2);
}

TEST(DefGridEditors, ChoicesAndStoredTexts) {
    // Only "1 Byte" is stored as "1"; every other text, even one never offered, is stored as "2".
    EXPECT_EQ(storedSizeText("1 Byte"), "1");
    EXPECT_EQ(storedSizeText("2 Bytes"), "2");
    EXPECT_EQ(storedSizeText("anything"), "2");
    EXPECT_EQ(storedSignText("Unsigned"), "0");
    EXPECT_EQ(storedSignText("Signed"), "1");

    // Only x_00_rpm is offered for the x label and y_00_load for the y label, and x_rpm is in
    // neither list. A label's stored text is the ADDR cell of the row with that name, or empty
    // when no row has it.
    TextGrid grid = tagGrid({{"x_00_rpm", "1A00"}, {"y_00_load", "1B00"}, {"x_rpm", "1C00"}});
    EXPECT_EQ(labelChoices(grid, true), (std::vector<std::string>{"x_00_rpm"}));
    EXPECT_EQ(labelChoices(grid, false), (std::vector<std::string>{"y_00_load"}));
    EXPECT_EQ(storedLabelText(grid, "y_00_load"), "1B00");
    EXPECT_EQ(storedLabelText(grid, "missing"), "");
}

TEST(DefGridLinks, DeleteRules) {
    test::TempDir dir;
    DefLinkList links;
    ASSERT_TRUE(links.LoadLinkList(dir / "eec_def.cfg").ok());
    links.addLinkRow("/a.bin", "/a.def");
    // Deleting the only link row blanks it rather than removing it, which leaves the header plus
    // one empty row.
    deleteLink(links, 1);
    EXPECT_EQ(links.table().rowCount(), 2);
    EXPECT_EQ(links.table().cell(1, 0), "");

    links.addLinkRow("/a.bin", "/a.def");
    links.addLinkRow("/b.bin", "/b.def");
    links.addLinkRow("/c.bin", "/c.def");
    // Only four rows existed before this delete, not five, so the first new link filled the blank
    // row. Deleting row 2 then moves /c.bin up into its place.
    deleteLink(links, 2);
    EXPECT_EQ(links.table().rowCount(), 3);
    EXPECT_EQ(links.table().cell(2, 0), "/c.bin");
}

TEST(DefGridLinks, DeleteLinkInFileKeepsWhatOthersLinkedSince) {
    test::TempDir dir;
    const auto file = dir / "eec_def.cfg";
    DefLinkList shown; // the definition editor's copy
    ASSERT_TRUE(shown.LoadLinkList(file).ok());
    ASSERT_TRUE(shown.AddLink("/a.bin", "/a.def").ok());
    ASSERT_TRUE(shown.AddLink("/b.bin", "/b.def").ok());
    {
        DefLinkList other; // another window links a bin meanwhile
        ASSERT_TRUE(other.LoadLinkList(file).ok());
        ASSERT_TRUE(other.AddLink("/c.bin", "/c.def").ok());
    }
    // The file ends up with /b.bin and /c.bin. The delete therefore acts on the file as it now
    // stands, rather than writing back the editor's two stale rows, which would lose /c.bin.
    ASSERT_TRUE(deleteLinkInFile(shown, 1).ok());
    DefLinkList onDisk;
    ASSERT_TRUE(onDisk.LoadLinkList(file).ok());
    EXPECT_EQ(onDisk.linkRowCount(), 2);
    EXPECT_FALSE(onDisk.IsBinLinked("/a.bin"));
    EXPECT_TRUE(onDisk.IsBinLinked("/b.bin"));
    EXPECT_TRUE(onDisk.IsBinLinked("/c.bin"));
    EXPECT_EQ(shown.linkRowCount(), 2); // the copy shows the file as written

    ASSERT_TRUE(deleteLinkInFile(shown, 7).ok()); // outside: nothing happens
    ASSERT_TRUE(onDisk.LoadLinkList(file).ok());
    EXPECT_EQ(onDisk.linkRowCount(), 2);
}

} // namespace
} // namespace calvane

namespace calvane {
namespace {

TEST(DefGridLevels, AllTagsOrTheRowsOfOneName) {
    TextGrid grid = tagGrid({{"Spark", "1"}, {"fuel", "2"}, {"spark", "3"}});
    // Names match without regard to case, so both the Spark and spark rows get 4 while fuel keeps
    // an empty LEVEL.
    setTagLevel(grid, "spark", 4);
    EXPECT_EQ(column(grid, colLEVEL), (std::vector<std::string>{"4", "", "4"}));
    // Overwrites every data row, including the ones just set, but not the header.
    setAllLevels(grid, 2);
    EXPECT_EQ(column(grid, colLEVEL), (std::vector<std::string>{"2", "2", "2"}));
    EXPECT_EQ(grid.cell(0, colLEVEL), "LEVEL");
}

} // namespace
} // namespace calvane
