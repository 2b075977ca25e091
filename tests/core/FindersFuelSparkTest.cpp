// The calibration finders' common frame (pointer table, bank-1 slot, last-row names, reference
// records and their lists), "Find Spark Data" and "Find Fuel Data". Code bytes are planted in
// images of zeros (0x00 starts none of the patterns) and the report lines compared exactly.

#include "EditFixture.h"
#include "analysis/FinderFrame.h"
#include "support/SyntheticBin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvane::test {
namespace {

using analysis::LastRowNames;
using analysis::Reference;
using analysis::References;
using analysis::WindowCalBase;

void putTable(Bytes& image, std::size_t offset, const std::array<std::uint16_t, 8>& words) {
    for (std::size_t k = 0; k < words.size(); ++k)
        putWord(image, offset + 2 * k, words[k]);
}

// REG_F0 .. REG_FE as CPU addresses; REG_F8 0x1F00 wraps below 0x2000.
constexpr std::array<std::uint16_t, 8> kPointerWords = {0x2060, 0x2444, 0x26E6, 0x3896,
                                                        0x1F00, 0x536C, 0x593A, 0x75C8};

// ---------------------------------------------------------------------------------------
// The window's pointer table

struct TableCase {
    const char* what;
    std::size_t size;
    bool probeWord; // 0108 at 0x60
    std::size_t tableAt;
};

TEST(FinderPointerTable, LoadCalPointersTakesTheTableWhereTheImageSizeAndProbeWordSay) {
    const std::vector<TableCase> cases = {
        {"one EEC-IV bank", 0xE000, true, 0x22},
        {"two banks with 0108 at 0x60", 0x1C000, true, 0x62},
        {"four banks with 0108 at 0x60", 0x38000, true, 0x62},
        {"four banks without it", 0x38000, false, 0x28062},
    };
    for (const TableCase& c : cases) {
        Bytes image(c.size, 0x00);
        if (c.probeWord)
            putWord(image, 0x60, 0x0108);
        putTable(image, c.tableAt, kPointerWords);
        WindowCalBase base;
        EXPECT_TRUE(base.LoadCalPointers(image)) << c.what;
        EXPECT_EQ(base[0xF0], 0x0060) << c.what;
        EXPECT_EQ(base[0xF6], 0x1896) << c.what;
        EXPECT_EQ(base[0xF8], 0xFF00) << c.what;
        EXPECT_EQ(base[0xFE], 0x55C8) << c.what;
        // Only the eight pointer registers are filled.
        EXPECT_EQ(base[0xF1], 0) << c.what;
        EXPECT_EQ(base[0x00], 0) << c.what;
    }
}

TEST(FinderPointerTable, AnImageTooShortForItsTableLeavesTheEntriesAsTheyWere) {
    Bytes loaded(0xE000, 0x00);
    putTable(loaded, 0x22, kPointerWords);
    Bytes tooShort(0x1C000, 0x00); // no 0108 at 0x60, so the table would be at 0x28062
    WindowCalBase base;
    ASSERT_TRUE(base.LoadCalPointers(loaded));
    EXPECT_FALSE(base.LoadCalPointers(tooShort));
    EXPECT_EQ(base[0xF4], 0x06E6);
    EXPECT_EQ(WindowCalBase()[0xF4], 0);
}

TEST(FinderPointerTable, OnlyImagesLongerThanOneBankHaveTheBankOneSlot) {
    EXPECT_EQ(analysis::bankOneShift(Bytes(0xE000)), 0u);
    EXPECT_EQ(analysis::bankOneShift(Bytes(0x8000)), 0u);
    EXPECT_EQ(analysis::bankOneShift(Bytes(0x1C000)), 0xE000u);
    EXPECT_EQ(analysis::bankOneShift(Bytes(0x38000)), 0xE000u);
}

// ---------------------------------------------------------------------------------------
// Names and reference records

TEST(FinderNames, TheLastRowWithTheAddressNamesItAndAnEmptyAddrNamesNothing) {
    const DefFile def = makeDef({
        {.name = "spark_base_first", .addr = "74AA"},
        {.name = "no_address", .addr = ""},
        {.name = "spark_base_last", .addr = "74aa"},
        {.name = "damaged", .addr = "7G00"},
    });
    const LastRowNames names(def);
    EXPECT_EQ(names.nameAt(0x74AA), "spark_base_last");
    EXPECT_EQ(names.nameAt(0x0000), "");
    EXPECT_EQ(names.nameAt(0x7000), "");
    const Bytes image(0x8000);
    EXPECT_EQ(analysis::referenceName(names, image, 0x74AA), "spark_base_last");
    EXPECT_EQ(analysis::referenceName(names, image, 0x8000), "(beyond the image)");
}

TEST(FinderReferences, TheExchangeSortOrdersByOffsetAndMaySwapEqualOffsets) {
    References references;
    references.record(0x10, 5, 0x105, "a");
    references.record(0x20, 3, 0x103, "b");
    references.record(0x30, 5, 0x105, "c");
    references.record(0x40, 1, 0x101, "d");
    std::string order;
    for (const Reference& r : references.sorted())
        order += r.name;
    // a stable sort would give "dbac"
    EXPECT_EQ(order, "dbca");
    order.clear();
    for (const Reference& r : references.found())
        order += r.name;
    EXPECT_EQ(order, "abcd");
}

TEST(FinderReferences, ARunKeeps999RecordsAndNamesOf255Characters) {
    References references;
    for (std::size_t k = 0; k < 1005; ++k)
        references.record(k, 0, 0, std::string(300, 'n'));
    ASSERT_EQ(references.found().size(), 999u);
    EXPECT_EQ(references.found().back().position, 998u);
    EXPECT_EQ(references.found().front().name, std::string(255, 'n'));
}

} // namespace
} // namespace calvane::test
