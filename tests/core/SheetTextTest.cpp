// Sheets as tab-separated text: cells holding tabs, line ends and backslashes come back as
// they were.

#include "util/SheetText.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

// Each case runs both ways, so unescaping undoes escaping. In "\\t literal" the backslash is
// doubled, so a typed backslash-t does not read back as a tab.
TEST(SheetText, EscapesWhatWouldBreakTheLinesAndReadsItBack) {
    struct Case {
        std::string cell;
        std::string text;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a\tb", "a\\tb"},
        {"line\nnext", "line\\nnext"},
        {"ends\r", "ends\\r"},
        {"back\\slash", "back\\\\slash"},
        {"\\t literal", "\\\\t literal"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeCellText(c.cell), c.text) << c.cell;
        EXPECT_EQ(unescapeCellText(c.text), c.cell) << c.text;
    }
}

// Only the escapes shown above are decoded. A backslash before any other character, or at the very
// end of the text, is kept as it stands.
TEST(SheetText, BackslashBeforeAnotherCharacterStaysAsTyped) {
    EXPECT_EQ(unescapeCellText("C:\\bins\\x"), "C:\\bins\\x");
    EXPECT_EQ(unescapeCellText("end\\"), "end\\");
}

// Empty cells still take their place, so {"f","",""} becomes "f" followed by two tabs. Lines may
// end with "\r\n" or "\n". A row shorter than the widest is padded with empty cells, so "x"
// becomes {"x",""}.
TEST(SheetText, RowsGoToLinesAndBackPaddedToTheWidest) {
    const std::vector<std::vector<std::string>> rows = {{"a\tb", "c\nd", "e\\"}, {"f", "", ""}};
    std::string text;
    for (const auto& row : rows)
        text += sheetTextLine(row) + "\r\n";
    EXPECT_EQ(text, "a\\tb\tc\\nd\te\\\\\r\nf\t\t\r\n");
    EXPECT_EQ(parseSheetText(text), rows);
    EXPECT_EQ(parseSheetText("x\ny\tz"),
              (std::vector<std::vector<std::string>>{{"x", ""}, {"y", "z"}}));
}

} // namespace
} // namespace calvane
