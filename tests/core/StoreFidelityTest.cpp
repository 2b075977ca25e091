// A store never changes a cell nobody changed, and a value shown for a raw step stores that
// step again, for the scalings real definitions use.

#include "EditFixture.h"
#include "editor/CellCodec.h"
#include "editor/DataBlock.h"
#include "editor/EditResult.h"
#include "editor/TagGrid.h"
#include "editor/TypedValue.h"
#include "editor/ValueCommands.h"
#include "util/Format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvane {
namespace {

using test::makeDef;
using test::makeImage;

// One cell format from a definition: its width in bytes, sign, binary point and multiplier text,
// which is read the same way a definition's cell is read.
struct Scaling {
    const char* name;
    int size;
    bool isSigned;
    int bp;
    const char* mult; // as the definition's cell holds it
};

// The multipliers of real definitions: volts per count, hundredths, °C to °F, a binary
// point with a fraction, and the plain cases.
const Scaling kScalings[] = {
    {"volts 5/1023", 2, false, 0, "0.0048875855327468230694037145650049"},
    {"hundredths signed", 2, true, 0, "0.01"},
    {"bp 10 x 0.7", 2, false, 10, "0.7"},
    {"bp 10 x 0.7 signed", 2, true, 10, "0.7"},
    {"fahrenheit 1.8", 2, false, 0, "1.8"},
    {"fahrenheit 1.8 signed", 2, true, 0, "1.8"},
    {"bp 8", 2, false, 8, "1"},
    {"bp -2", 2, true, -2, "1"},
    {"negative 0.25", 2, true, 0, "-0.25"},
    {"byte 5/255", 1, false, 0, "0.0196078431372549"},
    {"byte 0.75 signed", 1, true, 0, "0.75"},
    {"byte bp 7 x 100", 1, false, 7, "100"},
};

// Builds the codec's rule from the text through scanMultiplier, so each scaling is tested with the
// float a definition would really yield.
CellRule ruleOf(const Scaling& s) {
    return {s.isSigned, s.bp, scanMultiplier(s.mult)};
}

// Runs every raw value in the range cellLimits gives for the size and sign. Each one is decoded to
// its shown text and encoded back. A run counts as wrong if it lands on another raw value or
// reports a clamp.
TEST(StoreFidelity, EveryShownValueStoresItsOwnRawValue) {
    for (const Scaling& s : kScalings) {
        const CellRule rule = ruleOf(s);
        const CellLimits limits = cellLimits(s.size, s.isSigned);
        int wrong = 0;
        // raw is std::int32_t, which holds both the signed and the unsigned limits of a word.
        for (std::int32_t raw = limits.low; raw <= limits.high; ++raw) {
            const EncodedCell back = encodeText(decodeText(raw, rule), s.size, rule);
            if (back.raw != raw || back.clamped) {
                // At most three failures per scaling are printed in full, but wrong keeps
                // counting, so the check below reports the true total.
                if (++wrong <= 3)
                    ADD_FAILURE() << s.name << ": raw " << raw << " shows " << decodeText(raw, rule)
                                  << " and stores " << back.raw;
            }
        }
        EXPECT_EQ(wrong, 0) << s.name;
    }
}

TEST(StoreFidelity, AStoreWithoutAnEditChangesNoByte) {
    // Every word value once, in four runs of 16,384 words: a 64 × 256 Table each time.
    for (const Scaling& s : kScalings) {
        // Byte scalings are left out: the 64 × 256 table is sized for two-byte cells.
        if (s.size != 2)
            continue;
        DefFile def = makeDef({{.name = "t",
                                .addr = "0",
                                .size = 2,
                                .xsign = s.isSigned,
                                .xbp = s.bp,
                                .rows = 64,
                                .cols = 256,
                                .type = "Table",
                                .xmult = s.mult}});
        for (int part = 0; part < 4; ++part) {
            BinImage image = makeImage(0x10000);
            const auto bytes = editableBytes(image);
            // The table holds 16,384 words, which is 0x8000 bytes, so the editable region must be
            // at least that big before the loop writes into it.
            ASSERT_GE(bytes.size(), 0x8000u);
            for (int i = 0; i < 16384; ++i) {
                // The words are little-endian. For example, part 2 with i 5 gives v 32773, which
                // is 0x8005, stored as bytes 0x05 then 0x80. Over the four parts, v runs from 0 to
                // 65535.
                const int v = part * 16384 + i;
                bytes[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
                bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            // A copy of the bytes before the store, so the check after it can compare every byte.
            const Bytes before = image.working();
            TextGrid grid;
            const TagDef tag = FillTagGrid(grid, image.imageBytes(), def, "t").tag;
            // The skip of untouched cells is not what is tested here: every text is
            // rewritten as the commands write it, so each one is encoded.
            for (int r = 1; r < grid.rowCount(); ++r)
                for (int c = 1; c < grid.colCount(); ++c)
                    grid.setCell(r, c, " " + grid.cell(r, c));
            // Every cell has been re-encoded, so a single lost or changed step would show up as
            // either a clamp or a changed byte.
            const EditResult result = storeAndShow(image, def, tag, grid);
            EXPECT_TRUE(result.clamped.empty()) << s.name;
            EXPECT_TRUE(image.working() == before) << s.name << " part " << part;
        }
    }
}

// Text between two steps truncates toward zero instead of rounding. With multiplier 1, "2.9" gives
// 2 and "-2.9" gives -2. At 0.01, "-0.0099" is 0.99 of a step below zero and gives 0, not -1.
// "0.0097751" is just under two volt steps and gives 1.
TEST(StoreFidelity, ValuesBetweenStepsStillTruncateTowardZero) {
    struct Case {
        const char* text;
        const char* mult;
        bool isSigned;
        std::int32_t raw;
    };
    const Case cases[] = {
        {"0.0048", "0.0048875855327468230694037145650049", false, 0},    // 0.98 of a step
        {"0.00977", "0.0048875855327468230694037145650049", false, 1},   // 1.999 steps
        {"0.0097751", "0.0048875855327468230694037145650049", false, 1}, // just below 2
        {"2.9", "1", false, 2},
        {"-2.9", "1", true, -2},
        {"-0.0099", "0.01", true, 0},
        {"-0.01", "0.01", true, -1},
        {"1.79", "1.8", false, 0},
        {"1.8", "1.8", false, 1},
        {"-1.8", "1.8", true, -1},
    };
    for (const Case& c : cases) {
        // The binary point is 0, so only the multiplier scales the value.
        const CellRule rule{c.isSigned, 0, scanMultiplier(c.mult)};
        EXPECT_EQ(encodeText(c.text, 2, rule).raw, c.raw) << c.text << " x " << c.mult;
    }
}

// The table is two rows of three signed words at 0.01. The grid's first row and first column are
// headers, so grid cell (2, 2) is tag row 1, column 1. That is word 1 × 3 + 1 = 4, which sits at
// bytes 8 and 9.
TEST(StoreFidelity, OnlyTheChangedCellIsWritten) {
    DefFile def = makeDef({{.name = "t",
                            .addr = "0",
                            .size = 2,
                            .xsign = 1,
                            .rows = 2,
                            .cols = 3,
                            .type = "Table",
                            .xmult = "0.01"}});
    // Raw words chosen where single-precision truncation used to lose a count.
    const std::vector<std::uint8_t> bytes = {0x07, 0x00, 0x1D, 0x00, 0x39, 0x30,
                                             0x4B, 0xFF, 0x91, 0x00, 0xC7, 0xCF};
    BinImage image = makeImage(16, 0, {{0, bytes}});
    TextGrid grid;
    const TagDef tag = FillTagGrid(grid, image.imageBytes(), def, "t").tag;
    grid.setCell(2, 2, "1.5");
    const EditResult result = storeAndShow(image, def, tag, grid);
    std::vector<std::uint8_t> expected = bytes;
    // 1.5 ÷ 0.01 is 150, which is 0x0096, stored low byte first.
    expected[8] = 150; // row 1, column 1 of the tag: 1.5 ÷ 0.01
    expected[9] = 0;
    EXPECT_EQ(test::slice(image, 0, 12), expected);
    EXPECT_TRUE(result.refused.empty());
}

// A multiplier that scans as 0 (the text "0", an empty text, or anything that isn't a plain
// number) refuses every write path: fill, StoreTagGrid, storeAndShow and loadBlockBytes. In the
// "V" case the refusal names YMULT, because that is the Function's y multiplier.
TEST(StoreFidelity, AZeroOrNamedMultiplierRefusesEveryWrite) {
    struct Case {
        const char* type;
        const char* xmult;
        const char* ymult;
        const char* column; // named in the refusal
    };
    const Case cases[] = {
        {"Table", "0", "1", "XMULT"},      {"Table", "", "1", "XMULT"},
        {"Scalar", "96MAF", "1", "XMULT"}, {"Function", "1", "V", "YMULT"},
        {"Function", "TPP", "1", "XMULT"}, {"Table", "2kg", "1", "XMULT"},
    };
    for (const Case& c : cases) {
        DefFile def = makeDef({{.name = "m",
                                .addr = "2",
                                .size = 1,
                                .rows = 2,
                                .cols = 2,
                                .type = c.type,
                                .xmult = c.xmult,
                                .ymult = c.ymult}});
        const std::vector<std::uint8_t> bytes = {9, 8, 7, 6, 5, 4};
        BinImage image = makeImage(8, 0, {{2, bytes}});
        TextGrid grid;
        const TagDef tag = FillTagGrid(grid, image.imageBytes(), def, "m").tag;
        // The refusal is taken from the tag before any write, and each write path below must give
        // back this same text.
        const auto refusal = storeRefusal(tag);
        ASSERT_TRUE(refusal.has_value()) << c.xmult << " " << c.ymult;
        EXPECT_NE(refusal->find("m: its multiplier " + std::string(c.column) + " reads 0"),
                  std::string::npos)
            << *refusal;

        const GridRect all{0, 0, grid.colCount() - 1, grid.rowCount() - 1};
        grid.setSelection(all);
        const EditResult fill =
            applyValueCommand(image, def, tag, grid, all, ValueCommand::Fill, "3");
        EXPECT_EQ(fill.refused, *refusal);
        for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
            for (int col = grid.fixedCols(); col < grid.colCount(); ++col)
                grid.setCell(r, col, "1");
        // StoreTagGrid is called straight on the editable bytes. Its result is not checked, but
        // the byte comparison at the end shows that nothing reached the image.
        StoreTagGrid(grid, editableBytes(image), tag);
        EXPECT_EQ(storeAndShow(image, def, tag, grid).refused, *refusal);
        EXPECT_EQ(loadBlockBytes(image, def, tag, grid, std::vector<std::uint8_t>(4, 1)).refused,
                  *refusal);
        // The six bytes at offset 2 must be unchanged after all four attempts.
        EXPECT_EQ(test::slice(image, 2, 6), bytes) << c.type << " " << c.xmult;
    }
    // YMULT plays no part in a Table.
    const TagDef table =
        makeDef({{.name = "t", .type = "Table", .xmult = "1", .ymult = "0"}}).tagByName("t");
    EXPECT_FALSE(storeRefusal(table).has_value());
}

// Decimal and exponent forms are accepted, with a sign and surrounding spaces. Commas, units, inf,
// nan, hex, inner spaces and a lone sign or exponent are refused. The refusal text starts with the
// input in quotes.
TEST(StoreFidelity, TypedTextsMustBeRealNumbers) {
    for (const char* good : {"20", "-12.5", "+3", ".5", "5.", "6.5E3", "6.5e-3", " 7 ", "1e39"})
        EXPECT_FALSE(typedValueRefusal(good).has_value()) << good;
    for (const char* bad :
         {"6,5e3", "abc", "", "-", "1e", "12kg", "inf", "nan", "1.2.3", "0x10", "1 2", "e5"}) {
        const auto refusal = typedValueRefusal(bad);
        ASSERT_TRUE(refusal.has_value()) << bad;
        EXPECT_EQ(refusal->find("\"" + std::string(bad) + "\" is not a number"), 0u);
    }
    // Beyond single precision is still a number: it clamps like any other large value.
    const CellRule plain{false, 0, 1.0f};
    EXPECT_EQ(encodeText("1e39", 2, plain).raw, 65535);
    EXPECT_TRUE(encodeText("1e39", 2, plain).clamped);
    EXPECT_EQ(encodeText("-1e39", 2, CellRule{true, 0, 1.0f}).raw, -32768);
    EXPECT_EQ(encodeText("1e-50", 2, plain).raw, 0);
}

// Anything other than a plain decimal number scans as 0. That includes a fraction such as "5/1023"
// and "1e39", which is beyond float range. A 0 multiplier is what makes a tag refuse writes above.
TEST(StoreFidelity, MultipliersAreNumbersOrZero) {
    struct Case {
        const char* text;
        float value;
    };
    for (const Case& c :
         {Case{"0.7", 0.7f}, Case{" 1.8 ", 1.8f}, Case{"-0.25", -0.25f}, Case{"96MAF", 0},
          Case{"93CID", 0}, Case{"99CID", 0}, Case{"93MAF", 0}, Case{"99MAF", 0}, Case{"V", 0},
          Case{"TPP", 0}, Case{"5/1023", 0}, Case{"1e39", 0}, Case{"", 0}})
        EXPECT_EQ(scanMultiplier(c.text), c.value) << c.text;
}

} // namespace
} // namespace calvane
