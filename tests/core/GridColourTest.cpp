// The colour rule of the data grid's cells.

#include "editor/CellColour.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

// Only the type is set; every other field keeps its default.
TagDef ofType(const char* type) {
    TagDef tag;
    tag.type = type;
    return tag;
}

// Function cells alternate by row parity: even rows, header included, are 250 grey and odd rows
// 240, whatever the column or text. "Function_x" counts as a Function too.
TEST(GridColour, FunctionRowsAlternate) {
    const TagDef fn = ofType("Function");
    const TableRange range;
    EXPECT_EQ(cellColour(fn, range, 0, 0, "RPM"), (Rgb{250, 250, 250}));
    EXPECT_EQ(cellColour(fn, range, 1, 1, "5"), (Rgb{240, 240, 240}));
    EXPECT_EQ(cellColour(fn, range, 4, 0, "5"), (Rgb{250, 250, 250}));
    EXPECT_EQ(cellColour(ofType("Function_x"), range, 3, 0, ""), (Rgb{240, 240, 240}));
}

TEST(GridColour, TableDataCellsRunFromBlueAtTheTopToPaleAtTheBottom) {
    const TagDef table = ofType("Table");
    // c is (first − value) / (first − second): 40 gives c = 0, the strongest blue, and 8 gives c =
    // 1, the palest.
    const TableRange range{40, 8, 32.0 / 3};
    struct Case {
        const char* text;
        Rgb colour;
    };
    const std::vector<Case> cases = {
        {"40", {50, 126, 211}}, {"8", {242, 248, 253}}, {"24", {146, 187, 232}}, // c = 0.5
        {"junk", {34, 22, 7}}, // reads 0: c = 1.25, so 290, 278, 263 wrap
        {"72", {114, 4, 169}}, // c = −1: −142 wraps to 114
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellColour(table, range, 1, 1, c.text), c.colour) << c.text;
}

// With both ends at 7 there is no spread, and the cell takes the colour that c = 1 gives.
TEST(GridColour, EqualEndsGiveThePalestColour) {
    EXPECT_EQ(cellColour(ofType("Table"), TableRange{7, 7, 0}, 2, 3, "7"), (Rgb{242, 248, 253}));
}

// No colour is returned for a Table's row 0 or column 0, nor for types other than Table and
// Function.
TEST(GridColour, HeadersScalarsAndOtherTypesKeepTheGridColours) {
    const TableRange range{40, 10, 10};
    EXPECT_FALSE(cellColour(ofType("Table"), range, 0, 2, "40").has_value());
    EXPECT_FALSE(cellColour(ofType("Table"), range, 2, 0, "40").has_value());
    EXPECT_FALSE(cellColour(ofType("Scalar"), range, 0, 0, "40").has_value());
    EXPECT_FALSE(cellColour(ofType("Unknown"), range, 1, 1, "40").has_value());
}

} // namespace
} // namespace calvane
