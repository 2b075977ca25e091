// Where a bin keeps its MAF table: the signature words and the "User Defined Addr" box.

#include "maf/MafOffset.h"
#include "util/FileIO.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <optional>

namespace calvane::maf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the word low byte first, as the bin is read. at + 1 must lie inside the bin.
void putWord(Bytes& bin, std::size_t at, std::uint16_t word) {
    bin[at] = static_cast<std::uint8_t>(word & 0xFF);
    bin[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

// A 56 KB bin with its signature word at offset 2 and a key word at offset 4 or 10.
Bytes binWith(std::uint16_t signature, std::size_t keyAt = 0, std::uint16_t key = 0) {
    // 0xE000 bytes is 56 KB. Unset words read 0xFFFF.
    Bytes bin(0xE000, 0xFF);
    putWord(bin, 2, signature);
    // keyAt of 0 means no key word is written, for signatures that need none.
    if (keyAt)
        putWord(bin, keyAt, key);
    return bin;
}

struct OffsetRow {
    std::uint16_t signature;
    std::size_t keyAt;
    std::uint16_t key;
    std::size_t offset;
};

class MafOffsetTable : public ::testing::TestWithParam<OffsetRow> {};

TEST_P(MafOffsetTable, SignatureAndKeyGiveTheOffset) {
    const OffsetRow row = GetParam();
    // `recogniseMafOffset` gives an optional offset, which must match the row's expected offset.
    EXPECT_EQ(recogniseMafOffset(binWith(row.signature, row.keyAt, row.key)), row.offset);
}

// Signatures 0x0622, 0x7E21, 0x7F21 and 0xD2E7 need no key. 0x200C reads a key at byte 4, while
// 0x4521 and 0x1C20 read one at byte 10. A key not listed still gives an offset: 0x00A4 for 0x200C
// and 0x6DE2 for the other two.
INSTANTIATE_TEST_SUITE_P(
    KnownStrategies, MafOffsetTable,
    ::testing::Values(OffsetRow{0x0622, 0, 0, 0xB8FE}, OffsetRow{0x200C, 4, 0x0891, 0x02FE},
                      OffsetRow{0x200C, 4, 0x0FA4, 0x02FE}, OffsetRow{0x200C, 4, 0x69DD, 0x02FE},
                      OffsetRow{0x200C, 4, 0xA446, 0x02FE}, OffsetRow{0x200C, 4, 0xCF65, 0x02FE},
                      OffsetRow{0x200C, 4, 0x104A, 0x032C}, OffsetRow{0x200C, 4, 0x2700, 0x032C},
                      OffsetRow{0x200C, 4, 0x28CF, 0x032C}, OffsetRow{0x200C, 4, 0x629D, 0x02CE},
                      OffsetRow{0x200C, 4, 0x7BA0, 0x01D6}, OffsetRow{0x200C, 4, 0xFB86, 0x02B4},
                      OffsetRow{0x200C, 4, 0x1234, 0x00A4}, OffsetRow{0x4521, 10, 0x9233, 0x6EF2},
                      OffsetRow{0x4521, 10, 0xE6BD, 0x6EF2}, OffsetRow{0x4521, 10, 0xB539, 0x6B22},
                      OffsetRow{0x4521, 10, 0x0001, 0x6DE2}, OffsetRow{0x7E21, 0, 0, 0x6CCC},
                      OffsetRow{0x7F21, 0, 0, 0x9A60}, OffsetRow{0x1C20, 10, 0x0568, 0x0ED6},
                      OffsetRow{0x1C20, 10, 0x2364, 0x1038}, OffsetRow{0x1C20, 10, 0x9999, 0x6DE2},
                      OffsetRow{0xD2E7, 0, 0, 0xE19A}));

TEST(MafOffset, UnknownSignatureFindsNoTable) {
    // Without a user address, an unknown signature fails with this exact message.
    EXPECT_EQ(recogniseMafOffset(binWith(0x1234)), std::nullopt);
    AddressBox box;
    const auto offset = mafOffsetFor(binWith(0x1234), box);
    ASSERT_FALSE(offset.ok());
    EXPECT_EQ(offset.message(), "no MAF table found");
}

TEST(MafOffset, KeyWordsPastTheEndAreNotRead) {
    // The key at 10 is past a 6-byte bin. In the 3-byte bin, the signature word at 2 lacks its
    // high byte.
    Bytes bin(6, 0);
    putWord(bin, 2, 0x4521); // the key would be at offset 10
    EXPECT_EQ(recogniseMafOffset(bin), std::nullopt);
    EXPECT_EQ(recogniseMafOffset(Bytes{0x00, 0x01, 0x22}), std::nullopt);
}

TEST(MafOffset, RecognisedTablePastTheEndIsRefused) {
    Bytes bin(0x100, 0xFF);
    // The signature is recognised, but 0xE19A lies past this 0x100-byte bin. The message is
    // searched, not matched, so it may say more.
    putWord(bin, 2, 0xD2E7); // its table lies at 0xE19A
    AddressBox box;
    const auto offset = mafOffsetFor(bin, box);
    ASSERT_FALSE(offset.ok());
    EXPECT_NE(offset.message().find("no MAF table found"), std::string::npos);
}

TEST(MafOffset, UserDefinedAddressIsReadAsHex) {
    // With the box's flag set, its text overrides the unknown signature. `addressBoxText` pads the
    // offset to eight hex digits.
    AddressBox box{true, addressBoxText(0x6DE2)};
    EXPECT_EQ(box.text, "00006DE2");
    const auto offset = mafOffsetFor(binWith(0x1234), box);
    ASSERT_TRUE(offset.ok());
    EXPECT_EQ(*offset, 0x6DE2u);
    // On success the box text is left as typed.
    EXPECT_EQ(box.text, "00006DE2");
}

struct OutOfRangeRow {
    const char* text;
};

class MafAddressOutOfRange : public ::testing::TestWithParam<OutOfRangeRow> {};

// An out-of-range text is replaced in the box, and the lookup still succeeds with offset 0.
TEST_P(MafAddressOutOfRange, BoxSaysSoAndOffsetZeroIsRead) {
    Bytes bin(0x1000, 0);
    AddressBox box{true, GetParam().text};
    const auto offset = mafOffsetFor(bin, box);
    ASSERT_TRUE(offset.ok());
    EXPECT_EQ(*offset, 0u);
    EXPECT_EQ(box.text, "ADDR OUT OF RANGE");
}

// The last 120 bytes start at 0xF88; one byte further is out of range.
INSTANTIATE_TEST_SUITE_P(Addresses, MafAddressOutOfRange,
                         ::testing::Values(OutOfRangeRow{"F89"}, OutOfRangeRow{"-10"},
                                           OutOfRangeRow{"FFFFFFFF"}));

// 0xF88 + 120 = 0x1000 ends exactly at the end of the bin.
TEST(MafOffset, LastPlaceForTheTableIsInRange) {
    Bytes bin(0x1000, 0);
    AddressBox box{true, "F88"};
    EXPECT_EQ(*mafOffsetFor(bin, box), 0xF88u);
}

// Unlike the out-of-range cases, a 100-byte bin cannot hold 120 bytes even at offset 0, so the
// lookup fails.
TEST(MafOffset, FileShorterThanATableIsRefusedEvenAtOffsetZero) {
    Bytes bin(100, 0);
    AddressBox box{true, "0"};
    EXPECT_FALSE(mafOffsetFor(bin, box).ok());
    EXPECT_EQ(box.text, "ADDR OUT OF RANGE");
}

} // namespace
} // namespace calvane::maf

namespace calvane::maf {
namespace {

TEST(MafOffsetRealBins, A9LKeepsItsTableAt6DE2WithVoltsFallingRowByRow) {
    const std::filesystem::path bin = std::filesystem::path(CALVANE_REALDATA_DIR) / "A9L.BIN";
    // Without the real bin, the test is skipped rather than failed.
    if (!std::filesystem::exists(bin))
        GTEST_SKIP() << "no real bins beside the project";
    const Result<Bytes> bytes = readFileBytes(bin);
    ASSERT_TRUE(bytes.ok());
    AddressBox box;
    const auto offset = mafOffsetFor(*bytes, box);
    ASSERT_TRUE(offset.ok()) << offset.message();
    EXPECT_EQ(*offset, 0x6DE2u);
    // The top row is 0xFFFF, the others fall towards 0 V.
    EXPECT_EQ((*bytes)[0x6DE2] | (*bytes)[0x6DE3] << 8, 0xFFFF);
    // Starts at row 3 and steps by four bytes to skip the flow words. Each x word is compared with
    // the row before; the top row's 0xFFFF is left out.
    for (std::size_t at = 0x6DE6 + 4; at < 0x6DE2 + 120; at += 4)
        EXPECT_LE((*bytes)[at] | (*bytes)[at + 1] << 8, (*bytes)[at - 4] | (*bytes)[at - 3] << 8);
}

} // namespace
} // namespace calvane::maf
