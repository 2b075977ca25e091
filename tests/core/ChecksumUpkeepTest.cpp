// The data editor's checksum upkeep: the rule recognised on the image as opened, the
// correction word after every change (typed edits, undo), the word the real-time hand-off
// sends, the setting that turns the correction off, and images it never touches.

#include "support/ByteDifferences.h"
#include "support/SyntheticBin.h"

#include "editor/ChecksumUpkeep.h"
#include "image/BankLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace calvane {
namespace {

using test::differences;

// A bin whose rule sums to 0 through its correction word, as a stock bin does.
Bytes balanced(Bytes file, const ChecksumRule& rule) {
    fixChecksum(file, rule);
    return file;
}

BinImage opened(const Bytes& file) {
    return BinImage::fromFileBytes(file, "tune.bin", kByteOrderFord);
}

// The differences without the correction word's two bytes, which an edit may change one or
// both of.
std::set<std::size_t> apartFromWord(std::set<std::size_t> at, std::uint32_t correction) {
    at.erase(correction);
    at.erase(correction + 1);
    return at;
}

struct Case {
    const char* name;
    Bytes file;
    std::uint32_t edit;       // a calibration byte (image offset)
    std::uint32_t correction; // image offset of the correction word
    const char* okLabel;
    const char* wrongLabel;
};

std::vector<Case> cases() {
    return {
        {"EEC-IV", balanced(test::makeFile(kSlotSize), {ChecksumKind::EecIv, 0x9FFF}), 0x6C10,
         0x000A, "checksum OK (2000\u20139FFF)", "checksum wrong (2000\u20139FFF)"},
        {"EEC-V", balanced(test::fourBankSlotFile(), {ChecksumKind::EecV, 0}), 0xE444, 0xE004,
         "checksum OK (banks 8,1,0,9)", "checksum wrong (banks 8,1,0,9)"},
    };
}

TEST(ChecksumUpkeep, EveryEditKeepsTheSumAndUndoBringsTheWordBack) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        BinImage image = opened(c.file);
        const Bytes asOpened(image.imageBytes().begin(), image.imageBytes().end());
        ChecksumUpkeep upkeep;
        upkeep.recognise(image);
        EXPECT_EQ(upkeep.label(image), c.okLabel);

        std::span<std::uint8_t> bytes = editableBytes(image);
        bytes[c.edit] = static_cast<std::uint8_t>(bytes[c.edit] + 0x2D);
        const std::optional<TagSnapshot> sent = upkeep.afterEdit(image, true);
        EXPECT_EQ(upkeep.label(image), c.okLabel);
        EXPECT_EQ(apartFromWord(differences(asOpened, bytes), c.correction),
                  std::set<std::size_t>{c.edit});
        // The hand-off compares the word against its bytes before the edit.
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->addr, c.correction);
        EXPECT_EQ(sent->bytes,
                  Bytes(asOpened.begin() + c.correction, asOpened.begin() + c.correction + 2));
        // A change that leaves the word as it is sends nothing more.
        EXPECT_FALSE(upkeep.afterEdit(image, true));

        // Undo puts the edited byte back: the word follows, to the last bit as opened.
        bytes[c.edit] = asOpened[c.edit];
        const std::optional<TagSnapshot> undone = upkeep.afterEdit(image, true);
        EXPECT_TRUE(differences(asOpened, bytes).empty());
        ASSERT_TRUE(undone);
        EXPECT_EQ(undone->addr, c.correction);
        EXPECT_NE(undone->bytes,
                  Bytes(asOpened.begin() + c.correction, asOpened.begin() + c.correction + 2));
    }
}

TEST(ChecksumUpkeep, TurnedOffTheWordStaysAndTheStateSaysWrong) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        BinImage image = opened(c.file);
        ChecksumUpkeep upkeep;
        upkeep.recognise(image);
        std::span<std::uint8_t> bytes = editableBytes(image);
        bytes[c.edit] ^= 0x01;
        EXPECT_FALSE(upkeep.afterEdit(image, false));
        EXPECT_EQ(differences(c.file, bytes), std::set<std::size_t>{c.edit});
        EXPECT_EQ(upkeep.label(image), c.wrongLabel);

        // Turned on again, the next change mends the sum.
        bytes[c.edit + 1] ^= 0x01;
        EXPECT_TRUE(upkeep.afterEdit(image, true));
        EXPECT_EQ(upkeep.label(image), c.okLabel);
    }
}

TEST(ChecksumUpkeep, AnImageWithoutARuleIsNeverTouched) {
    // Filler whose sum is not 0, a rule's image whose byte order is swapped on load, and a
    // file whose banks no layout rule recognises (shown as read).
    const Bytes eecIv = balanced(test::makeFile(kSlotSize), {ChecksumKind::EecIv, 0x9FFF});
    const struct {
        const char* name;
        BinImage image;
    } images[] = {
        {"sum not 0", opened(test::makeFile(kSlotSize))},
        {"GM byte order", BinImage::fromFileBytes(eecIv, "tune.bin", kByteOrderGm)},
        {"banks not recognised", opened(test::makeFile(0x9000))},
    };
    for (auto [name, image] : images) {
        SCOPED_TRACE(name);
        ChecksumUpkeep upkeep;
        upkeep.recognise(image);
        EXPECT_EQ(upkeep.rule().kind, ChecksumKind::None);
        const Bytes before(image.imageBytes().begin(), image.imageBytes().end());
        std::span<std::uint8_t> bytes = editableBytes(image);
        bytes[0x10] ^= 0x40;
        EXPECT_FALSE(upkeep.afterEdit(image, true));
        EXPECT_EQ(differences(before, bytes), std::set<std::size_t>{0x10});
        EXPECT_EQ(upkeep.label(image), "checksum not recognised");
    }
}

// A chip read into the editor replaces the image: the rule is recognised again on it.
TEST(ChecksumUpkeep, RecognisingAgainTakesTheNewImagesRule) {
    ChecksumUpkeep upkeep;
    BinImage image = opened(test::makeFile(kSlotSize));
    upkeep.recognise(image);
    ASSERT_EQ(upkeep.rule().kind, ChecksumKind::None);
    const Bytes chip = balanced(test::makeFile(kSlotSize), {ChecksumKind::EecIv, 0xBFFF});
    std::copy(chip.begin(), chip.end(), image.working().begin());
    upkeep.recognise(image);
    EXPECT_EQ(upkeep.rule(), (ChecksumRule{ChecksumKind::EecIv, 0xBFFF}));
    EXPECT_EQ(upkeep.label(image), "checksum OK (2000\u2013BFFF)");
}

} // namespace
} // namespace calvane
