// Copy of cells to clipboard text, and Paste / Flip Vertically and Paste of clipboard text.

#include "EditFixture.h"
#include "editor/Clipboard.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::slice;

class Clip : public test::EditorTest {};

TEST_F(Clip, CopyOfOneCellIsExactlyItsText) {
    show("fn");
    // GridRect is given as left, top, right, bottom; column 2 of row 2 holds fn's second output.
    EXPECT_EQ(copyText(grid, show("fn"), {1, 2, 1, 2}), "-2");
    grid.setCell(2, 1, " odd text ");
    // show("sc") refills the grid before copyText reads it, so the text set just before is gone.
    EXPECT_EQ(copyText(grid, show("sc"), {2, 0, 2, 0}), "3");
}

TEST_F(Clip, CopyOfASelectionTakesDataCellsRowByRow) {
    struct Case {
        const char* tag;
        GridRect selection;
        const char* text;
    };
    // tb and fn keep headers in row 0 and tb also in column 0, so the cells of a selection that
    // fall on headers are skipped. For the Scalar, columns 1–2 still give the value of column 0,
    // and an unknown type gives nothing.
    const std::vector<Case> cases = {
        {"tb", {2, 1, 3, 2}, "99\n99\n100\n100"},
        {"tb", {0, 0, 2, 1}, "10\n99"}, // headers are never copied
        {"fn", {0, 1, 1, 2}, "16\n1\n32\n-2"},
        {"fn", {0, 0, 1, 1}, "16\n1"},
        {"sc", {1, 0, 2, 0}, "1"}, // a Scalar gives its first cell
        {"odd", {0, 0, 1, 1}, ""},
    };
    for (const auto& c : cases) {
        const TagDef tag = show(c.tag);
        EXPECT_EQ(copyText(grid, tag, c.selection), c.text) << c.tag;
    }
}

// Text is split on spaces, tabs and line ends and read until a word is not wholly a number, so
// "12abc" gives 12 and stops. Numbers come back in plain form ("+5" → "5", "-1e2" → "-100"). Flip
// reverses the lines before reading, so reading stops at "abc" on what was the last line.
TEST(ClipText, ValuesAreReadUntilTheFirstWordThatIsNotANumber) {
    struct Case {
        const char* text;
        bool flip;
        std::vector<std::string> values;
    };
    const std::vector<Case> cases = {
        {"1\n2.5\r\n  3 abc 4", false, {"1", "2.5", "3"}},
        {"1\n2.5\r\n  3 abc 4", true, {"3"}}, // the last line comes first
        {"1\n2\n3\n", true, {"3", "2", "1"}},
        {"12abc 5", false, {"12"}},
        {"+5\t-1e2 0.1", false, {"5", "-100", "0.1"}},
        {"nan 1", false, {}},
        {"header\n1\n2", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clipboardValues(c.text, c.flip), c.values) << c.text << (c.flip ? " (flip)" : "");
}

// A tb cell at row r, column c is byte (r−1)×4 + (c−1). Values go left to right, then down:
// columns 2–3 of rows 1–2 are bytes 1, 2, 5 and 6, and the fifth value is dropped. Flipping turns
// "7 8 9" into 9, 8, 7 across bytes 8–10.
TEST_F(Clip, PasteFillsTheSelectionRowByRowUntilTheValuesRunOut) {
    struct Case {
        const char* what;
        GridRect selection;
        const char* text;
        bool flip;
        std::vector<std::pair<std::size_t, std::uint8_t>> changed;
    };
    const std::vector<Case> cases = {
        {"fewer values than cells", {1, 1, 4, 1}, "1 2 3", false, {{0, 1}, {1, 2}, {2, 3}}},
        {"more values than cells",
         {2, 1, 3, 2},
         "5\n6\n7\n8\n9",
         false,
         {{1, 5}, {2, 6}, {5, 7}, {6, 8}}},
        {"flipped", {1, 3, 3, 3}, "7\n8\n9\n", true, {{8, 9}, {9, 8}, {10, 7}}},
        {"stray word", {1, 2, 4, 2}, "50 60 x 70", false, {{4, 50}, {5, 60}}},
        {"flipped with a stray word", {1, 2, 4, 2}, "50\nx\n60\n70", true, {{4, 70}, {5, 60}}},
    };
    for (const auto& c : cases) {
        image = test::makeImage(0x60, 0, {{kTb, tbBytes()}});
        const TagDef tag = show("tb");
        const EditResult result = pasteText(image, def, tag, grid, c.selection, c.text, c.flip);
        auto expected = tbBytes();
        for (const auto& [at, value] : c.changed)
            expected[at] = value;
        EXPECT_EQ(slice(image, kTb, 12), expected) << c.what;
        EXPECT_TRUE(result.handOff) << c.what;
    }
}

// With YBP 2 a value is stored times four, so ±9000 becomes ±36000, which is past the signed word
// range. Each ClampedCell holds row, column, the wanted value and the stored one.
TEST_F(Clip, PastedValuesThatDoNotFitAreClamped) {
    const TagDef tag = show("fn");
    const EditResult result = pasteText(image, def, tag, grid, {1, 1, 1, 2}, "9000 -9000", false);
    // Outputs with YBP 2: 36000 and −36000 clamp to 32767 and −32768.
    EXPECT_EQ(result.clamped,
              (std::vector<ClampedCell>{{1, 1, 36000, 32767}, {2, 1, -36000, -32768}}));
    // Words are little-endian: 32767 is FF 7F in row 1's output word and −32768 is 00 80 in row
    // 2's.
    EXPECT_EQ(slice(image, kFn + 2, 2), (std::vector<std::uint8_t>{0xFF, 0x7F}));
    EXPECT_EQ(slice(image, kFn + 6, 2), (std::vector<std::uint8_t>{0x00, 0x80}));
}

} // namespace
} // namespace calvane
