/*
 * Checks the hex window's tooltip text, the tag table built from a definition, and the copying and
 * linking of tags. Each tag test builds a DefFile with makeDef, wraps it in a HexTagTable and
 * queries it through hexTooltip, entryAt, cellColour or topRowForListItem against a HexGrid of 16
 * cells per row, so offset = (row - 1) * 16 + col - 1. copyTagToDefinition moves whole definition
 * rows between DefFiles, and loadLinkedTags finds a definition through a DefLinkList and loads its
 * tags into a table.
 */
#include "hexedit/HexTags.h"
#include "support/TempDir.h"
#include "util/Format.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::TempDir;

// One definition row; the tests treat size * rows * cols as the bytes it covers from addr, e.g.
// {"wide", 0x10, 1, 2, 4} covers 8 bytes, 0x10 to 0x17.
struct Tag {
    std::string name;
    std::uint32_t addr;
    int size, rows, cols;
};

// Row 0 stays as the header and tag i goes to row i + 1 with type Scalar; rebuildIndexes runs
// once, after all the direct cell writes.
DefFile makeDef(const std::vector<Tag>& tags) {
    DefFile def;
    def.cells().resize(static_cast<int>(tags.size()) + 1, kDefColumnCount);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        def.cells().setCell(r, colNAME, tags[i].name);
        def.cells().setCell(r, colADDR, hexAddr(tags[i].addr));
        def.cells().setCell(r, colSIZE, std::to_string(tags[i].size));
        def.cells().setCell(r, colROWS, std::to_string(tags[i].rows));
        def.cells().setCell(r, colCOLS, std::to_string(tags[i].cols));
        def.cells().setCell(r, colTYPE, "Scalar");
    }
    def.rebuildIndexes();
    return def;
}

// The word is this cell's byte as the low half and the next offset's byte as the high half: 0x02
// then 0x01 gives 0x0201 = 513, and row 1 col 16 pairs 0x34 with row 2's 0x12 for 0x1234 = 4660.
// Row 0, column 0 and a row past the grid give an empty tip.
TEST(HexTooltip, WordTakesTheNextCellAcrossRowEndsAndIsTheByteAtTheEnd) {
    Bytes bytes(20, 0x00);
    bytes[0] = 0x01;
    bytes[1] = 0x02;
    bytes[15] = 0x34;
    bytes[16] = 0x12;
    bytes[19] = 0xAB;
    const HexGrid grid("t.bin", bytes);
    const HexTagTable none;
    struct Case {
        int row, col;
        const char* tip;
    };
    for (const Case& c : {
             Case{1, 1, "Addr:0000 Byte: 00001 Word: 000513"},
             Case{1, 16, "Addr:000F Byte: 00052 Word: 004660"}, // high byte from row 2
             Case{2, 4, "Addr:0013 Byte: 00171 Word: 000171"},  // the file's last byte
             Case{2, 5, "Addr:0014 Byte: 00000 Word: 000000"},  // an empty cell reads 0
             Case{0, 3, ""},
             Case{2, 0, ""},
             Case{3, 1, ""},
         })
        EXPECT_EQ(hexTooltip(grid, none, c.row, c.col), c.tip) << c.row << "," << c.col;

    // 32 bytes fill both rows exactly, so row 2 col 16 (offset 0x1F) has no next cell and its word
    // equals its byte, 0xEE = 238.
    const HexGrid full("f.bin", Bytes(32, 0xEE));
    EXPECT_EQ(hexTooltip(full, none, 2, 16), "Addr:001F Byte: 00238 Word: 000238")
        << "the last cell of the last row has no next byte";
}

// The word reads the next cell's text followed by this cell's text: "zz" + "10" parses as 0, while
// "30" + "zz" reads its leading hex digits as 0x30 = 48.
TEST(HexTooltip, ReadsTheCellTextsAsTheyStand) {
    HexGrid grid("t.bin", Bytes{0x10, 0x20, 0x30});
    grid.setCellText(1, 2, "zz"); // not hex: the byte reads 0, the word "zz10" reads 0
    EXPECT_EQ(hexTooltip(grid, {}, 1, 1), "Addr:0000 Byte: 00016 Word: 000000");
    EXPECT_EQ(hexTooltip(grid, {}, 1, 2), "Addr:0001 Byte: 00000 Word: 000048"); // "30zz"
    grid.setCellText(1, 3, "");
    EXPECT_EQ(hexTooltip(grid, {}, 1, 2), "Addr:0001 Byte: 00000 Word: 000000");
}

// When ranges overlap, the later entry names the offset: 0x14 lies in both wide and narrow, and
// narrow wins. A tag with 0 rows covers no bytes, and 0x18 is one past wide's end.
TEST(HexTagTable, LaterTagNamesAnOffsetTwoTagsCover) {
    const HexGrid grid("t.bin", Bytes(0x40, 0x00));
    // wide covers 10..17; narrow 14..15 comes later; empty covers nothing.
    const HexTagTable table(
        makeDef({{"wide", 0x10, 1, 2, 4}, {"narrow", 0x14, 2, 1, 1}, {"empty", 0x12, 2, 0, 1}}));
    EXPECT_EQ(hexTooltip(grid, table, 2, 5), "Addr:0014 Byte: 00000 Word: 000000 Tag:narrow");
    EXPECT_EQ(hexTooltip(grid, table, 2, 4), "Addr:0013 Byte: 00000 Word: 000000 Tag:wide");
    EXPECT_EQ(hexTooltip(grid, table, 2, 7), "Addr:0016 Byte: 00000 Word: 000000 Tag:wide");
    EXPECT_EQ(hexTooltip(grid, table, 2, 9), "Addr:0018 Byte: 00000 Word: 000000");
    EXPECT_EQ(hexTooltip(grid, table, 1, 16), "Addr:000F Byte: 00000 Word: 000000");

    // The same two in the other order: the wide one, now later, covers both.
    const HexTagTable swapped(makeDef({{"narrow", 0x14, 2, 1, 1}, {"wide", 0x10, 1, 2, 4}}));
    // Offsets 0x0F to 0x18; with wide now at index 1, it outranks narrow across all of 0x10 to
    // 0x17.
    const std::vector<int> expected = {-1, 1, 1, 1, 1, 1, 1, 1, 1, -1};
    for (std::uint64_t offset = 0x0F; offset <= 0x18; ++offset)
        EXPECT_EQ(swapped.entryAt(offset), expected[offset - 0x0F]) << offset;
    const std::vector<int> original = {-1, 0, 0, 0, 0, 1, 1, 0, 0, -1};
    for (std::uint64_t offset = 0x0F; offset <= 0x18; ++offset)
        EXPECT_EQ(table.entryAt(offset), original[offset - 0x0F]) << offset;
}

// Tag i starts at 0x10 * i, which is row i + 1 col 1, and covers 2 * 1 * 4 = 8 cells, cols 1 to 8.
// Listing them in reverse checks that colours follow address order, so tags on adjacent rows
// differ.
TEST(HexTagTable, EachTagKeepsOneColourAndNeighboursDiffer) {
    const HexGrid grid("t.bin", Bytes(0x100, 0x00));
    std::vector<Tag> tags;
    for (int i = 11; i >= 0; --i) // listed backwards: colours follow the address order
        tags.push_back({"t" + std::to_string(i), static_cast<std::uint32_t>(0x10 * i), 2, 1, 4});
    const HexTagTable table(makeDef(tags));
    for (int i = 0; i < 11; ++i) {
        const auto here = table.cellColour(grid, i + 1, 1);
        const auto next = table.cellColour(grid, i + 2, 1);
        ASSERT_TRUE(here && next);
        EXPECT_NE(*here, *next) << i;
        EXPECT_EQ(table.cellColour(grid, i + 1, 8), here) << "one colour per tag";
    }
    EXPECT_EQ(table.cellColour(grid, 1, 9), std::nullopt);
    EXPECT_EQ(table.cellColour(grid, 1, 0), std::nullopt);
}

// Only the first 4999 tags enter the offset table, so entryAt finds tag 4998 but not tag 4999. The
// name list keeps all 5001, and item 5000 still has a top row: (0x100 + 5000) / 16 + 1 = 5256 / 16
// + 1 = 329.
TEST(HexTagTable, ListHoldsEveryNameWhileTheTableStopsAt4999) {
    std::vector<Tag> tags;
    for (int i = 0; i < 5001; ++i)
        tags.push_back({"n" + std::to_string(i), static_cast<std::uint32_t>(0x100 + i), 1, 1, 1});
    const HexTagTable table(makeDef(tags));
    EXPECT_EQ(table.entries().size(), 4999u);
    ASSERT_EQ(table.listNames().size(), 5001u);
    EXPECT_EQ(table.listNames()[5000], "n5000");
    EXPECT_EQ(table.entryAt(0x100 + 4998), 4998);
    EXPECT_EQ(table.entryAt(0x100 + 4999), -1);
    EXPECT_EQ(table.topRowForListItem(5000), (0x100 + 5000) / 16 + 1);
}

// Tags starting at 0x7430 and 0x743F land on the same top row, 0x744. An index past the list (5)
// or below it (-1) gives 0.
TEST(HexTagTable, ListSelectionBringsTheTagStartRowToTheTop) {
    const HexTagTable table(makeDef({{"a", 0x0, 1, 1, 1},
                                     {"b", 0x10, 1, 1, 1},
                                     {"c", 0x11, 1, 1, 1},
                                     {"d", 0x7430, 2, 12, 2},
                                     {"e", 0x743F, 1, 1, 1}}));
    EXPECT_EQ(table.topRowForListItem(0), 1);
    EXPECT_EQ(table.topRowForListItem(1), 1); // starts up to 16 stay on row 1
    EXPECT_EQ(table.topRowForListItem(2), 2);
    EXPECT_EQ(table.topRowForListItem(3), 0x744);
    EXPECT_EQ(table.topRowForListItem(4), 0x744);
    EXPECT_EQ(table.topRowForListItem(5), 0);
    EXPECT_EQ(table.topRowForListItem(-1), 0);
}

// A 200-character tag name pushes the tip past the limit, so it is cut to exactly 150 characters;
// the 40 characters checked are the fixed prefix plus the first x.
TEST(HexTooltip, IsCutAt150Characters) {
    const HexGrid grid("t.bin", Bytes(4, 0x00));
    const HexTagTable table(makeDef({{std::string(200, 'x'), 0, 1, 1, 4}}));
    const std::string tip = hexTooltip(grid, table, 1, 1);
    EXPECT_EQ(tip.size(), 150u);
    EXPECT_EQ(tip.substr(0, 40), "Addr:0000 Byte: 00000 Word: 000000 Tag:x");
}

// The name match ignores case, and of the two spark rows the later one (SPARK, row 3) is copied
// whole, level cell included. A DefFile with one empty tag row has that row filled and reported as
// row 1; later copies are appended. A header-only file gains row 1. An unknown name fails with a
// message naming it and leaves the target's cells unchanged.
TEST(HexTagCopy, FillsAnEmptyFirstRowElseAppendsTheLastSameNamedTag) {
    DefFile source =
        makeDef({{"Spark", 0x10, 1, 1, 1}, {"fuel", 0x20, 2, 3, 4}, {"SPARK", 0x30, 2, 5, 6}});
    source.cells().setCell(3, colLEVEL, "2");

    DefFile fresh; // the header and one empty tag row
    const auto first = copyTagToDefinition(source, "spark", fresh);
    ASSERT_TRUE(first.ok()) << first.message();
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(fresh.cells().row(1), source.cells().row(3));
    EXPECT_EQ(hexTagCounterText(fresh), "Number Tags: 2");

    const auto second = copyTagToDefinition(source, "FUEL", fresh);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, 2);
    EXPECT_EQ(fresh.cells().row(2), source.cells().row(2));
    EXPECT_EQ(hexTagCounterText(fresh), "Number Tags: 3");

    DefFile headerOnly;
    headerOnly.cells().resize(1, kDefColumnCount);
    ASSERT_TRUE(copyTagToDefinition(source, "fuel", headerOnly).ok());
    EXPECT_EQ(headerOnly.tagCount(), 1);
    EXPECT_EQ(headerOnly.cell(1, colNAME), "fuel");

    const TextGrid before = fresh.cells();
    const auto missing = copyTagToDefinition(source, "idle", fresh);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.message().find("idle"), std::string::npos);
    EXPECT_EQ(fresh.cells(), before);
}

// The bin path matches its link row whatever the case. idle_rpm covers 0x4 and 0x5, so entryAt(5)
// is entry 0. A link whose definition file is missing reports one problem naming that file and
// counts as not linked.
TEST(HexLinkedTags, LoadsTheDefinitionLinkedToThePathInAnyCase) {
    TempDir dir;
    const auto defPath = dir / "car.DEF";
    ASSERT_TRUE(SaveDefFile(makeDef({{"idle_rpm", 0x4, 2, 1, 1}}), defPath).ok());
    DefLinkList links;
    links.addLinkRow("C:\\Bins\\Car.bin", defPath.string());
    links.addLinkRow("c:\\bins\\gone.bin", (dir / "gone.DEF").string());

    const HexLinkedTags found = loadLinkedTags(links, "c:\\BINS\\car.BIN");
    EXPECT_TRUE(found.linked);
    EXPECT_TRUE(found.problems.empty());
    ASSERT_EQ(found.table.listNames(), (std::vector<std::string>{"idle_rpm"}));
    EXPECT_EQ(found.table.entryAt(5), 0);

    const HexLinkedTags unlinked = loadLinkedTags(links, "c:\\bins\\other.bin");
    EXPECT_FALSE(unlinked.linked);
    EXPECT_TRUE(unlinked.table.listNames().empty());

    const HexLinkedTags gone = loadLinkedTags(links, "c:\\bins\\gone.bin");
    EXPECT_FALSE(gone.linked);
    ASSERT_EQ(gone.problems.size(), 1u);
    EXPECT_NE(gone.problems[0].find("gone.DEF"), std::string::npos);
}

} // namespace
} // namespace calvane
