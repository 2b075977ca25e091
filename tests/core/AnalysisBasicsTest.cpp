// The calibration pointer tables of EEC-IV and EEC-V images, CalBase and the first-row name
// lookup that the code listings share.

#include "EditFixture.h"
#include "analysis/AnalysisReports.h"
#include "support/SyntheticBin.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace calvane::test {
namespace {

using analysis::CalBase;
using analysis::CalPointers;

// The pointer words of CBR2 (REG_F0 .. REG_FE), as its bank 8 holds them.
constexpr std::array<std::uint16_t, 8> kCbr2Words = {0x2060, 0x2444, 0x26E6, 0x3896,
                                                     0x44AA, 0x536C, 0x593A, 0x75C8};

void putTable(Bytes& image, std::size_t offset, const std::array<std::uint16_t, 8>& words) {
    for (std::size_t k = 0; k < words.size(); ++k)
        putWord(image, offset + 2 * k, words[k]);
}

// Each probe offset of `marked` holds 0108 and its own table: the words with the probe's
// offset in the low byte of REG_F0's word, so the table that was taken shows which probe won.
Bytes eecvImage(std::initializer_list<std::size_t> marked) {
    Bytes image(0x38000, 0x00);
    for (const std::size_t probe : marked) {
        putWord(image, probe, 0x0108);
        std::array<std::uint16_t, 8> words = kCbr2Words;
        words[0] = static_cast<std::uint16_t>(0x2000 | (probe >> 8));
        putTable(image, probe + 2, words);
    }
    return image;
}

TEST(AnalysisPointers, EecvProbesInOrderAndTakesTheTableAfterTheFirstMarkedOne) {
    struct Case {
        std::initializer_list<std::size_t> marked;
        std::optional<std::size_t> table;
    };
    const Case cases[] = {
        {{0x60}, 0x62},
        {{0xE060}, 0xE062},
        {{0x22060}, 0x22062},
        {{0x60, 0x28060, 0xE060, 0x22060}, 0x62},
        {{0x28060, 0xE060}, 0x28062},
        {{0xE060, 0x22060}, 0xE062},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const Bytes image = eecvImage(c.marked);
        const std::optional<CalPointers> pointers = analysis::eecvPointers(image);
        ASSERT_EQ(pointers.has_value(), c.table.has_value());
        if (!pointers)
            continue;
        SCOPED_TRACE(*c.table);
        EXPECT_EQ(pointers->tableOffset, *c.table);
        EXPECT_EQ(pointers->words[0], 0x2000 | ((*c.table - 2) >> 8));
        EXPECT_EQ(pointers->words[7], 0x75C8);
    }
}

TEST(AnalysisPointers, PortAndRegisterListingTestOnlyOffset60ThenTake28062) {
    EXPECT_EQ(analysis::portPointers(eecvImage({0x60, 0x28060}))->tableOffset, 0x62u);
    EXPECT_EQ(analysis::portPointers(eecvImage({0xE060}))->tableOffset, 0x28062u);
    // Untested: 0x28062 is taken whatever 0x28060 holds.
    EXPECT_EQ(analysis::portPointers(eecvImage({}))->tableOffset, 0x28062u);
    // A one-bank image has nothing there.
    EXPECT_FALSE(analysis::portPointers(Bytes(0xE000, 0x00)).has_value());
}

TEST(AnalysisPointers, EecivTableAt22NeedsTheWholeTableInTheImage) {
    Bytes image(0x32, 0x00);
    putTable(image, 0x22, {0x8C00, 0x8E5A, 0x8FD6, 0x93A8, 0x9430, 0x97A8, 0x9A7E, 0x9E5A});
    const std::optional<CalPointers> pointers = analysis::eecivPointers(image);
    ASSERT_TRUE(pointers);
    EXPECT_EQ(pointers->tableOffset, 0x22u);
    EXPECT_EQ(pointers->words[7], 0x9E5A);
    image.pop_back();
    EXPECT_FALSE(analysis::eecivPointers(image).has_value());
}

TEST(AnalysisCalBase, EntriesAreWordsMinus2000WrappingBelowTheBankAndOnlyForEvenRegisters) {
    CalPointers pointers;
    pointers.words = {0x2A00, 0x1F00, 0x2000, 0x0000, 0xFFFF, 0x2001, 0x3000, 0x75C8};
    const CalBase base(pointers);
    const std::pair<int, std::uint16_t> filled[] = {
        {0xF0, 0x0A00}, {0xF2, 0xFF00}, {0xF4, 0x0000}, {0xF6, 0xE000},
        {0xF8, 0xDFFF}, {0xFA, 0x0001}, {0xFC, 0x1000}, {0xFE, 0x55C8},
    };
    for (const auto& [reg, entry] : filled)
        EXPECT_EQ(base[reg], entry) << std::hex << reg;
    for (const int empty : {0x00, 0x22, 0xEF, 0xF1, 0xF5, 0xFF, -1, 0x100})
        EXPECT_FALSE(base[empty].has_value()) << std::hex << empty;
}

TEST(AnalysisNames, FirstRowInRowOrderWinsAndCellsThatAreNotHexNeverMatch) {
    const DefFile def = makeDef({
        {.name = "fuel_warmup_mult", .addr = "F010"},
        {.name = "fuel_warmup_copy", .addr = "f010"},
        {.name = "spark_base_table", .addr = " 1EF10 "},
        {.name = "no_address", .addr = ""},
        {.name = "letters_after_digits", .addr = "12G"},
        {.name = "c_prefixed", .addr = "0x20"},
        {.name = "signed", .addr = "-1"},
        {.name = "idle_rpm_target", .addr = "0"},
    });
    const analysis::FirstRowNames names(def);
    EXPECT_EQ(names.nameAt(0xF010), "fuel_warmup_mult");
    EXPECT_EQ(names.nameAt(0x1EF10), "spark_base_table");
    // Address 0 belongs to the row that says so, not to the empty or damaged cells.
    EXPECT_EQ(names.nameAt(0x0), "idle_rpm_target");
    EXPECT_EQ(names.nameAt(0x12), "");
    EXPECT_EQ(names.nameAt(0x20), "");
    EXPECT_EQ(names.nameAt(0xFFFFFFFF), "");
    EXPECT_EQ(names.nameAt(0xF011), "");
}

} // namespace
} // namespace calvane::test
