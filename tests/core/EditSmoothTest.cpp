// Smooth across and smooth down: a straight line through the two end cells, in grid
// coordinates.

#include "EditFixture.h"
#include "editor/ValueCommands.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::slice;

class EditSmooth : public test::EditorTest {};

TEST_F(EditSmooth, AcrossTablesRowByRow) {
    struct Case {
        const char* what;
        GridRect selection;
        std::vector<std::pair<std::size_t, std::uint8_t>> changed;
    };
    const std::vector<Case> cases = {
        {"10 to 40 over four columns", {1, 1, 4, 1}, {{1, 20}, {2, 30}}},
        // Row 2 from column 2 (100) to 4 (40): slope −30, intercept 160, so column 3 is 70;
        // row 3 (2, 3, 4) is already a line.
        {"two rows, not from the first column", {2, 2, 4, 3}, {{6, 70}}},
        {"one column: nothing to smooth", {2, 1, 2, 3}, {}},
    };
    for (const auto& c : cases) {
        image = test::makeImage(0x60, 0, {{kTb, tbBytes()}});
        const TagDef tag = show("tb");
        const EditResult result = smoothAcross(image, def, tag, grid, c.selection);
        auto expected = tbBytes();
        for (const auto& [at, value] : c.changed)
            expected[at] = value;
        EXPECT_EQ(slice(image, kTb, 12), expected) << c.what;
        EXPECT_TRUE(result.handOff) << c.what;
    }
}

TEST_F(EditSmooth, DownTablesColumnByColumnWithTruncation) {
    const TagDef tag = show("tb");
    // Column 1: 10, ?, 1: slope −4.5, intercept 14.5, so row 2 gets 5.5, stored as 5.
    // Column 2: 99, ?, 2: slope −48.5, intercept 147.5, so 50.5, stored as 50.
    smoothDown(image, def, tag, grid, {1, 1, 2, 3});
    auto expected = tbBytes();
    expected[4] = 5;
    expected[5] = 50;
    EXPECT_EQ(slice(image, kTb, 12), expected);
    EXPECT_EQ(grid.cell(2, 1), "5");
}

TEST_F(EditSmooth, DownFunctionsButNotAcross) {
    TagDef tag = show("fn");
    // Outputs 1, −2, 3 become 1, 2, 3; inputs 16, 32, 48 are a line already.
    smoothDown(image, def, tag, grid, {0, 1, 1, 3});
    auto expected = fnBytes();
    expected[6] = 8;
    expected[7] = 0;
    EXPECT_EQ(slice(image, kFn, 12), expected);

    // Across does nothing to a Function's cells but still stores what the grid holds.
    tag = show("fn");
    grid.setCell(1, 0, "20");
    smoothAcross(image, def, tag, grid, {0, 1, 1, 3});
    expected[0] = 20;
    EXPECT_EQ(slice(image, kFn, 12), expected);
    EXPECT_EQ(grid.cell(1, 1), "1");
}

TEST_F(EditSmooth, ScalarsAreNeverSmoothed) {
    const TagDef tag = show("sc");
    grid.setCell(0, 1, "50");
    grid.setCell(0, 2, "90");
    smoothAcross(image, def, tag, grid, {0, 0, 2, 0});
    // The typed values are stored as they stand, with no line through them.
    EXPECT_EQ(slice(image, 0, 3), (std::vector<std::uint8_t>{1, 50, 90}));
    smoothDown(image, def, tag, grid, {0, 0, 2, 0});
    EXPECT_EQ(slice(image, 0, 3), (std::vector<std::uint8_t>{1, 50, 90}));
}

} // namespace
} // namespace calvane
