/*
 * Tests compareImages and comparisonNotes. compareImages reads two byte images against a
 * definition's tags and reports, for each tag, the cells whose decoded values differ and the
 * largest delta. It also reports inclusive ranges of differing bytes that no shown cell reads, the
 * count of differing bytes and the length compared. Each test pokes bytes into two all-zero images
 * at known tag offsets, so every expected cell and range can be traced by hand. The last test
 * loads a bank and its chip-file forms through BinImage and expects them to compare equal.
 */
#include "compare/BinCompare.h"

#include "EditFixture.h"
#include "support/RealImages.h"
#include "support/TempDir.h"
#include "util/FileIO.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

namespace calvane {
namespace {

using test::makeDef;
using test::TagRow;

// Rows out of tree order on purpose: the Table (Spark) comes first in the definition, the
// Function (Fuel) second, the Scalar (Miscellaneous) third.
DefFile threeTagDef() {
    // Addresses are hexadecimal. spark_table covers 0x100-0x105 (2 rows of 3 one-byte cells).
    // fuel_curve starts at 0x200 with rows of three two-byte words, so row 1 column 1 is 0x200 + 6
    // + 2 = 0x208. rev_limit is the word at 0x300.
    return makeDef({
        TagRow{.name = "spark_table",
               .addr = "100",
               .size = 1,
               .xsign = 1,
               .xbp = 1,
               .rows = 2,
               .cols = 3,
               .rowUnits = "deg",
               .type = "Table"},
        TagRow{.name = "fuel_curve",
               .addr = "200",
               .size = 2,
               .xbp = 8,
               .ybp = 0,
               .rows = 3,
               .cols = 3,
               .rowUnits = "degF",
               .colUnits = "lb/hr",
               .type = "Function",
               .ymult = "0.5"},
        TagRow{.name = "rev_limit", .addr = "300", .size = 2, .rowUnits = "rpm"},
    });
}

// Both images start equal, so each poked byte is the only source of difference.
std::vector<std::uint8_t> zeros(std::size_t n) {
    return std::vector<std::uint8_t>(n, 0);
}

// Results come out grouped by category, Fuel, then Spark, then Miscellaneous, not in definition
// order.
TEST(BinCompare, ListsTheTagsThatDifferInTreeOrderWithCellsValuesAndLargestDelta) {
    const DefFile def = threeTagDef();
    auto mine = zeros(0x400);
    auto theirs = zeros(0x400);
    theirs[0x101] = 4;    // spark_table (0,1): 0 -> 2 deg
    theirs[0x105] = 0xF6; // spark_table (1,2): 0 -> -5 deg (signed, half-degree steps)
    theirs[0x208] = 30;   // fuel_curve (1,1) output: 0 -> 15 lb/hr
    // Low byte first: 0x03E8 is 1000 and 0x05DC is 1500.
    mine[0x300] = 0xE8;   // rev_limit: 1000 here,
    mine[0x301] = 0x03;
    theirs[0x300] = 0xDC; // 1500 there
    theirs[0x301] = 0x05;

    const BinComparison result = compareImages(mine, theirs, def);

    ASSERT_EQ(result.tags.size(), 3u);
    EXPECT_EQ(result.tags[0].name, "fuel_curve");
    EXPECT_EQ(result.tags[0].category, "Fuel");
    EXPECT_EQ(result.tags[1].name, "spark_table");
    EXPECT_EQ(result.tags[1].category, "Spark");
    EXPECT_EQ(result.tags[2].name, "rev_limit");
    EXPECT_EQ(result.tags[2].category, "Miscellaneous");

    const TagDifference& fuel = result.tags[0];
    ASSERT_EQ(fuel.cells.size(), 1u);
    EXPECT_EQ(fuel.cells[0].row, 1);
    EXPECT_EQ(fuel.cells[0].col, 1);
    // The Function's output column uses ymult 0.5: raw 30 gives 15.
    EXPECT_EQ(fuel.cells[0].otherValue, 15);
    EXPECT_EQ(fuel.maxDelta, 15);
    EXPECT_EQ(fuel.units, "lb/hr"); // the output column's units

    const TagDifference& spark = result.tags[1];
    ASSERT_EQ(spark.cells.size(), 2u);
    EXPECT_EQ(spark.cells[0].row, 0);
    EXPECT_EQ(spark.cells[0].col, 1);
    EXPECT_EQ(spark.cells[0].otherValue, 2);
    EXPECT_EQ(spark.cells[1].row, 1);
    EXPECT_EQ(spark.cells[1].col, 2);
    EXPECT_EQ(spark.cells[1].thisValue, 0);
    EXPECT_EQ(spark.cells[1].otherValue, -5);
    // The delta is absolute: |−5 − 0| = 5 outranks the +2 cell.
    EXPECT_EQ(spark.maxDelta, 5);
    EXPECT_EQ(spark.units, "deg");

    const TagDifference& rev = result.tags[2];
    ASSERT_EQ(rev.cells.size(), 1u);
    EXPECT_EQ(rev.cells[0].thisValue, 1000);
    EXPECT_EQ(rev.cells[0].otherValue, 1500);
    EXPECT_EQ(rev.maxDelta, 500);
    EXPECT_EQ(rev.units, "rpm");

    EXPECT_TRUE(result.outside.empty());
    EXPECT_EQ(result.outsideBytes, 0u);
    // Five bytes changed (0x101, 0x105, 0x208, 0x300, 0x301) but only four cells did, because
    // rev_limit's two bytes form one cell.
    EXPECT_EQ(result.differingBytes, 5u);
}

TEST(BinCompare, BytesNoShownCellReadsAreRangesOutsideTheTags) {
    const DefFile def = threeTagDef();
    auto mine = zeros(0x400);
    auto theirs = zeros(0x400);
    theirs[0x050] = 1; // before every tag
    theirs[0x051] = 1;
    theirs[0x052] = 1;
    theirs[0x205] = 9; // fuel_curve row 0 column 2: a Function shows two columns only
    theirs[0x3FF] = 7; // the last byte

    const BinComparison result = compareImages(mine, theirs, def);

    EXPECT_TRUE(result.tags.empty());
    // Adjacent bytes 0x50-0x52 merge into one inclusive range. A lone byte is a range whose ends
    // are equal.
    EXPECT_EQ(result.outside,
              (std::vector<OffsetRange>{{0x50, 0x52}, {0x205, 0x205}, {0x3FF, 0x3FF}}));
    EXPECT_EQ(result.outsideBytes, 5u);
    // differingBytes counts every changed byte, shown in a cell or not.
    EXPECT_EQ(result.differingBytes, 5u);
}

TEST(BinCompare, AnImageAgainstItselfOrAnEqualCopyShowsNothing) {
    const DefFile def = threeTagDef();
    auto mine = zeros(0x400);
    mine[0x101] = 9;
    const std::vector<std::uint8_t> copy = mine;
    // The same object and an equal copy must both compare empty, so the result cannot hinge on the
    // two arguments being one vector.
    for (const std::vector<std::uint8_t>* other : {&std::as_const(mine), &copy}) {
        const BinComparison result = compareImages(mine, *other, def);
        EXPECT_TRUE(result.empty());
        EXPECT_TRUE(result.tags.empty());
        EXPECT_TRUE(result.outside.empty());
        // comparedLength is reported even when nothing differs.
        EXPECT_EQ(result.comparedLength, 0x400u);
    }
}

TEST(BinCompare, ImagesOfDifferentLengthsCompareOverTheShorterAndCellsPastItAreLeftOut) {
    const DefFile def = threeTagDef();
    auto mine = zeros(0x301); // rev_limit's second byte lies past this image
    auto theirs = zeros(0x400);
    theirs[0x300] = 5;
    theirs[0x3F0] = 5;
    mine[0x10] = 1;

    const BinComparison result = compareImages(mine, theirs, def);

    // Only the first 0x301 bytes are compared, so theirs[0x3F0] is never seen.
    EXPECT_EQ(result.comparedLength, 0x301u);
    EXPECT_TRUE(result.tags.empty());
    // rev_limit would need byte 0x301, past mine's end, so its cell is dropped and its first byte
    // shows as an outside range instead.
    EXPECT_EQ(result.outside, (std::vector<OffsetRange>{{0x10, 0x10}, {0x300, 0x300}}));
}

TEST(BinCompare, SignedCellsAndNegativeMultipliersGiveAPositiveDelta) {
    const DefFile def = makeDef({
        TagRow{.name = "a", .addr = "0", .size = 1, .xsign = 1},
        TagRow{.name = "b", .addr = "1", .size = 1, .xmult = "-2"},
    });
    const std::vector<std::uint8_t> mine = {0x80, 10};
    const std::vector<std::uint8_t> theirs = {0x7F, 13};

    const BinComparison result = compareImages(mine, theirs, def);

    ASSERT_EQ(result.tags.size(), 2u);
    EXPECT_EQ(result.tags[0].cells[0].thisValue, -128);
    EXPECT_EQ(result.tags[0].cells[0].otherValue, 127);
    // Signed one-byte cells: 0x80 reads −128 and 0x7F reads 127, so the delta is 255.
    EXPECT_EQ(result.tags[0].maxDelta, 255);
    EXPECT_EQ(result.tags[1].cells[0].otherValue, -26);
    // xmult −2 gives −20 and −26. The delta is still taken as positive, 6.
    EXPECT_EQ(result.tags[1].maxDelta, 6);
}

TEST(BinCompare, ADamagedRowClaimingBillionsOfCellsEndsAtTheImage) {
    const DefFile def = makeDef({TagRow{.name = "huge",
                                        .addr = "0",
                                        .size = 1,
                                        .rows = INT_MAX,
                                        .cols = INT_MAX,
                                        .type = "Table"}});
    auto mine = zeros(0x100);
    auto theirs = zeros(0x100);
    theirs[0xFF] = 1;

    // rows × cols would overflow an int. The comparison must stop at the image's 0x100 bytes
    // rather than walk or allocate that many cells.
    const BinComparison result = compareImages(mine, theirs, def);

    // Row 0 alone spans the image: its last cell is the one that differs.
    ASSERT_EQ(result.tags.size(), 1u);
    ASSERT_EQ(result.tags[0].cells.size(), 1u);
    EXPECT_EQ(result.tags[0].cells[0].col, 0xFF);
    EXPECT_TRUE(result.outside.empty());
}

TEST(BinCompare, NotesNameDifferentStrategiesAndImageLengths) {
    // The image lengths are compared and printed in hexadecimal.
    const BinIdentity a{"A.BIN", "A9L", 0xE000};
    EXPECT_TRUE(comparisonNotes(a, a).empty());
    EXPECT_EQ(comparisonNotes(a, {"B.BIN", "X3Z", 0xE000}),
              (std::vector<std::string>{"strategies differ: A.BIN is A9L, B.BIN is X3Z"}));
    // The note names the shorter length as the span compared.
    EXPECT_EQ(comparisonNotes(a, {"C.BIN", "A9L", 0x38000}),
              (std::vector<std::string>{"image lengths differ: A.BIN holds E000 bytes, C.BIN "
                                        "38000; compared over the first E000"}));
}

// The real A9L bank against the chip files a programmer reads from it: 64 KB (8 KB erased, then
// the bank) and 256 KB (that block four times). They load to the same image and strategy.
TEST(BinCompare, RealA9LAgainstIts64KAnd256KChipImagesShowsNothing) {
    const std::filesystem::path source = std::filesystem::path(CALVANE_REALDATA_DIR) / "A9L.BIN";
    // Skipped when the data folder lacks the bank.
    if (!fileExists(source))
        GTEST_SKIP() << "no real data";
    const Bytes bank = *readFileBytes(source);
    // 8 KB of erased 0xFF bytes precede the bank to make the 64 KB chip file.
    Bytes chip64(0x2000, 0xFF);
    chip64.insert(chip64.end(), bank.begin(), bank.end());
    Bytes chip256;
    for (int i = 0; i < 4; ++i)
        chip256.insert(chip256.end(), chip64.begin(), chip64.end());
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomic(dir / "A9L_64K.BIN", chip64));
    ASSERT_TRUE(writeFileAtomic(dir / "A9L_256K.BIN", chip256));
    // 0x70 rows × 0x100 columns × 2 bytes = 0xE000 bytes, so every byte of a one-bank image falls
    // in a cell.
    const DefFile def = makeDef({TagRow{.name = "whole_bank",
                                        .addr = "0",
                                        .size = 2,
                                        .rows = 0x70,
                                        .cols = 0x100,
                                        .type = "Table"}});

    const BinImage mine = *BinImage::load(source, kByteOrderFord);
    for (const char* name : {"A9L_64K.BIN", "A9L_256K.BIN"}) {
        const BinImage chip = *BinImage::load(dir / name, kByteOrderFord);
        // Both chip files must rearrange to the bank's image, so the byte comparison and the
        // identity notes come out empty.
        const BinComparison result = compareImages(mine.imageBytes(), chip.imageBytes(), def);
        EXPECT_TRUE(result.empty()) << name << ": " << result.differingBytes << " bytes differ";
        EXPECT_TRUE(comparisonNotes(identifyBin(mine), identifyBin(chip)).empty()) << name;
        EXPECT_EQ(identifyBin(chip).strategy, "A9L") << name;
    }
}

} // namespace
} // namespace calvane
