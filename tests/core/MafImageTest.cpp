// The MAF table inside a bin: the definition's scales, reading the 30 pairs, and writing them
// back into an image copy without ever writing outside it.

#include "MafFixture.h"

#include "maf/MafBuild.h"
#include "maf/MafImage.h"

#include <gtest/gtest.h>

namespace calvane::maf {
namespace {

// A definition with two rows named maf_transfer_function: the last one counts. Its scales
// are 2^10 / 0.5 = 2048 raw units a volt and 2^2 / 1.27 ≈ 3.1496 a kg/hr.
DefFile mafDefinition() {
    // Three rows are made so that rows 1 and 2 can be filled; row 0 is never touched.
    DefFile def;
    def.cells().resize(3, kDefColumnCount);
    // Both rows get the same address and type, so only the breakpoints and multipliers show which
    // row the scales were taken from.
    const auto fill = [&](int row, const char* name, const char* xbp, const char* ybp,
                          const char* xmult, const char* ymult) {
        def.cells().setCell(row, colNAME, name);
        def.cells().setCell(row, colADDR, "6DE2");
        def.cells().setCell(row, colTYPE, "Function");
        def.cells().setCell(row, colXBP, xbp);
        def.cells().setCell(row, colYBP, ybp);
        def.cells().setCell(row, colXMULT, xmult);
        def.cells().setCell(row, colYMULT, ymult);
    };
    // Had this first row won, the scales would be 2^12 / 1 = 4096 and 2^0 / 1 = 1, not 2048 and
    // 3.1496. The two names also differ in letter case, so the match ignores case.
    fill(1, "maf_transfer_function", "12", "0", "1", "1");
    fill(2, "MAF_Transfer_Function", "10", "2", "0.5", "1.27");
    return def;
}

// Writes the word low byte first, as the table reads it back. The caller must keep at + 1 inside
// the image.
void putWord(Bytes& image, std::size_t at, std::uint16_t word) {
    image[at] = static_cast<std::uint8_t>(word & 0xFF);
    image[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

TEST(MafImage, ScalesComeFromTheLastRowOfTheName) {
    const MafScales scales = scalesFromDefinition(mafDefinition());
    EXPECT_FLOAT_EQ(scales.x, 2048.0f);
    EXPECT_FLOAT_EQ(scales.y, 4.0f / 1.27f);
}

TEST(MafImage, WithoutTheRowTheScalesAreOne) {
    // An empty definition has no row of that name, so both scales fall back to 1.
    EXPECT_EQ(scalesFromDefinition(DefFile()), (MafScales{1.0f, 1.0f}));
}

TEST(MafImage, ThirtyPairsAreReadWithTheirOffsets) {
    // Every byte starts as 0xFF, so any word not written below reads as 0xFFFF.
    Bytes image(0xE000, 0xFF);
    // Each row is four bytes: the x word, then the y word. Row 1 is at 0x6DE2 and row 2 at 0x6DE6.
    putWord(image, 0x6DE2, 0xFFFF); // the top row
    putWord(image, 0x6DE4, 0x0C00);
    putWord(image, 0x6DE6, 0x2800); // 5.0 V at 2048 a volt
    putWord(image, 0x6DE8, 0x0B40);
    MafTable table;
    ASSERT_TRUE(
        readTableFromImage(table, image, 0x6DE2, scalesFromDefinition(mafDefinition())).ok());
    EXPECT_EQ(table.count(), 30);
    // 0xFFFF / 2048 = 31.99951 shows as 31.9995. 0x0C00 = 3072, and 3072 / (4 / 1.27) = 975.36.
    // The label is the row's offset in five hex digits.
    EXPECT_EQ(table.grid().row(1), (TextGrid::Row{"06DE2", "31.9995", "975.3600", "FFFF", "0C00"}));
    EXPECT_EQ(table.grid().row(2), (TextGrid::Row{"06DE6", "5.0000", "914.4000", "2800", "0B40"}));
    // Row 30 lies 29 × 4 = 0x74 bytes past 0x6DE2, at 0x6E56.
    EXPECT_EQ(table.grid().cell(30, colLabel), "06E56");
    EXPECT_FLOAT_EQ(table.scales().x, 2048.0f);
}

TEST(MafImage, TableRunningPastTheFileIsRefused) {
    MafTable table = typedTable(ninePoints());
    // 0x90 + 120 = 0x108 runs past a 0x100-byte file, so the read is refused and the nine typed
    // rows stay. 0x88 + 120 = 0x100 ends exactly at the end and is read.
    EXPECT_FALSE(readTableFromImage(table, Bytes(0x100, 0), 0x90, {}).ok());
    EXPECT_EQ(table.count(), 9);
    EXPECT_TRUE(readTableFromImage(table, Bytes(0x100, 0), 0x88, {}).ok());
}

// Uses EXPECT, not ASSERT, because gtest's fatal assertions only work in functions that return
// void.
MafTable builtTable() {
    MafTable table = typedTable(ninePoints());
    AssistantSettings settings;
    settings.enabled = false;
    EXPECT_TRUE(build30PointCurve(table, settings).built);
    return table;
}

TEST(MafImage, ThirtyBuiltRowsAreWrittenAsWordPairs) {
    const MafTable table = builtTable();
    Bytes image(0xE000, 0xFF);
    ASSERT_TRUE(
        writeTableIntoImage(table, image, 0x02FE, table.scales(), TopRowRule::VoltsAbove52).ok());
    // The bytes just before the offset and at offset + 120 stay 0xFF, so the write covers exactly
    // 30 × 4 bytes.
    EXPECT_EQ(image[0x02FD], 0xFF);
    EXPECT_EQ(image[0x02FE + 120], 0xFF);
    for (int row = 1; row <= 30; ++row) {
        const std::size_t at = 0x02FE + 4 * static_cast<std::size_t>(row - 1);
        // The x word is the hex text of the raw x column. The y word is the flow text times the
        // flow scale, truncated.
        EXPECT_EQ(image[at] | image[at + 1] << 8, scanHex(table.grid().cell(row, colRawX)));
        // The flattened tail's raw y column is left as it was: the flow text is written.
        EXPECT_EQ(image[at + 2] | image[at + 3] << 8,
                  static_cast<int>(table.flow(row) * 3.1496427f));
    }
    // Under VoltsAbove52 the top row is written as 0xFFFF.
    EXPECT_EQ(image[0x02FE], 0xFF);
    EXPECT_EQ(image[0x02FF], 0xFF);
    EXPECT_EQ(image[0x02FE + 4], 0x00); // 5.0 V = 0x5000
    EXPECT_EQ(image[0x02FE + 5], 0x50);
}

TEST(MafImage, ReadingAndWritingBackKeepsTheBytes) {
    // A stock curve at 2048 raw units a volt with uneven flow words, most of which a
    // four-decimal text multiplied back would lower by one.
    Bytes image(0xE000, 0);
    putWord(image, 0x6DE2, 0xFFFF);
    putWord(image, 0x6DE4, 0x0B47);
    for (std::size_t i = 1; i < 30; ++i) {
        // The x words fall by 0x160 per row and stay positive: row 30 is 0x2800 − 29 × 0x160 = 32.
        // The i % 7 term makes the flow words uneven.
        putWord(image, 0x6DE2 + 4 * i, static_cast<std::uint16_t>(0x2800 - i * 0x160));
        putWord(image, 0x6DE4 + 4 * i, static_cast<std::uint16_t>(0x0B40 - i * 0x5F + i % 7));
    }
    const MafScales scales = scalesFromDefinition(mafDefinition());
    MafTable table;
    ASSERT_TRUE(readTableFromImage(table, image, 0x6DE2, scales).ok());
    // The write goes into a copy, so comparing it with the original shows that every raw word read
    // in is written back unchanged.
    Bytes copy = image;
    ASSERT_TRUE(writeTableIntoImage(table, copy, 0x6DE2, scales, TopRowRule::VoltsAbove52).ok());
    EXPECT_EQ(copy, image);
}

TEST(MafImage, TopRowRules) {
    MafTable table = builtTable();
    // Row 2 at 5.0 V: above 65535 at a scale of 16384 raw units a volt, not above 5.2 V.
    Bytes byVolts(0x200, 0);
    Bytes byProduct(0x200, 0);
    ASSERT_TRUE(
        writeTableIntoImage(table, byVolts, 0, {16384.0f, 3.1496427f}, TopRowRule::VoltsAbove52)
            .ok());
    ASSERT_TRUE(writeTableIntoImage(table, byProduct, 0, {16384.0f, 3.1496427f},
                                    TopRowRule::ProductAbove65535)
                    .ok());
    // 5.0 × 16384 = 81920 is held at 0xFFFF under either rule.
    EXPECT_EQ(byVolts[4] | byVolts[5] << 8, 0xFFFF);     // held inside a word
    EXPECT_EQ(byProduct[4] | byProduct[5] << 8, 0xFFFF); // 81920 > 65535
    EXPECT_EQ(byVolts[0] | byVolts[1] << 8, 0xFFFF);
    // 4.8 V × 4096 lies inside the word: not the top row.
    Bytes plain(0x200, 0);
    ASSERT_TRUE(
        writeTableIntoImage(table, plain, 0, {4096.0f, 3.1496427f}, TopRowRule::ProductAbove65535)
            .ok());
    // Row 3 sits at byte 8: 4.8 × 4096 = 19660.8, which truncates to 19660 = 0x4CCC.
    EXPECT_EQ(plain[8] | plain[9] << 8, 0x4CCC);
}

// One refused write. `why` is printed when a case fails.
struct RefusedWrite {
    const char* why;
    std::size_t imageSize;
    std::size_t offset;
};

class MafImageRefused : public ::testing::TestWithParam<RefusedWrite> {};

TEST_P(MafImageRefused, NothingIsWrittenOutsideTheImage) {
    const MafTable table = builtTable();
    // The 0xA5 fill makes any stray write show up against the copy.
    Bytes image(GetParam().imageSize, 0xA5);
    const Bytes before = image;
    const Status status = writeTableIntoImage(table, image, GetParam().offset, table.scales(),
                                              TopRowRule::VoltsAbove52);
    EXPECT_FALSE(status.ok()) << GetParam().why;
    EXPECT_FALSE(status.message().empty());
    EXPECT_EQ(image, before) << GetParam().why;
}

// 0x89 + 120 = 0x101 is one byte too far. 100 bytes is shorter than 120. SIZE_MAX − 10 + 120 wraps
// around in std::size_t, so that sum alone would not catch it.
INSTANTIATE_TEST_SUITE_P(Writes, MafImageRefused,
                         ::testing::Values(RefusedWrite{"one byte past the end", 0x100, 0x89},
                                           RefusedWrite{"offset past the end", 0x100, 0x400},
                                           RefusedWrite{"image shorter than a table", 100, 0},
                                           RefusedWrite{"huge offset", 0xE000, SIZE_MAX - 10}));

// A typed table with nine rows, not thirty, is refused and the image keeps its 0xA5 bytes.
TEST(MafImage, TableWithoutThirtyRowsIsNotWritten) {
    const MafTable table = typedTable(ninePoints());
    Bytes image(0x200, 0xA5);
    const Status status =
        writeTableIntoImage(table, image, 0, table.scales(), TopRowRule::VoltsAbove52);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(image, Bytes(0x200, 0xA5));
}

} // namespace
} // namespace calvane::maf
