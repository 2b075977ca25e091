// The data editor's multi-level undo: the runs an edit changed, steps undone and redone to
// the exact bytes, redo steps cleared by a new edit, the bound on steps and bytes, and the
// checksum's correction word travelling with the step that changed it.

#include "support/SyntheticBin.h"

#include "editor/ChecksumUpkeep.h"
#include "editor/EditHistory.h"
#include "image/BankLayout.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

Bytes with(Bytes bytes, std::initializer_list<std::pair<std::size_t, std::uint8_t>> changes) {
    for (const auto& [at, value] : changes)
        bytes[at] = value;
    return bytes;
}

TEST(EditHistoryRuns, ChangedBytesCloseTogetherMakeOneRun) {
    const Bytes base(64, 0x11);
    struct Case {
        const char* name;
        Bytes after;
        std::vector<ByteChange> runs;
    };
    const std::vector<Case> cases = {
        {"nothing changed", base, {}},
        {"one byte", with(base, {{5, 0x22}}), {{5, {0x11}, {0x22}}}},
        {"the first and the last byte",
         with(base, {{0, 0x00}, {63, 0xFF}}),
         {{0, {0x11}, {0x00}}, {63, {0x11}, {0xFF}}}},
        // The low bytes of word cells: eight equal bytes between them still join.
        {"eight bytes apart join",
         with(base, {{10, 0x01}, {19, 0x02}}),
         {{10, Bytes(10, 0x11), with(Bytes(10, 0x11), {{0, 0x01}, {9, 0x02}})}}},
        {"nine bytes apart stay two runs",
         with(base, {{10, 0x01}, {20, 0x02}}),
         {{10, {0x11}, {0x01}}, {20, {0x11}, {0x02}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(differingRuns(base, c.after), c.runs);
    }
}

// An image of 4 KB with its bytes changed edit by edit, as a data editor commits them.
class EditHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { history.reset(image); }
    void edit(std::size_t at, std::initializer_list<std::uint8_t> bytes, const std::string& tag) {
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
        ASSERT_TRUE(history.commit(image, tag));
    }

    Bytes image = test::makeFile(0x1000);
    const Bytes opened = image;
    EditHistory history;
};

TEST_F(EditHistoryTest, EachStepUndoesAndRedoesToTheExactBytes) {
    edit(0x100, {0xAA, 0xBB}, "spark_base");
    const Bytes afterFirst = image;
    edit(0x800, {0x01}, "fuel_mult");
    const Bytes afterSecond = image;
    edit(0x101, {0xCC, 0xDD, 0xEE}, "spark_base"); // over part of the first edit
    const Bytes afterThird = image;
    EXPECT_EQ(history.undoCount(), 3u);

    const EditStep* step = history.undo(image);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->tag, "spark_base");
    EXPECT_EQ(image, afterSecond);
    step = history.undo(image);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->tag, "fuel_mult");
    EXPECT_EQ(image, afterFirst);
    ASSERT_TRUE(history.undo(image));
    EXPECT_EQ(image, opened);
    EXPECT_FALSE(history.undo(image)); // nothing before the image as opened
    EXPECT_EQ(image, opened);

    ASSERT_TRUE(history.redo(image));
    EXPECT_EQ(image, afterFirst);
    step = history.redo(image);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->tag, "fuel_mult");
    EXPECT_EQ(image, afterSecond);
    ASSERT_TRUE(history.redo(image));
    EXPECT_EQ(image, afterThird);
    EXPECT_FALSE(history.redo(image));
    EXPECT_EQ(image, afterThird);
}

TEST_F(EditHistoryTest, ANewEditClearsTheRedoStepsAndAnUnchangedImageDoesNot) {
    edit(0x10, {0x01}, "a");
    edit(0x20, {0x02}, "b");
    ASSERT_TRUE(history.undo(image));
    // Enter on a grid whose values did not change: no step, the undone one can still come back.
    EXPECT_FALSE(history.commit(image, "a"));
    EXPECT_TRUE(history.canRedo());

    edit(0x30, {0x03}, "c");
    EXPECT_FALSE(history.canRedo());
    EXPECT_FALSE(history.redo(image));
    EXPECT_EQ(image, with(opened, {{0x10, 0x01}, {0x30, 0x03}}));
    ASSERT_TRUE(history.undo(image));
    ASSERT_TRUE(history.undo(image));
    EXPECT_EQ(image, opened);
}

TEST_F(EditHistoryTest, ResetStartsOverOnTheImageAsItStands) {
    edit(0x10, {0x01}, "a");
    image[0x40] = 0x7F; // a chip read into the editor
    history.reset(image);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.undo(image));
    edit(0x50, {0x05}, "b");
    ASSERT_TRUE(history.undo(image));
    EXPECT_EQ(image, with(opened, {{0x10, 0x01}, {0x40, 0x7F}}));
}

TEST(EditHistoryBounds, TheOldestStepsGoFirst) {
    Bytes image(0x400, 0);
    EditHistory history({3, 1u << 20});
    history.reset(image);
    for (std::uint8_t i = 1; i <= 5; ++i) {
        image[i] = i;
        history.commit(image, "t");
    }
    EXPECT_EQ(history.undoCount(), 3u);
    while (history.undo(image)) {
    }
    // The first two steps were dropped: undo stops where they left the image.
    EXPECT_EQ(image, with(Bytes(0x400, 0), {{1, 1}, {2, 2}}));
}

TEST(EditHistoryBounds, HeldBytesAreBoundedButTheNewestStepStays) {
    Bytes image(0x400, 0);
    EditHistory history({1000, 100});
    history.reset(image);
    std::fill(image.begin(), image.begin() + 30, 1); // 60 bytes held
    history.commit(image, "t");
    std::fill(image.begin() + 100, image.begin() + 130, 2); // 60 more: over 100
    history.commit(image, "t");
    EXPECT_EQ(history.undoCount(), 1u);
    EXPECT_EQ(history.heldBytes(), 60u);
    std::fill(image.begin() + 200, image.begin() + 400, 3); // 400 alone
    history.commit(image, "t");
    EXPECT_EQ(history.undoCount(), 1u);
    EXPECT_EQ(history.heldBytes(), 400u);
    ASSERT_TRUE(history.undo(image));
    EXPECT_EQ(image[200], 0);
    EXPECT_EQ(image[100], 2);
}

// The correction word changes with an edit and is part of its step; after undo and redo the
// sum is right, and the upkeep names the word so the real-time hand-off sends it.
TEST(EditHistoryChecksum, TheCorrectionWordIsPartOfTheStep) {
    Bytes file = test::makeFile(kSlotSize);
    const ChecksumRule rule{ChecksumKind::EecIv, 0x9FFF};
    fixChecksum(file, rule);
    BinImage image = BinImage::fromFileBytes(file, "tune.bin", kByteOrderFord);
    const std::span<std::uint8_t> bytes = editableBytes(image);
    const Bytes opened(bytes.begin(), bytes.end());
    constexpr std::uint32_t kCorrection = 0x000A;
    ChecksumUpkeep upkeep;
    upkeep.recognise(image);
    EditHistory history;
    history.reset(bytes);

    bytes[0x6C10] = static_cast<std::uint8_t>(bytes[0x6C10] + 0x31);
    ASSERT_TRUE(upkeep.afterEdit(image, true));
    ASSERT_TRUE(history.commit(bytes, "cal"));
    const Bytes edited(bytes.begin(), bytes.end());
    ASSERT_NE(Bytes(edited.begin() + kCorrection, edited.begin() + kCorrection + 2),
              Bytes(opened.begin() + kCorrection, opened.begin() + kCorrection + 2));

    ASSERT_TRUE(history.undo(bytes));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), opened);
    // The word came back with the step: the upkeep leaves it and reports the change.
    const std::optional<TagSnapshot> word = upkeep.afterEdit(image, true);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->addr, kCorrection);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), opened);
    EXPECT_EQ(upkeep.label(image), "checksum OK (2000\u20139FFF)");

    ASSERT_TRUE(history.redo(bytes));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), edited);
    EXPECT_TRUE(upkeep.afterEdit(image, true));
    EXPECT_EQ(upkeep.label(image), "checksum OK (2000\u20139FFF)");
}

// Made with the correction off, then undone with it on: the upkeep sets the word again, and
// the history takes that as the state undone to instead of making a step of it.
TEST(EditHistoryChecksum, AWordSetAfterAnUndoIsFollowedNotRecorded) {
    Bytes file = test::makeFile(kSlotSize);
    fixChecksum(file, {ChecksumKind::EecIv, 0x9FFF});
    BinImage image = BinImage::fromFileBytes(file, "tune.bin", kByteOrderFord);
    const std::span<std::uint8_t> bytes = editableBytes(image);
    ChecksumUpkeep upkeep;
    upkeep.recognise(image);
    EditHistory history;
    history.reset(bytes);

    bytes[0x6C10] ^= 0x40;
    EXPECT_FALSE(upkeep.afterEdit(image, false));
    ASSERT_TRUE(history.commit(bytes, "cal"));
    bytes[0x6C20] ^= 0x40;
    EXPECT_FALSE(upkeep.afterEdit(image, false));
    ASSERT_TRUE(history.commit(bytes, "cal"));

    ASSERT_TRUE(history.undo(bytes));
    EXPECT_TRUE(upkeep.afterEdit(image, true)); // the sum is wrong by the first edit: set
    history.follow(bytes);
    EXPECT_TRUE(history.canRedo());
    EXPECT_FALSE(history.commit(bytes, "cal"));
    EXPECT_EQ(upkeep.label(image), "checksum OK (2000\u20139FFF)");
    ASSERT_TRUE(history.undo(bytes));
    EXPECT_EQ(bytes[0x6C10], file[0x6C10]);
}

} // namespace
} // namespace calvane
