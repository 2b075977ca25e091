// The shape check before a MAF table is saved: a flow that falls while the volts rise is
// found wherever the rows stand; flat stretches and rows at one voltage are no fall.

#include "MafFixture.h"

#include "maf/MafImage.h"
#include "maf/MafMonotone.h"
#include "maf/MafOffset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace calvane::maf {
namespace {

struct ShapeCase {
    const char* name;
    VoltsFlow rows;
    std::optional<FlowFall> fall;
};

// The rows hold their values in single precision, hence the tolerance.
class MafMonotone : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MafMonotone, FindsTheFirstFallGoingUpTheVoltages) {
    const ShapeCase& shape = GetParam();
    const std::optional<FlowFall> fall = firstFlowFall(typedTable(shape.rows));
    ASSERT_EQ(fall.has_value(), shape.fall.has_value());
    if (!fall)
        return;
    EXPECT_NEAR(fall->lowVolts, shape.fall->lowVolts, 1e-6);
    EXPECT_NEAR(fall->lowFlow, shape.fall->lowFlow, 1e-6);
    EXPECT_NEAR(fall->highVolts, shape.fall->highVolts, 1e-6);
    EXPECT_NEAR(fall->highFlow, shape.fall->highFlow, 1e-6);
}

std::string shapeName(const ::testing::TestParamInfo<ShapeCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MafMonotone,
    ::testing::Values(
        ShapeCase{"RisingNinePoints", ninePoints(), std::nullopt},
        // A held low end and a top row above the range at the flow of 5 V.
        ShapeCase{"FlatStretches",
                  {{16.0, 900.0}, {5.0, 900.0}, {2.5, 100.0}, {0.5, 4.0}, {0.3, 4.0}, {0.0, 4.0}},
                  std::nullopt},
        ShapeCase{"TwoRowsAtOneVoltage", {{1.0, 10.0}, {2.0, 30.0}, {2.0, 20.0}}, std::nullopt},
        // A degree-6 wiggle between 3.9 and 4.1 V, typed highest voltage first.
        ShapeCase{"DipNearTheTop",
                  {{4.8, 820.0}, {4.1, 505.0}, {3.9, 512.0}, {3.0, 250.0}, {1.0, 9.0}},
                  FlowFall{3.9, 512.0, 4.1, 505.0}},
        // Only the first fall from the bottom is told.
        ShapeCase{"TailRisingTowardsZeroVolts",
                  {{0.0, 12.0}, {0.3, 6.0}, {0.5, 5.0}, {1.0, 9.0}, {3.0, 250.0}, {2.0, 260.0}},
                  FlowFall{0.0, 12.0, 0.3, 6.0}},
        // At a shared voltage the highest flow is held against the next voltage's lowest.
        ShapeCase{"FallFromTheHigherOfTwoRowsAtOneVoltage",
                  {{1.0, 10.0}, {2.0, 30.0}, {2.0, 50.0}, {3.0, 40.0}},
                  FlowFall{2.0, 50.0, 3.0, 40.0}}),
    shapeName);

TEST(MafMonotone, EmptyRowsAreSkipped) {
    MafTable table = typedTable({{1.0, 10.0}, {3.0, 30.0}});
    // A volts without its flow is no point of the curve.
    table.grid().setCell(3, colVolts, "2.0000");
    EXPECT_FALSE(firstFlowFall(table));
}

// A stock table is no fall: saving it back asks nothing.
TEST(MafMonotone, StockTableOfTheRealA9lBinNeverFalls) {
    const std::filesystem::path path = std::filesystem::path(CALVANE_REALDATA_DIR) / "A9L.BIN";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no real data at " << path;
    const Result<Bytes> file = readFileBytes(path);
    ASSERT_TRUE(file) << file.message();
    AddressBox box;
    const Result<std::size_t> offset = mafOffsetFor(*file, box);
    ASSERT_TRUE(offset) << offset.message();
    MafTable table;
    ASSERT_TRUE(readTableFromImage(table, *file, *offset, scalesFromDefinition(DefFile())));
    ASSERT_EQ(table.count(), 30);
    EXPECT_FALSE(firstFlowFall(table));
    // The rows do fall from top to bottom: the check looks at the curve, not the row order.
    EXPECT_GT(table.flow(2), table.flow(30));
}

TEST(MafMonotone, QuestionNamesBothRows) {
    EXPECT_EQ(flowFallQuestion(FlowFall{3.9, 512.0, 4.1, 505.0}),
              "The MAF curve is not monotone in volts: the flow falls from 512.0000 kg/hr at "
              "3.9000 V to 505.0000 kg/hr at 4.1000 V. Save it anyway?");
}

} // namespace
} // namespace calvane::maf
