// Undo of one tag and undo of the whole image, back to the bytes as opened.

#include "EditFixture.h"
#include "editor/UndoCommands.h"
#include "editor/ValueCommands.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::slice;

// Fixture whose helper leaves two tags edited, so each test can tell an undo of one tag from an
// undo of the whole image.
class Undo : public test::EditorTest {
protected:
    // Edits tb and then fn, leaving fn the current tag.
    TagDef editBoth() {
        // The selection spans columns 1–4 and rows 1–3, so every data cell of tb is filled: the
        // later check reads back twelve bytes of 5.
        applyValueCommand(image, def, show("tb"), grid, {1, 1, 4, 3}, ValueCommand::Fill, "5");
        const TagDef fn = show("fn");
        // Columns 0–1 take in both the input and output cells of fn's three rows, so both kinds of
        // bytes change before the undo.
        applyValueCommand(image, def, fn, grid, {0, 1, 1, 3}, ValueCommand::Fill, "2");
        return fn;
    }
};

TEST_F(Undo, ThisTagRestoresOnlyItsOwnBytes) {
    const TagDef fn = editBoth();
    const auto fnEdited = slice(image, kFn, 12);
    // fn is the current tag, so only its twelve bytes go back; tb keeps the fill it was given
    // before.
    const EditResult result = undoTag(image, def, fn, grid);
    EXPECT_EQ(slice(image, kFn, 12), fnBytes());
    EXPECT_EQ(slice(image, kTb, 12), std::vector<std::uint8_t>(12, 5));
    EXPECT_EQ(grid.cell(2, 1), "-2"); // shown again
    EXPECT_TRUE(result.handOff);
    // The hand-off snapshot holds fn's bytes as they were just before the undo. Comparing it with
    // the restored image gives the seven bytes that the undo put back.
    EXPECT_EQ(result.before.bytes, fnEdited);
    EXPECT_EQ(changedBytes(result.before, image.imageBytes()).size(), 7u);
}

TEST_F(Undo, AllRestoresEveryTagButHandsOffOnlyTheCurrentOne) {
    const TagDef fn = editBoth();
    // Taken before the undo, for comparison with the working copy afterwards.
    const auto opened = image.asOpened();
    const EditResult result = undoAll(image, def, fn, grid);
    EXPECT_EQ(std::vector<std::uint8_t>(image.working().begin(), image.working().begin() + 0x60),
              std::vector<std::uint8_t>(opened.begin(), opened.begin() + 0x60));
    EXPECT_EQ(slice(image, kTb, 12), tbBytes());
    // Both tags went back, but the snapshot covers only fn. So every byte the hand-off reports
    // lies in fn's twelve bytes, and there is at least one.
    EXPECT_EQ(result.before.addr, kFn);
    for (const ChangedByte& changed : changedBytes(result.before, image.imageBytes())) {
        EXPECT_GE(changed.offset, kFn);
        EXPECT_LT(changed.offset, kFn + 12);
    }
    EXPECT_FALSE(changedBytes(result.before, image.imageBytes()).empty());
}

TEST_F(Undo, AfterUndoAllFurtherEditsStartFromTheOpenedBytes) {
    const TagDef fn = editBoth();
    undoAll(image, def, fn, grid);
    const TagDef tb = show("tb");
    // After the undo of everything, tb's first cell is back at 10, so adding 1 gives 11 and not
    // the 6 that the earlier fill of 5 would give.
    applyValueCommand(image, def, tb, grid, {1, 1, 1, 1}, ValueCommand::Add, "1");
    EXPECT_EQ(image.working()[kTb], 11);
    // Undoing tb now lands on the opened bytes, not on the fill of 5 made before the undo of
    // everything.
    undoTag(image, def, tb, grid);
    EXPECT_EQ(slice(image, kTb, 12), tbBytes());
}

} // namespace
} // namespace calvane
