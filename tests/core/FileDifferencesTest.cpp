#include "compare/FileDifferences.h"

#include "support/SyntheticBin.h"
#include "util/FileIO.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace calvane {
namespace {

using Offsets = std::vector<std::size_t>;

// One bank as 56 KB and as a 64 KB chip file (8 KB erased, then the bank).
struct OneBank {
    Bytes bank = test::makeFile(0xE000);
    Bytes chip = [this] {
        Bytes chip(0x2000, 0xFF);
        chip.insert(chip.end(), bank.begin(), bank.end());
        return chip;
    }();
};

TEST(FileDifferences, OneBankInEitherFileLayoutDiffersNowhere) {
    const OneBank one;
    EXPECT_EQ(differingFileOffsets(one.chip, one.bank), Offsets{});
    EXPECT_EQ(differingFileOffsets(one.bank, one.chip), Offsets{});
    EXPECT_EQ(differingFileOffsets(one.bank, one.bank), Offsets{});
}

TEST(FileDifferences, AChangeShowsAtTheOffsetOfTheFileItWasReadFrom) {
    const OneBank one;
    Bytes changedChip = one.chip;
    changedChip[0x2123] ^= 0x01;
    changedChip[0x2124] ^= 0x01;
    EXPECT_EQ(differingFileOffsets(changedChip, one.bank), (Offsets{0x2123, 0x2124}));
    EXPECT_EQ(differingFileOffsets(one.bank, changedChip), (Offsets{0x123, 0x124}));
}

TEST(FileDifferences, FourBanksStoredOutOfSlotOrderMapBackToTheirFileOffsets) {
    const auto path =
        std::filesystem::path(CALVANE_SOURCE_DIR) / "examples" / "bins" / "eec5_four_bank.bin";
    const Bytes file = *readFileBytes(path);
    Bytes changed = file;
    // 64 KB blocks of banks 0, 1, 8, 9, each 0x2000 into its block: bank 8 and bank 0.
    changed[0x22100] ^= 0xFF;
    changed[0x02100] ^= 0xFF;
    EXPECT_EQ(differingFileOffsets(changed, file), (Offsets{0x02100, 0x22100}));
    EXPECT_EQ(differingFileOffsets(file, file), Offsets{});
}

TEST(FileDifferences, PaddingAndBytesPastTheShorterImageAreLeftOut) {
    // 40 KB padded to 56 KB with erased bytes against a full bank: only the 40 KB count.
    const OneBank one;
    Bytes shortFile(one.bank.begin(), one.bank.begin() + 0xA000);
    Bytes other = one.bank;
    other[0x9FFF] ^= 1;
    EXPECT_EQ(differingFileOffsets(shortFile, other), (Offsets{0x9FFF}));
}

} // namespace
} // namespace calvane
