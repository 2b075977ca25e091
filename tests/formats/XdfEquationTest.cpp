/*
 * Tests linearScale, which reduces an equation to X times one factor. A power-of-two factor
 * becomes a binary point bp, with factor = 2^-bp, and mult 1. Any other factor is kept whole as
 * mult with bp 0. Anything beyond one finite, nonzero factor has no scale. multiplierText and
 * scanMultiplier are checked to round-trip a multiplier through a short text.
 */
#include "formats/xdf/XdfEquation.h"

#include "util/Format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvane {
namespace {

// The expected result of one equation: bp and mult are compared with what linearScale returns.
struct LinearCase {
    const char* equation;
    int bp;
    double mult;
};

TEST(XdfEquation, ProductsAndQuotientsOfXWithNumbersBecomeABinaryPointOrAMultiplier) {
    // Worked case: in "X*0.5/4" the factor is 0.5/4 = 1/8 = 2^-3, so bp is 3. The factor of "-X/2"
    // is -0.5, which is no positive power of two, so it stays a multiplier.
    const LinearCase cases[] = {
        {"X", 0, 1.0},
        {"X ", 0, 1.0},
        {"X/64", 6, 1.0},
        {"X / 128", 7, 1.0},
        {"x/4", 2, 1.0},
        {"0.5*X", 1, 1.0},
        {"X*8", -3, 1.0},
        {"X / 0.25", -2, 1.0},
        {"X/0.0625", -4, 1.0},
        {"X / 32768", 15, 1.0},
        {"X/582.53333333333", 0, 1.0 / 582.53333333333},
        {"X / 16383", 0, 1.0 / 16383},
        {"X*1.8", 0, 1.8},
        {"0.01 * x", 0, 0.01},
        {"X*-0.5", 0, -0.5},
        {"(X / 1326) * 1.5", 0, 1.5 / 1326},
        {"1.5*X/1326", 0, 1.5 / 1326},
        {"X*0.5/4", 3, 1.0},
        {"2*X/4", 1, 1.0},
        {"X / (2 * 8)", 4, 1.0},
        {"((x)) * 3", 0, 3.0},
        {"-X/2", 0, -0.5},
        {"X / -4 * -3", 0, 0.75},
        {"+X*.5", 1, 1.0},
        {"X / 0.0234393 / 262144 * 61 / 4", 0, 61 / (0.0234393 * 262144 * 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equation);
        const auto scale = linearScale(c.equation);
        ASSERT_TRUE(scale.has_value());
        EXPECT_EQ(scale->bp, c.bp);
        // EXPECT_DOUBLE_EQ allows a few units of rounding, so a product folded in another order
        // still matches.
        EXPECT_DOUBLE_EQ(scale->mult, c.mult);
    }
}

TEST(XdfEquation, AnyOtherEquationHasNoLinearScale) {
    // The refused shapes are added terms, other variables, X in a divisor, zero, infinite or NaN
    // factors (1e200*1e200 included), malformed syntax and hex numbers.
    for (const char* equation : {"X*1.8+32",
                                 "(X/256) + 0.5",
                                 "(X / 256) + 0.5",
                                 "X / 256 * Z",
                                 "X*X",
                                 "X/0",
                                 "X/23.20333400061876  / 4 / 8 * (Z*2)",
                                 "Y",
                                 "",
                                 "X/",
                                 "X*inf",
                                 "X/nan",
                                 "X*1e999",
                                 "X + 0",
                                 "X/2e",
                                 "X/256 + 0.5",
                                 "X * (1 + 2)",
                                 "X*2 - 1",
                                 "X/X",
                                 "X*X/X",
                                 "1/X",
                                 "4 / (X / 2)",
                                 "(X",
                                 "X)",
                                 "()",
                                 "X**2",
                                 "X//2",
                                 "X^2",
                                 "X/(3-3)",
                                 "X * 0",
                                 "X / (1e300 * 1e300)",
                                 "X*1e200*1e200",
                                 "0x10*X"}) {
        SCOPED_TRACE(equation);
        EXPECT_FALSE(linearScale(equation).has_value());
    }
}

TEST(XdfEquation, OneFactorHowEverItIsGroupedGivesTheSameMultiplier) {
    const auto first = linearScale("(X / 1326) * 1.5");
    ASSERT_TRUE(first.has_value());
    for (const char* equation : {"1.5*X/1326", "X*1.5/1326", "1.5 * (X / 1326)", "X/(1326/1.5)"}) {
        SCOPED_TRACE(equation);
        const auto scale = linearScale(equation);
        ASSERT_TRUE(scale.has_value());
        EXPECT_EQ(scale->bp, 0);
        // The exact comparison requires every grouping to give the very same double, not one that
        // is merely close.
        EXPECT_EQ(scale->mult, first->mult);
    }
}

TEST(XdfEquation, ParenthesesNestedBeyondAnyRealEquationAreRefusedNotFollowed) {
    // A hundred thousand levels of parentheses, or of unary minus, must give no scale rather than
    // being followed to the end.
    const std::string deep = std::string(100000, '(') + "X" + std::string(100000, ')');
    EXPECT_FALSE(linearScale(deep).has_value());
    const std::string minus = std::string(100000, '-') + "X";
    EXPECT_FALSE(linearScale(minus).has_value());
    const auto shallow = linearScale("(((((X)))))/4");
    ASSERT_TRUE(shallow.has_value());
    EXPECT_EQ(shallow->bp, 2);
}

TEST(XdfEquation, AMultiplierCellReadsBackAsTheSingleThatIsNearestTheFactor) {
    for (const double mult : {1.0 / 582.53333333333, 1.8, 1.0 / 16383, 0.01}) {
        const std::string text = multiplierText(mult);
        // The text has to scan back to exactly the float that is nearest the double factor.
        EXPECT_EQ(scanMultiplier(text), static_cast<float>(mult)) << text;
        EXPECT_LT(text.size(), 32u);
    }
}

} // namespace
} // namespace calvane
