// One cell between image bytes and the grid's text: sign, binary point, multiplier,
// truncation toward zero and clamping at the ends of the cell's range.

#include "EditFixture.h"
#include "editor/CellCodec.h"

#include <gtest/gtest.h>

#include <vector>

namespace calvane {
namespace {

// One read-and-show case: the bytes are the whole image, the cell starts at offset 0, and shown is
// the expected text, which every case fits as raw ÷ 2^bp × mult.
struct DecodeCase {
    std::vector<std::uint8_t> bytes;
    int size;
    bool isSigned;
    int bp;
    float mult;
    std::string shown;
};

// Worked case: bytes 0x80, 0x01 read as a word low byte first give 0x0180 = 384, and BP 8 divides
// by 256 to give 1.5; a negative BP multiplies instead, so 3 with BP -2 shows 12.
TEST(TagCodec, DecodeAppliesSignBinaryPointAndMultiplier) {
    const std::vector<DecodeCase> cases = {
        {{200}, 1, false, 0, 0.5f, "100"},
        {{0xFF}, 1, true, 0, 2.0f, "-2"},
        {{0xFF}, 1, false, 0, 1.0f, "255"},
        {{0x80}, 1, true, 0, 1.0f, "-128"},
        {{0x80, 0x01}, 2, false, 8, 1.0f, "1.5"},
        {{0x03}, 1, false, -2, 1.0f, "12"},
        {{0x00, 0x80}, 2, true, 0, 1.0f, "-32768"},
        {{0xFF, 0xFF}, 2, false, 0, 1.0f, "65535"},
        {{0xFE, 0xFF}, 2, true, 1, 1.0f, "-1"},
        {{0x01, 0x00}, 4, false, 0, 1.0f, "1"}, // any SIZE but 1 is a word
        {{0x01}, 1, false, 3, 1.0f, "0.125"},
    };
    for (const auto& c : cases) {
        // The size-4 case holds only two bytes yet still reads, because such a cell is read as a
        // two-byte word.
        const auto raw = readCell(c.bytes, 0, c.size, c.isSigned);
        ASSERT_TRUE(raw.has_value()) << c.shown;
        EXPECT_EQ(decodeText(*raw, {c.isSigned, c.bp, c.mult}), c.shown);
    }
}

// With a three-byte image, a word at offset 2 would need byte 3 and offset -1 starts before byte
// 0, so both reads give nothing, and the failed write leaves every byte as it was.
TEST(TagCodec, CellsNotWhollyInsideTheImageAreNeitherReadNorWritten) {
    std::vector<std::uint8_t> image = {1, 2, 3};
    EXPECT_FALSE(readCell(image, 2, 2, false).has_value());
    EXPECT_FALSE(readCell(image, -1, 1, false).has_value());
    EXPECT_EQ(readCell(image, 1, 2, false), 0x0302);
    EXPECT_FALSE(writeCell(image, 2, 2, 0));
    EXPECT_EQ(image, (std::vector<std::uint8_t>{1, 2, 3}));
    // -2 stored as a word is the two's-complement pattern 0xFFFE, split low byte first.
    EXPECT_TRUE(writeCell(image, 1, 2, -2));
    EXPECT_EQ(image, (std::vector<std::uint8_t>{1, 0xFE, 0xFF})); // low byte first
}

// raw is the stored value after scaling, truncation and clamping; clamped says whether the range
// cut it.
struct EncodeCase {
    const char* text;
    int size;
    bool isSigned;
    int bp;
    float mult;
    std::int32_t raw;
    bool clamped;
};

// Encoding runs decoding backwards: divide by the multiplier, scale by 2^bp, truncate toward zero,
// then hold to the cell's range, so 1.5 with BP 8 is 384 = 0x180 and 2 with BP 8 is 512, cut to
// 255. Unparsable text and NaN store 0 without counting as clamped; infinity clamps like any large
// number.
TEST(TagCodec, EncodeTruncatesTowardZeroAndClampsInsteadOfWrapping) {
    const std::vector<EncodeCase> cases = {
        {"-128", 1, true, 0, 1, -128, false},
        {"2.9", 1, false, 0, 1, 2, false},
        {"-2.9", 1, true, 0, 1, -2, false},
        {"1.5", 2, false, 8, 1, 0x180, false},
        {"12", 1, false, -2, 1, 3, false},
        {"100", 1, false, 0, 0.5f, 200, false},
        {"not a number", 2, true, 3, 1, 0, false},
        {"255.99", 1, false, 0, 1, 255, false},
        {"-0.9", 1, false, 0, 1, 0, false}, // truncated to 0 before the range is checked
        {"32767.9", 2, true, 0, 1, 32767, false},
        // 0.7f ÷ 0.1f is 6.99999978 in extended precision; rounding to single gives 7.
        {"0.7", 1, false, 0, 0.1f, 7, false},
        {"200", 1, true, 0, 1, 127, true},
        {"-129", 1, true, 0, 1, -128, true},
        {"256", 1, false, 0, 1, 255, true},
        {"-1", 1, false, 0, 1, 0, true},
        {"70000", 2, false, 0, 1, 65535, true},
        {"-1", 2, false, 0, 1, 0, true},
        {"-40000", 2, true, 0, 1, -32768, true},
        {"40000", 2, true, 0, 1, 32767, true},
        {"2", 1, false, 8, 1, 255, true}, // 512 after scaling
        {"1e30", 2, false, 0, 1, 65535, true},
        {"inf", 2, true, 0, 1, 32767, true},
        {"nan", 2, true, 0, 1, 0, false},
    };
    for (const auto& c : cases) {
        const EncodedCell encoded = encodeText(c.text, c.size, {c.isSigned, c.bp, c.mult});
        EXPECT_EQ(encoded.raw, c.raw) << c.text << " size " << c.size;
        EXPECT_EQ(encoded.clamped, c.clamped) << c.text << " size " << c.size;
    }
    // truncated keeps the value before clamping, so 300 is reported although an unsigned byte
    // stores 255.
    EXPECT_EQ(encodeText("300", 1, {false, 0, 1}).truncated, 300.0);
}

TEST(TagCodec, StoredValuesReadBackAsShown) {
    // Signed byte 0x80 shows -128 and stores back as 0x80; word 0x0180 with XBP 8 is 1.5.
    std::vector<std::uint8_t> image(4, 0);
    const CellRule signedByte{true, 0, 1};
    // A value encoded, written and read back must show the same text it was typed as.
    ASSERT_TRUE(writeCell(image, 0, 1, encodeText("-128", 1, signedByte).raw));
    EXPECT_EQ(image[0], 0x80);
    EXPECT_EQ(decodeText(*readCell(image, 0, 1, true), signedByte), "-128");
    const CellRule word{false, 8, 1};
    ASSERT_TRUE(writeCell(image, 2, 2, encodeText("1.5", 2, word).raw));
    // Word 0x0180 lands low byte first: 0x80 at offset 2, 0x01 at offset 3.
    EXPECT_EQ(image[2], 0x80);
    EXPECT_EQ(image[3], 0x01);
    EXPECT_EQ(decodeText(*readCell(image, 2, 2, false), word), "1.5");
}

// The X sign, binary point and multiplier serve Scalar, every Table column and Function column 0;
// only Function column 1 uses the Y fields. A third Function column, an unknown type or a
// near-miss such as Tables gets no rule, and a sign field means signed only when it is 1.
TEST(TagCodec, RuleDependsOnTypeAndColumn) {
    TagDef tag;
    tag.size = 2;
    tag.xsign = 1;
    tag.ysign = 2; // anything but 1 is unsigned
    tag.xbp = 3;
    tag.ybp = -4;
    tag.xmult = 0.5f;
    tag.ymult = 8.0f;
    struct Case {
        const char* type;
        int col;
        bool has;
        bool isSigned;
        int bp;
        float mult;
    };
    const std::vector<Case> cases = {
        {"Scalar", 0, true, true, 3, 0.5f},   {"Table", 5, true, true, 3, 0.5f},
        {"Function", 0, true, true, 3, 0.5f}, {"Function", 1, true, false, -4, 8.0f},
        {"Function", 2, false, false, 0, 0},  {"Unknown", 0, false, false, 0, 0},
        {"Tables", 0, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        tag.type = c.type;
        const auto rule = cellRule(tag, c.col);
        ASSERT_EQ(rule.has_value(), c.has) << c.type << " " << c.col;
        if (!rule)
            continue;
        EXPECT_EQ(rule->isSigned, c.isSigned) << c.type << " " << c.col;
        EXPECT_EQ(rule->bp, c.bp);
        EXPECT_EQ(rule->mult, c.mult);
    }
    tag.type = "Scalar";
    tag.size = 0;
    // A zero size gives no rule even for a known type.
    EXPECT_FALSE(cellRule(tag, 0).has_value());
}

// A cell's offset is addr + (row × cols + col) × size, so row 2, column 1 of a three-column word
// tag sits 14 bytes past 0x100.
TEST(TagCodec, CellsFollowOneAnotherRowByRow) {
    TagDef tag;
    tag.addr = 0x100;
    tag.size = 2;
    tag.cols = 3;
    EXPECT_EQ(cellOffset(tag, 0, 0), 0x100);
    EXPECT_EQ(cellOffset(tag, 0, 2), 0x104);
    EXPECT_EQ(cellOffset(tag, 2, 1), 0x100 + (2 * 3 + 1) * 2);
}

} // namespace
} // namespace calvane
