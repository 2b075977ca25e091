/*
 * Tests that copyFromCompared copies a tag's values from a compared image into the shown one,
 * either for a grid selection or, with no rectangle, for the whole tag. Each test first renders
 * the tag with show, so the image, its grid and the tag description all come from the same bytes.
 * It then checks the image bytes, the address and bytes kept in result.before, and what was
 * refused or clamped.
 */
#include "compare/CopyFromCompared.h"

#include "EditFixture.h"
#include "editor/TagGrid.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::makeDef;
using test::makeImage;
using test::slice;
using test::TagRow;

// A 2 × 3 Table of signed bytes in half steps at 0x10.
const DefFile kDef = makeDef({TagRow{.name = "spark_t",
                                     .addr = "10",
                                     .size = 1,
                                     .xsign = 1,
                                     .xbp = 1,
                                     .rows = 2,
                                     .cols = 3,
                                     .type = "Table"}});

// Holds the image, the grid filled from it and the tag description together, because
// copyFromCompared takes all three and writes back into both the image and the grid.
struct Shown {
    BinImage image;
    TextGrid grid;
    TagDef tag;
};

// The grid is filled from the image's bytes before the image is moved into the result, so the
// shown text matches the bytes the test starts from.
Shown show(BinImage image, const DefFile& def, const char* name) {
    TextGrid grid;
    const TagView view = FillTagGrid(grid, image.imageBytes(), def, name);
    return {std::move(image), std::move(grid), view.tag};
}

TEST(CopyFromCompared, TheSelectionTakesTheOtherBytesAndTheRestStays) {
    Shown s = show(makeImage(0x40, 0, {{0x10, {1, 2, 3, 4, 5, 6}}}), kDef, "spark_t");
    const BinImage other = makeImage(0x40, 0, {{0x10, {1, 0x80, 3, 9, 5, 7}}});
    // Data cells are grid rows 1-2, columns 1-3; the selection is columns 2-3 of both rows,
    // which leaves out the difference in row 2, column 1.
    const EditResult result =
        copyFromCompared(s.image, kDef, s.tag, s.grid, other.imageBytes(), GridRect{2, 1, 3, 2});
    EXPECT_TRUE(result.refused.empty());
    // Row 1 takes indexes 1 and 2 (0x80 and 3) from the other image, and row 2 takes indexes 4 and
    // 5 (5 and 7). Index 3 keeps 4 although the other image holds 9, because row 2, column 1 lies
    // outside the selection.
    EXPECT_EQ(slice(s.image, 0x10, 6), (std::vector<std::uint8_t>{1, 0x80, 3, 4, 5, 7}));
    EXPECT_EQ(result.before.addr, 0x10u);
    EXPECT_EQ(result.before.bytes, (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(result.handOff);
    // 0x80 read as a signed byte is -128, and in half steps that shows as -64.
    EXPECT_EQ(s.grid.cell(1, 2), "-64"); // shown again from the image
}

TEST(CopyFromCompared, TheWholeTagTakesTheOtherBytesExactlyWhateverTheScaling) {
    // Words with an awkward multiplier: every raw value must come back as itself.
    const DefFile def = makeDef({TagRow{.name = "fuel_w",
                                        .addr = "0",
                                        .size = 2,
                                        .xsign = 1,
                                        .xbp = 3,
                                        .rows = 16,
                                        .cols = 16,
                                        .type = "Table",
                                        .xmult = "0.0123"}});
    // 512 bytes fill the 16 × 16 table of 2-byte words exactly, and i * 37 + 11 wrapped to a byte
    // gives varied raw values. Any rounding through the 0.0123 multiplier would therefore change
    // some word.
    std::vector<std::uint8_t> theirs(0x200);
    for (std::size_t i = 0; i < theirs.size(); ++i)
        theirs[i] = static_cast<std::uint8_t>(i * 37 + 11);
    Shown s = show(makeImage(0x200), def, "fuel_w");
    const BinImage other = BinImage::fromFileBytes(theirs, "/nowhere/o.bin", kByteOrderFord);

    const EditResult result =
        copyFromCompared(s.image, def, s.tag, s.grid, other.imageBytes(), std::nullopt);

    EXPECT_TRUE(result.clamped.empty());
    EXPECT_EQ(slice(s.image, 0, 0x200), theirs);
}

TEST(CopyFromCompared, ATagThatCannotBeStoredIsRefusedAndNothingIsWritten) {
    // With a multiplier of 0 the copy is refused as a whole, and neither of the two bytes changes
    // even though the other image differs in both.
    const DefFile def = makeDef({TagRow{.name = "bad",
                                        .addr = "0",
                                        .size = 1,
                                        .rows = 1,
                                        .cols = 2,
                                        .type = "Table",
                                        .xmult = "0"}});
    Shown s = show(makeImage(0x10, 0, {{0, {1, 2}}}), def, "bad");
    const BinImage other = makeImage(0x10, 0, {{0, {7, 8}}});

    const EditResult result =
        copyFromCompared(s.image, def, s.tag, s.grid, other.imageBytes(), std::nullopt);

    EXPECT_FALSE(result.refused.empty());
    EXPECT_EQ(slice(s.image, 0, 2), (std::vector<std::uint8_t>{1, 2}));
}

} // namespace
} // namespace calvane
