// The explorer's searches: LOCATE, FIND RANGE, DATA BY BP?, FIND IN, and the MAF, spark and
// fuel shortcuts. Images are zeros with the bytes each case is about.

#include "explorer/ExplorerSearch.h"
#include "support/FinderImages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvane::test {
namespace {

using explorer::ExplorerFields;
using explorer::SearchResult;
using Addresses = std::vector<std::string>;

ExplorerFields typed(const char* dataType) {
    ExplorerFields fields;
    fields.data_type = dataType;
    return fields;
}

struct LocateCase {
    const char* type;
    Addresses listed;
};

TEST(ExplorerLocate, ListsEvenPositionsHoldingTheTypesMarker) {
    Bytes image(0x40, 0x00);
    plant(image, 0x02, {0xFF, 0xFF}); // FFFF at 2; FF at 2 and 3
    plant(image, 0x07, {0xFF});       // odd: never listed
    plant(image, 0x0A, {0x7F, 0x00}); // 7F at A
    plant(image, 0x10, {0xFF, 0x7F}); // 7FFF at 10, FF at 10
    plant(image, 0x3E, {0xFF, 0xFF}); // the last word
    const std::vector<LocateCase> cases = {
        {"1 Unsigned Byte", {"0002", "0010", "003E"}},
        {"1 Signed Byte", {"000A"}},
        {"2 Unsigned Bytes", {"0002", "003E"}},
        {"2 Signed Bytes", {"0010"}},
    };
    for (const LocateCase& c : cases) {
        ExplorerFields fields = typed(c.type);
        const SearchResult result = explorer::locate(image, fields);
        EXPECT_EQ(result.addresses, c.listed) << c.type;
        EXPECT_EQ(fields.rows, "1500") << c.type;
        EXPECT_EQ(fields.address, c.listed.front()) << c.type;
    }
    // A word cut by the end of the image is not read.
    ExplorerFields fields = typed("2 Unsigned Bytes");
    const Bytes cut = {0x00, 0x00, 0xFF};
    EXPECT_TRUE(explorer::locate(cut, fields).addresses.empty());
    EXPECT_EQ(fields.address, "7160");
}

TEST(ExplorerFindRange, ARangeOfZeroToZeroTakesTheFirstNonZeroValue) {
    Bytes image(0x10, 0x00);
    plant(image, 0, {0x00, 0x00, 0x07, 0x03, 0x07, 0x09, 0x07});
    ExplorerFields fields = typed("1 Unsigned Byte");
    fields.cols = "1";
    const SearchResult result = explorer::findRange(image, fields);
    EXPECT_EQ(result.addresses, (Addresses{"0000", "0001", "0002", "0004", "0006"}));
    EXPECT_EQ(result.lapText, "Addr: 0000 Data: 0000 Conv: 0.000000\n"
                              "Addr: 0001 Data: 0000 Conv: 0.000000\n"
                              "Addr: 0002 Data: 0007 Conv: 7.000000\n"
                              "Addr: 0004 Data: 0007 Conv: 7.000000\n"
                              "Addr: 0006 Data: 0007 Conv: 7.000000\n");
}

TEST(ExplorerFindRange, TwoColumnsNeedBothValuesInRangeWithinTheAddressRange) {
    // Coolant temperature breakpoints in 0.01 °C words followed by a count.
    Bytes image(0x20, 0x00);
    putWord(image, 0x04, 9000); // 90.00, then 7
    putWord(image, 0x06, 7);
    putWord(image, 0x0A, 9050); // 90.50, then 40: second value out of range
    putWord(image, 0x0C, 40);
    putWord(image, 0x10, 8950); // 89.50, then 3
    putWord(image, 0x12, 3);
    putWord(image, 0x1E, 9000); // the last word: its pair reads as 0
    ExplorerFields fields = typed("2 Unsigned Bytes");
    fields.cols = "2";
    fields.multiplier = "0.01";
    fields.l1 = "89";
    fields.l2 = "91";
    fields.l3 = "0.02";
    fields.l4 = "0.1";
    SearchResult result = explorer::findRange(image, fields);
    EXPECT_EQ(result.addresses, (Addresses{"0004", "0010"}));
    EXPECT_EQ(result.lapText, "Addr: 0004 Data: 2328 Conv: 90.000000  --  0007 Conv: 0.070000\n"
                              "Addr: 0010 Data: 22F6 Conv: 89.500000  --  0003 Conv: 0.030000\n");

    fields.l3 = "0";
    fields.dr1 = "6";
    fields.dr2 = "1E";
    result = explorer::findRange(image, fields);
    EXPECT_EQ(result.addresses, (Addresses{"0010", "001E"}));

    fields.cols = "3"; // a range search knows one value or a pair
    EXPECT_TRUE(explorer::findRange(image, fields).addresses.empty());
}

TEST(ExplorerFindRange, AnImageLongerThanOneBankIsSearchedFromBankOnesSlot) {
    Bytes image(0x1C000, 0x00);
    image[0x100] = 0x2A;
    image[0xE100] = 0x2A;
    ExplorerFields fields = typed("1 Unsigned Byte");
    fields.cols = "1";
    fields.l1 = "42";
    fields.l2 = "42";
    EXPECT_EQ(explorer::findRange(image, fields).addresses, (Addresses{"E100"}));
    fields.dr1 = "0"; // 0 counts as "not given" in a long image
    EXPECT_EQ(explorer::findRange(image, fields).addresses, (Addresses{"E100"}));
    fields.dr1 = "80";
    fields.dr2 = "200";
    EXPECT_EQ(explorer::findRange(image, fields).addresses, (Addresses{"0100"}));
}

TEST(ExplorerDataByBinaryPoint, ListsAPositionOncePerPointThatBringsItIntoRange) {
    Bytes image(0x08, 0x00);
    image[2] = 0x80; // 128: 1 at point 7, 2 at point 6
    image[5] = 0x03; // 3 at point 0, 1.5 at point 1
    ExplorerFields fields = typed("1 Unsigned Byte");
    fields.l1 = "1";
    fields.l2 = "2";
    const SearchResult result = explorer::dataByBinaryPoint(image, fields);
    EXPECT_EQ(result.addresses, (Addresses{"0002", "0002", "0005"}));
    EXPECT_EQ(result.lapText, "Addr: 0002 Data: 0080 BP: 6 Conv: 2.000000\n"
                              "Addr: 0002 Data: 0080 BP: 7 Conv: 1.000000\n"
                              "Addr: 0005 Data: 0003 BP: 1 Conv: 1.500000\n");
}

TEST(ExplorerFindIn, FindsTheTablesBytesAtEveryPositionOfTheOtherImageIncludingTheLast) {
    Bytes image(0x100, 0x00);
    plant(image, 0x40, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60});
    Bytes other(0x80, 0x00);
    plant(other, 0x05, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60});
    plant(other, 0x7A, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60});
    ExplorerFields fields = typed("2 Unsigned Bytes");
    fields.address = "40";
    fields.rows = "3";
    fields.cols = "1";
    const SearchResult result = explorer::findIn(image, fields, other);
    EXPECT_EQ(result.addresses, (Addresses{"000005", "00007A"}));
    EXPECT_EQ(result.lapText, "Found at Addr:      5\nFound at Addr:     7A\n");

    // Bytes: only the first three, which also match one byte further on where they repeat.
    fields.data_type = "1 Unsigned Byte";
    plant(other, 0x20, {0x10, 0x20, 0x10, 0x20, 0x30});
    fields.rows = "1";
    fields.cols = "2";
    EXPECT_EQ(explorer::findIn(image, fields, other).addresses,
              (Addresses{"000005", "000020", "000022", "00007A"}));
}

TEST(ExplorerFindIn, ATableOutsideTheImageOrWithoutBytesSearchesNothing) {
    const Bytes image(0x10, 0x00);
    const Bytes other(0x40, 0x00);
    ExplorerFields fields = typed("1 Unsigned Byte");
    fields.address = "C";
    fields.rows = "5";
    fields.cols = "1";
    EXPECT_TRUE(explorer::findIn(image, fields, other).addresses.empty());
    fields.address = "0";
    fields.rows = "0";
    EXPECT_TRUE(explorer::findIn(image, fields, other).addresses.empty());
    fields.rows = "4";
    EXPECT_EQ(explorer::findIn(image, fields, other).addresses.size(), 0x3Du);
}

TEST(ExplorerFindMaf, TheLastMafPointerSetUpGivesAWordFunctionInBankOne) {
    Bytes image = eecvFinderImage();
    plant(image, 0x3000, {0x45, 0x10, 0x02, 0xF0, 0x46}); // add REG_46, REG_F0, 0210
    plant(image, 0x3100, {0x45, 0xE2, 0x04, 0xF0, 0x46}); // the last one: 04E2
    plant(image, 0x3200, {0x45, 0x00, 0x05, 0xF0, 0x42}); // REG_42 is not looked for
    // Operands after a 0x45 are not taken as a new 0x45.
    plant(image, 0x3300, {0x45, 0x45, 0x77, 0x07, 0xF0, 0x46});
    ExplorerFields fields;
    ASSERT_TRUE(explorer::findMaf(image, fields));
    EXPECT_EQ(fields.address, "0E542");
    EXPECT_EQ(fields.rows, "30");
    EXPECT_EQ(fields.cols, "2");
    EXPECT_EQ(fields.xbp, "0");
    EXPECT_EQ(fields.ybp, "0");
    EXPECT_EQ(fields.data_type, "2 Unsigned Bytes");

    ExplorerFields untouched;
    untouched.xbp = "3";
    EXPECT_FALSE(explorer::findMaf(eecvFinderImage(), untouched));
    EXPECT_EQ(untouched.address, "7160");
    EXPECT_EQ(untouched.xbp, "3");
}

TEST(ExplorerFindSpark, BothReferenceFormsThroughRegF8AreListedAscending) {
    // CBR2's table: CalBase[F8] = 0x24AA, its data in bank 1's slot at + 0xE000.
    Bytes image = eecvFinderImage();
    plant(image, 0x4000, {0x45, 0x40, 0x01, 0xF8, 0x3C}); // add REG_3C, REG_F8, 0140
    plant(image, 0x4100, {0xB3, 0xF8, 0x22, 0x36});       // ldb REG_36, 22[REG_F8]
    plant(image, 0x4200, {0x45, 0x10, 0x00, 0xF8, 0x3C}); // 0010
    plant(image, 0x4300, {0xB3, 0xF8, 0x22, 0x37});       // not REG_36
    plant(image, 0x4400, {0x45, 0xFF, 0xFF, 0xF8, 0x3C}); // FFFF: past the image
    ExplorerFields fields;
    const SearchResult result = explorer::findSpark(image, fields);
    EXPECT_EQ(result.addresses, (Addresses{"104BA", "104CC", "105EA"}));
    EXPECT_EQ(fields.address, "104BA");
    EXPECT_EQ(fields.rows, "30");
    EXPECT_EQ(fields.cols, "11");
    EXPECT_EQ(fields.xbp, "1");
    EXPECT_TRUE(result.lapText.empty());
}

TEST(ExplorerFindSpark, AnImageWithoutThePortPointerTableListsNothing) {
    // One EEC-IV bank has no 0108 at 0x60 and is too short for a table at 0x28062.
    Bytes image = eecivFinderImage();
    plant(image, 0x4000, {0x45, 0x40, 0x01, 0xF8, 0x3C});
    ExplorerFields fields;
    EXPECT_TRUE(explorer::findSpark(image, fields).addresses.empty());
    EXPECT_EQ(fields.address, "7160");
    EXPECT_EQ(fields.cols, "11");
}

TEST(ExplorerFindFuel, ImmediateAddsToRegF4AreListedWithTheFuelShape) {
    // CalBase[F4] = 0x06E6, its data at + 0xE000.
    Bytes image = eecvFinderImage();
    plant(image, 0x5000, {0x45, 0x20, 0x01, 0xF4, 0x3C});       // add REG_3C, REG_F4, 0120
    plant(image, 0x5100, {0x45, 0x45, 0x00, 0x00, 0xF4, 0x3C}); // the inner 45 is skipped
    plant(image, 0x5200, {0x45, 0x02, 0x00, 0xF4, 0x3C});       // 0002
    ExplorerFields fields;
    const SearchResult result = explorer::findFuel(image, fields);
    EXPECT_EQ(result.addresses, (Addresses{"E6E8", "E806"}));
    EXPECT_EQ(fields.address, "E6E8");
    EXPECT_EQ(fields.rows, "60");
    EXPECT_EQ(fields.cols, "10");
    EXPECT_EQ(fields.xbp, "7");
    EXPECT_EQ(fields.multiplier, "14.7");
    EXPECT_EQ(fields.data_type, "1 Unsigned Byte");
}

} // namespace
} // namespace calvane::test
