#include "hexedit/HexSearch.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

// 40 bytes, three rows: FF AA twice in row 1, FF AA split across the end of row 2, the
// word 1234 (bytes 34 12) in row 3 and a lone FF as the very last byte.
HexGrid searchFixture() {
    Bytes bytes(40, 0x00);
    bytes[2] = 0xFF;
    bytes[3] = 0xAA;
    bytes[8] = 0xFF;
    bytes[9] = 0xAA;
    bytes[31] = 0xFF; // row 2, column 16
    bytes[32] = 0xAA; // row 3, column 1
    bytes[34] = 0x34;
    bytes[35] = 0x12;
    bytes[39] = 0xFF;
    return HexGrid("s.bin", bytes);
}

TEST(HexWordConversion, SwapsTheBytesOfEachGroupIncludingAShortLastOne) {
    struct Case {
        const char* text;
        const char* converted;
    };
    for (const Case& c :
         {Case{"", ""}, Case{"1", "1"}, Case{"12", "12"}, Case{"123", "312"}, Case{"1234", "3412"},
          Case{"1234ABCD", "3412CDAB"}, Case{"12345", "34125"}, Case{"123456", "341256"},
          Case{"1234567", "3412756"}})
        EXPECT_EQ(wordSearchText(c.text), c.converted) << c.text;
    EXPECT_EQ(hexSearchPattern("1234", HexSearchMode::Byte), "1234");
    EXPECT_EQ(hexSearchPattern("1234", HexSearchMode::Word), "3412");
}

TEST(HexSearch, ListsEachRowOnceAtItsFirstMatchInBothModes) {
    const HexGrid grid = searchFixture();
    struct Case {
        const char* text;
        HexSearchMode mode;
        std::vector<int> rows;
    };
    const std::vector<Case> cases = {
        {"FFAA", HexSearchMode::Byte, {1, 2}}, // the split pair lists the row of the FF
        {"AAFF", HexSearchMode::Word, {1, 2}},
        {"1234", HexSearchMode::Word, {3}},
        {"3412", HexSearchMode::Byte, {3}},
        {"1234", HexSearchMode::Byte, {}},
        {"ffaa", HexSearchMode::Byte, {}}, // texts are compared, and cells are upper case
        {"aaff", HexSearchMode::Word, {}},
        {"FFA", HexSearchMode::Byte, {}}, // half a byte never matches two-digit cells
        {"FF", HexSearchMode::Byte, {1, 2, 3}},
        {"FF00", HexSearchMode::Byte, {}}, // nothing follows the last byte
        {"", HexSearchMode::Byte, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchingRows(grid, hexSearchPattern(c.text, c.mode)), c.rows)
            << c.text << (c.mode == HexSearchMode::Word ? " word" : " byte");
}

TEST(HexSearch, ComparesTheCellTextsShownEditsIncluded) {
    HexGrid grid = searchFixture();
    ASSERT_TRUE(grid.setCellText(3, 8, "FF")); // offset 39 is column 8 of row 3
    ASSERT_TRUE(grid.setCellText(3, 9, "AA")); // past the end of the file, but shown
    EXPECT_EQ(matchingRows(grid, "FFAA"), (std::vector<int>{1, 2, 3}));

    // A typed text longer than two characters is compared as it stands.
    ASSERT_TRUE(grid.setCellText(2, 2, "ABC"));
    EXPECT_EQ(matchingRows(grid, "ABC"), (std::vector<int>{2}));
    ASSERT_TRUE(grid.setCellText(1, 3, "ff"));
    EXPECT_EQ(matchingRows(grid, "ffAA"), (std::vector<int>{1}));
}

TEST(HexSearch, HighlightMarksTheFirstCellOfEachMatch) {
    const HexGrid grid = searchFixture();
    EXPECT_TRUE(isSearchHighlighted(grid, 2, 16, "FFAA"));
    EXPECT_TRUE(isSearchHighlighted(grid, 1, 3, "FFAA"));
    EXPECT_FALSE(isSearchHighlighted(grid, 1, 4, "FFAA"));
    EXPECT_FALSE(isSearchHighlighted(grid, 3, 1, "FFAA"));
    EXPECT_FALSE(isSearchHighlighted(grid, 0, 3, "FFAA"));
    EXPECT_FALSE(isSearchHighlighted(grid, 1, 0, "0000"));
    EXPECT_FALSE(isSearchHighlighted(grid, 3, 10, "")); // an empty cell and an empty text
}

TEST(HexSearchResults, NextMatchWrapsAroundTheSharedList) {
    const HexGrid grid = searchFixture();
    HexSearchResults results;
    EXPECT_EQ(results.next(), std::nullopt);

    EXPECT_EQ(results.search(grid, "FF", HexSearchMode::Byte), std::optional<int>(1));
    EXPECT_EQ(results.cursor(), 0u);
    std::vector<int> shown;
    for (int press = 0; press < 4; ++press)
        shown.push_back(results.next().value_or(-1));
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 1, 2}));

    // A search that finds nothing empties the list, and the key does nothing.
    EXPECT_EQ(results.search(grid, "ff", HexSearchMode::Byte), std::nullopt);
    EXPECT_TRUE(results.rows().empty());
    EXPECT_EQ(results.next(), std::nullopt);

    // One match: the key stays on it.
    EXPECT_EQ(results.search(grid, "1234", HexSearchMode::Word), std::optional<int>(3));
    EXPECT_EQ(results.next(), std::optional<int>(3));
}

} // namespace
} // namespace calvane
