/*
 * Checks the string helpers of util/Format.h: printf-style formatting into a std::string, hex
 * addresses, real numbers at 15 significant digits, C-style scanning of integers, hex and reals
 * from string views, and case and blank handling. Most tests run a table of inputs through one
 * helper and stream the input into the failure message.
 */
#include "util/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace calvane {
namespace {

TEST(FormatPrintf, FormatsLikePrintf) {
    EXPECT_EQ(strprintf("%02d:%02d:%02d:%03d ", 1, 2, 3, 4), "01:02:03:004 ");
    EXPECT_EQ(strprintf("%s=%X", "ADDR", 0xbeefu), "ADDR=BEEF");
    EXPECT_EQ(strprintf("%s", ""), "");
}

// A 5000-character argument checks that the result holds the whole formatted text, both brackets
// included.
TEST(FormatPrintf, LongOutputIsNotTruncated) {
    const std::string longText(5000, 'x');
    const std::string out = strprintf("[%s]", longText.c_str());
    EXPECT_EQ(out, "[" + longText + "]");
}

// Values below 0x1000 are zero-padded to four digits; wider values keep all their digits, so
// 0x12345 gives five and 0xFFFFFFFF gives eight.
TEST(FormatHexAddr, UpperCaseWithAtLeastFourDigits) {
    const struct {
        std::uint32_t value;
        const char* text;
    } cases[] = {
        {0x0, "0000"},      {0x2A, "002A"},           {0xABCD, "ABCD"},
        {0x12345, "12345"}, {0xFFFFFFFF, "FFFFFFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexAddr(c.value), c.text) << c.value;
}

// The form follows %g at 15 digits, but with an upper-case E, no plus sign and no zero padding in
// the exponent. 1e14 still fits 15 digits and prints in full, while 1e15 switches; 0.0001 stays
// plain but 1e-5 switches. 1/3 as long double and as double agree because both are cut to 15
// digits.
TEST(FormatReal, GeneralFormatWithFifteenSignificantDigits) {
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {100, "100"},
        {0.5, "0.5"},
        {1.0L / 3.0L, "0.333333333333333"},
        {1.0 / 3.0, "0.333333333333333"},
        {-1, "-1"},
        {0, "0"},
        {1e20, "1E20"},
        {1e-5, "1E-5"},
        {2.5e-7, "2.5E-7"},
        {1e100, "1E100"},
        {0.0001, "0.0001"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {123456789012345678.0L, "1.23456789012346E17"},
        {-1.5e-20, "-1.5E-20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatReal(c.value), c.text) << c.text;
}

// Leading blanks are skipped, one sign is allowed, and reading stops at the first non-digit. No
// digits gives 0, so "-" reads 0. Base is 10, so "0x10" reads only its 0. Overflow saturates at
// LONG_MAX or LONG_MIN.
TEST(FormatScan, IntegersAreScannedCStyle) {
    const struct {
        const char* text;
        long value;
    } cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {" -7", -7},
        {"+5", 5},
        {"", 0},
        {"-", 0},
        {"1 2", 1},
        {"0x10", 0},
        {"\t 300\n", 300},
        {"007", 7},
        {"99999999999999999999999", LONG_MAX},
        {"-99999999999999999999999", LONG_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scanInt(c.text), c.value) << '"' << c.text << '"';
}

// A leading plus is accepted ("+A" is 0xA), but a minus gives 0 even after blanks.
TEST(FormatScan, HexIsScannedCStyleWithoutSign) {
    const struct {
        const char* text;
        unsigned long value;
    } cases[] = {
        {"2a0z", 0x2A0}, {"-5", 0},     {" -5", 0},
        {"ff", 0xFF},    {" 1F", 0x1F}, {"", 0},
        {"g", 0},        {"+A", 0xA},   {"FFFFFFFF", 0xFFFFFFFF},
        {"0", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scanHex(c.text), c.value) << '"' << c.text << '"';
}

// The result is a float, so "0.1" must equal 0.1f rather than the double 0.1.
TEST(FormatScan, RealsAreSinglePrecision) {
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"1.5", 1.5f}, {"2.5e3x", 2500.0f}, {" -0.25", -0.25f}, {"abc", 0.0f},
        {"", 0.0f},    {"0.1", 0.1f},       {"7", 7.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scanReal(c.text), c.value) << '"' << c.text << '"';
}

TEST(FormatScan, StopsAtTheEndOfTheView) {
    // A view into a longer buffer has no terminator of its own.
    const std::string buffer = "123456";
    EXPECT_EQ(scanInt(std::string_view(buffer).substr(0, 3)), 123);
    EXPECT_EQ(scanHex(std::string_view(buffer).substr(0, 2)), 0x12u);
    EXPECT_EQ(scanReal(std::string_view(buffer).substr(0, 1)), 1.0f);
    const std::string real = "1.59";
    // "1.59" cut to three characters reads 1.5, so the digit beyond the view is never seen.
    EXPECT_EQ(scanReal(std::string_view(real).substr(0, 3)), 1.5f);
}

// Only letters change case; backslashes, digits and dots pass through.
TEST(FormatText, CaseConversionAndComparison) {
    EXPECT_EQ(toUpper("c:\\Bins\\a1b.bin"), "C:\\BINS\\A1B.BIN");
    EXPECT_EQ(toLower("C:\\Bins\\A1B.BIN"), "c:\\bins\\a1b.bin");
    EXPECT_EQ(toUpper(""), "");

    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"C:\\Tunes\\X.bin", "c:\\tunes\\x.BIN", true},
        {"abc", "ABC", true},
        {"", "", true},
        {"abc", "abd", false},
        {"abc", "abc ", false},
        {"abc", "ab", false},
    };
    // Case is ignored but lengths must match, so a trailing blank or a shorter string makes the
    // pair differ.
    for (const auto& c : cases)
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

// Spaces, tabs, CR and LF are removed from the end only; leading and inner blanks stay, and an
// all-blank string becomes empty.
TEST(FormatText, RtrimRemovesTrailingBlanksOnly) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"abc", "abc"}, {"abc \t\r\n", "abc"}, {"  a b  ", "  a b"}, {"   ", ""}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rtrim(c.text), c.trimmed) << '"' << c.text << '"';
}

} // namespace
} // namespace calvane
