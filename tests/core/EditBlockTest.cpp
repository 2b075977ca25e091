// Data blocks: the raw bytes of one tag saved to and loaded from ".blk" files.

#include "EditFixture.h"
#include "editor/DataBlock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::slice;

// Each test gets its own fixture object, so each starts with a fresh temporary directory for block
// files, next to the editor fixture's image, definition and grid.
class Block : public test::EditorTest {
protected:
    test::TempDir dir;
};

TEST_F(Block, DialogNamesComeFromTheTagAndTheBin) {
    const TagDef tag = show("tb");
    // The save name is the tag name, an underscore, the bin's file name with its directory and
    // extension dropped, and ".blk"; a name with neither part is used as it stands.
    EXPECT_EQ(blockSaveName(tag, "/home/me/bins/MyCar.BIN"), "tb_MyCar.blk");
    EXPECT_EQ(blockSaveName(tag, "plain"), "tb_plain.blk");
    EXPECT_EQ(blockOpenName(tag), "tb*.blk");
}

// The tb tag is 3 rows × 4 columns of single bytes, so a 12-byte block fits it exactly. A shorter
// block writes only its own bytes, a longer one only the first 12, and each of the two mismatches
// gives its own two messages.
TEST_F(Block, LoadByBlockSize) {
    struct Case {
        const char* what;
        std::size_t length;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"equal", 12, {}},
        {"smaller", 10, {kBlockSmaller1, kBlockSmaller2}},
        {"larger", 15, {kBlockLarger1, kBlockLarger2}},
    };
    for (const auto& c : cases) {
        // The image is rebuilt for each case so one case's write cannot leak into the next.
        image = test::makeImage(0x60, 0, {{kTb, tbBytes()}});
        std::vector<std::uint8_t> block(c.length);
        // The bytes count up from 200, so each cell gets a distinct value and the first cell must
        // read 200.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::uint8_t>(200 + i);
        const TagDef tag = show("tb");
        const EditResult result = loadBlockBytes(image, def, tag, grid, block);
        auto expected = tbBytes();
        // For the smaller case this is 200…209 followed by tb's own last two bytes, 3 and 4.
        std::copy_n(block.begin(), std::min<std::size_t>(12, c.length), expected.begin());
        EXPECT_EQ(slice(image, kTb, 12), expected) << c.what;
        EXPECT_EQ(image.working()[kTb + 12], 0) << c.what; // nothing past the tag
        EXPECT_EQ(result.messages, c.messages) << c.what;
        EXPECT_FALSE(result.handOff) << c.what;
        // The grid is refilled after the load, so its first data cell shows the first byte of the
        // block.
        EXPECT_EQ(grid.cell(1, 1), "200") << c.what;
    }
}

// fn is 3 rows × 2 columns of 2-byte words, so the saved file holds exactly its 12 bytes.
TEST_F(Block, SaveThenLoadRestoresTheTag) {
    const TagDef tag = show("fn");
    const auto file = dir / blockSaveName(tag, image.binPath());
    ASSERT_TRUE(saveBlock(image, tag, file));
    EXPECT_EQ(test::readBytes(file), fnBytes());

    // The whole image is kept so the check below proves the load restored the tag and left every
    // other byte alone.
    const auto original = image.working();
    // Two bytes inside the tag are changed so that the load has something to restore.
    image.working()[kFn] = 0x99;
    image.working()[kFn + 7] = 0x00;
    ASSERT_NE(slice(image, kFn, 12), fnBytes());
    // The result is tested as a bool, gives message() when it fails and reaches the edit result
    // through ->.
    auto loaded = loadBlock(image, def, tag, grid, file);
    ASSERT_TRUE(loaded) << loaded.message();
    EXPECT_TRUE(loaded->messages.empty());
    EXPECT_EQ(image.working(), original);
}

TEST_F(Block, AFileThatCannotBeReadChangesNothing) {
    const TagDef tag = show("tb");
    const auto before = image.working();
    // A marker cell shows whether a failed load refills the grid.
    grid.setCell(1, 1, "77");
    const auto missing = loadBlock(image, def, tag, grid, dir / "none.blk");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.message().find("none.blk"), std::string::npos);
    EXPECT_EQ(image.working(), before);
    EXPECT_EQ(grid.cell(1, 1), "77");
}

} // namespace
} // namespace calvane
