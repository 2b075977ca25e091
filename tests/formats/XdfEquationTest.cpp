#include "formats/xdf/XdfEquation.h"

#include "util/Format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvane {
namespace {

struct LinearCase {
    const char* equation;
    int bp;
    double mult;
};

TEST(XdfEquation, MultiplicationsAndDivisionsOfXBecomeABinaryPointOrAMultiplier) {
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equation);
        const auto scale = linearScale(c.equation);
        ASSERT_TRUE(scale.has_value());
        EXPECT_EQ(scale->bp, c.bp);
        EXPECT_DOUBLE_EQ(scale->mult, c.mult);
    }
}

TEST(XdfEquation, AnyOtherEquationHasNoLinearScale) {
    for (const char* equation : {"X*1.8+32", "(X/256) + 0.5", "(X / 256) + 0.5", "X / 256 * Z",
                                 "X*X", "X/0", "2*X/4", "X/23.20333400061876  / 4 / 8 * (Z*2)", "Y",
                                 "", "X/", "X*inf", "X/nan", "X*1e999", "X + 0", "X/2e"}) {
        SCOPED_TRACE(equation);
        EXPECT_FALSE(linearScale(equation).has_value());
    }
}

TEST(XdfEquation, AMultiplierCellReadsBackAsTheSingleThatIsNearestTheFactor) {
    for (const double mult : {1.0 / 582.53333333333, 1.8, 1.0 / 16383, 0.01}) {
        const std::string text = multiplierText(mult);
        EXPECT_EQ(scanMultiplier(text), static_cast<float>(mult)) << text;
        EXPECT_LT(text.size(), 32u);
    }
}

} // namespace
} // namespace calvane
