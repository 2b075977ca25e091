// The value commands (add, subtract, percentages, fill) and Enter, on every kind of tag.

#include "EditFixture.h"
#include "editor/ValueCommands.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::cells;
using test::slice;

// Runs the value commands against the fixture's scalar (sc), table (tb), function (fn) and
// unknown-type (odd) tags.
class EditValues : public test::EditorTest {};

// A cell at row r and column c of tb is byte (r−1)·4 + (c−1). For example, the block {2, 1, 3, 2}
// covers rows 1–2 and columns 2–3, which is bytes 1, 2, 5 and 6.
TEST_F(EditValues, TableCommandsChangeExactlyTheSelectedCells) {
    struct Case {
        const char* what;
        ValueCommand command;
        const char* amount;
        GridRect selection; // left, top, right, bottom
        std::vector<std::pair<std::size_t, std::uint8_t>> changed;
        // Each entry gives row, column, computed value and stored value. For example, 40 + 250 =
        // 290 at row 2, column 4 is stored as 255, and 1 − 2 = −1 is stored as 0.
        std::vector<ClampedCell> clamped;
    };
    // Worked values: 10 − 2.5 = 7.5 is stored as 7; 100 plus 2% is 102; 100 less 10% is 90. Text
    // that is not a number fills with 0.
    const std::vector<Case> cases = {
        {"add", ValueCommand::Add, "2", {1, 1, 4, 1}, {{0, 12}, {1, 101}, {2, 101}, {3, 42}}, {}},
        {"subtract truncates", ValueCommand::Subtract, "2.5", {1, 1, 1, 1}, {{0, 7}}, {}},
        {"add percentage",
         ValueCommand::AddPercent,
         "2",
         {1, 2, 3, 2},
         {{4, 102}, {5, 102}, {6, 102}},
         {}},
        {"subtract percentage",
         ValueCommand::SubtractPercent,
         "10",
         {1, 2, 3, 2},
         {{4, 90}, {5, 90}, {6, 90}},
         {}},
        {"fill a block",
         ValueCommand::Fill,
         "7",
         {2, 1, 3, 2},
         {{1, 7}, {2, 7}, {5, 7}, {6, 7}},
         {}},
        {"fill with text that is not a number",
         ValueCommand::Fill,
         "abc",
         {1, 3, 1, 3},
         {{8, 0}},
         {}},
        {"below zero clamps", ValueCommand::Subtract, "2", {1, 3, 1, 3}, {{8, 0}}, {{3, 1, -1, 0}}},
        {"above 255 clamps",
         ValueCommand::Add,
         "250",
         {4, 2, 4, 3},
         {{7, 255}, {11, 254}},
         {{2, 4, 290, 255}}},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh image so no case sees another's edits.
        image = test::makeImage(0x60, 0, {{kTb, tbBytes()}});
        const TagDef tag = show("tb");
        const EditResult result =
            applyValueCommand(image, def, tag, grid, c.selection, c.command, c.amount);
        auto expected = tbBytes();
        for (const auto& [at, value] : c.changed)
            expected[at] = value;
        EXPECT_EQ(slice(image, kTb, 12), expected) << c.what;
        EXPECT_EQ(result.clamped, c.clamped) << c.what;
        EXPECT_TRUE(result.handOff) << c.what;
        // The hand-off snapshot is tb as it stood before the command, whatever the command did.
        EXPECT_EQ(result.before.bytes, tbBytes()) << c.what;
        // The grid shows the stored values again.
        EXPECT_EQ(grid.cell(1, 1), std::to_string(expected[0])) << c.what;
    }
}

TEST_F(EditValues, FunctionCellsUseTheirOwnColumnRules) {
    const TagDef tag = show("fn");
    // Each fn row is four bytes: the input and then the output, each two bytes with the low byte
    // first, and the output is stored as four times its value. So output 1 + 1 = 2 becomes raw 8,
    // and −2 + 1 = −1 becomes raw −4 (FC FF).
    applyValueCommand(image, def, tag, grid, {0, 1, 1, 2}, ValueCommand::Add, "1");
    // Inputs 17 and 33; outputs 2 (raw 8) and −1 (raw −4); the third row untouched.
    EXPECT_EQ(slice(image, kFn, 12),
              (std::vector<std::uint8_t>{0x11, 0, 8, 0, 0x21, 0, 0xFC, 0xFF, 0x30, 0, 0x0C, 0}));
    EXPECT_EQ(cells(grid, 1, 0, 2, 1), (std::vector<std::string>{"17", "2", "33", "-1"}));
}

TEST_F(EditValues, ScalarChangesOnlyTheLeftTopCell) {
    const TagDef tag = show("sc");
    // The selection covers columns 0–2, yet only the left-top cell changes: byte 0 goes from 1 to
    // 6.
    applyValueCommand(image, def, tag, grid, {0, 0, 2, 0}, ValueCommand::Add, "5");
    EXPECT_EQ(slice(image, 0, 3), (std::vector<std::uint8_t>{6, 2, 3}));
    // Here the left-top cell is column 1, so only byte 1 takes the 9.
    applyValueCommand(image, def, tag, grid, {1, 0, 2, 0}, ValueCommand::Fill, "9");
    EXPECT_EQ(slice(image, 0, 3), (std::vector<std::uint8_t>{6, 9, 3}));
}

TEST_F(EditValues, HeadersInTheSelectionAreLeftAlone) {
    const TagDef tag = show("tb");
    // Row 0 and column 0 of the selection are headers; only cell (1, 1), byte 0, is filled.
    applyValueCommand(image, def, tag, grid, {0, 0, 1, 1}, ValueCommand::Fill, "3");
    auto expected = tbBytes();
    expected[0] = 3;
    EXPECT_EQ(slice(image, kTb, 12), expected);
}

TEST_F(EditValues, UnknownTypeChangesNothing) {
    const TagDef tag = show("odd");
    const auto before = image.working();
    const EditResult result =
        applyValueCommand(image, def, tag, grid, {0, 0, 1, 1}, ValueCommand::Fill, "3");
    EXPECT_EQ(image.working(), before);
    // An unknown type writes nothing, so the hand-off finds no changed byte.
    EXPECT_TRUE(changedBytes(result.before, image.imageBytes()).empty());
}

TEST_F(EditValues, HandOffListsTheChangedBytesInAscendingOrder) {
    const TagDef tag = show("fn");
    const EditResult result =
        applyValueCommand(image, def, tag, grid, {1, 1, 1, 3}, ValueCommand::Subtract, "1");
    // Outputs 0, −3, 2: raw 0, −12, 8.
    EXPECT_EQ(result.before.addr, kFn);
    // Only the low byte of each output changed, so three entries come back, sorted by offset.
    EXPECT_EQ(changedBytes(result.before, image.imageBytes()),
              (std::vector<ChangedByte>{{kFn + 2, 0x00}, {kFn + 6, 0xF4}, {kFn + 10, 0x08}}));
}

TEST_F(EditValues, EnterStoresTypedTextAndUnchangedValuesStoreTheSameBytes) {
    // Enter with the grid as shown rewrites each tag's bytes unchanged and clamps nothing.
    for (const char* name : {"sc", "tb", "fn", "odd"}) {
        const auto before = image.working();
        const TagDef tag = show(name);
        const EditResult result = storeAndShow(image, def, tag, grid);
        EXPECT_EQ(image.working(), before) << name;
        EXPECT_TRUE(result.clamped.empty()) << name;
    }
    const TagDef tag = show("tb");
    // Row 2, column 2 is tb byte 5; the typed 55.9 is truncated to 55, and the grid then shows the
    // stored 55.
    grid.setCell(2, 2, "55.9");
    const EditResult result = storeAndShow(image, def, tag, grid);
    EXPECT_EQ(image.working()[kTb + 5], 55);
    EXPECT_EQ(grid.cell(2, 2), "55");
    EXPECT_EQ(result.view.tag.name, "tb");
}

} // namespace
} // namespace calvane
