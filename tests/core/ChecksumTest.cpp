// The EEC ROM checksum: recognition on the image as the editor holds it, the state label, the
// correction word after an edit, and the fix carried back into a file's own layout. Real
// images come from the shared real-data folder (skipped when absent); the synthetic ones are
// filler balanced through the correction word.

#include "support/ByteDifferences.h"
#include "support/RealImages.h"
#include "support/SyntheticBin.h"
#include "support/TempDir.h"

#include "image/BankLayout.h"
#include "image/BinImage.h"
#include "image/Checksum.h"
#include "util/Format.h"

#include <gtest/gtest.h>

#include <set>

namespace calvane {
namespace {

using test::differences;
using test::putWord;

const std::filesystem::path kRealData = CALVANE_REALDATA_DIR;

// The oracle: the 16-bit little-endian words of [first, end) added up.
std::uint16_t sumWords(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t end) {
    unsigned sum = 0;
    for (std::size_t i = first; i < end; i += 2)
        sum += bytes[i] | (bytes[i + 1] << 8);
    return static_cast<std::uint16_t>(sum);
}

std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Sets the word at `at` so that the words of [first, end) sum to 0.
void balance(Bytes& bytes, std::size_t at, std::size_t first, std::size_t end) {
    putWord(bytes, at, static_cast<std::uint16_t>(wordAt(bytes, at) - sumWords(bytes, first, end)));
}

// One EEC-IV bank of 56 KB whose words from CPU 0x2000 to lastAddress sum to 0 through the
// word at CPU 0x200A.
Bytes eecIvBank(std::uint32_t lastAddress) {
    Bytes bank = test::makeFile(kSlotSize);
    balance(bank, 0x000A, 0, lastAddress + 1 - 0x2000);
    return bank;
}

// Four banks in slots 8, 1, 0, 9 summing to 0 through the word at bank 1 CPU 0x2004.
Bytes eecVSlots() {
    Bytes image = test::fourBankSlotFile();
    const std::uint16_t rest = static_cast<std::uint16_t>(
        sumWords(image, 0x00000, 0x0E000) + sumWords(image, 0x0E000, 0x1A000) +
        sumWords(image, 0x1C000, 0x2A000) + sumWords(image, 0x2A000, 0x37F00));
    putWord(image, 0xE004, static_cast<std::uint16_t>(wordAt(image, 0xE004) - rest));
    return image;
}

BinImage opened(const Bytes& file) {
    return BinImage::fromFileBytes(file, "test.bin", kByteOrderFord);
}

// A 16-bit calibration value raised by 0x0101: both bytes of the correction word must follow.
void raiseWord(Bytes& bytes, std::size_t at) {
    putWord(bytes, at, static_cast<std::uint16_t>(wordAt(bytes, at) + 0x0101));
}

struct RealCase {
    const char* file;
    ChecksumKind kind;
    const char* label;
    std::uint32_t correction;
    // Calibration bytes a tuner would change (image offsets) and what they become.
    std::uint32_t edit;
};

const RealCase kRealCases[] = {
    // A9L: the first calibration pointer is 8C00 (image 0x6C00).
    {"A9L.BIN", ChecksumKind::EecIv, "checksum OK (2000\u20139FFF)", 0x000A, 0x6C10},
    {"A1C.bin", ChecksumKind::EecIv, "checksum OK (2000\u2013BFFF)", 0x000A, 0x2410},
    // CBR2: the calibration pointers point into bank 1 (slot 1), 2444 the second of them.
    {"CBR2.bin", ChecksumKind::EecV, "checksum OK (banks 8,1,0,9)", 0xE004, 0xE000 + 0x0444},
    // NGIC9: the second calibration pointer is 26DC, in bank 1.
    {"12AF_NGIC9A5.256k.bin", ChecksumKind::EecVAu, "checksum OK (banks 8,1,0,9 AU)", 0xE004,
     0xE000 + 0x06DC},
};

TEST(ChecksumRealImages, AreRecognisedWithTheirRanges) {
    for (const RealCase& c : kRealCases) {
        SCOPED_TRACE(c.file);
        const std::optional<BinImage> image = test::loadRealImage(c.file);
        if (!image)
            GTEST_SKIP() << c.file << " not available";
        const ChecksumStatus status = recogniseChecksum(*image);
        EXPECT_EQ(status.rule.kind, c.kind);
        EXPECT_TRUE(status.sumIsZero);
        EXPECT_EQ(status.correctionOffset, c.correction);
        EXPECT_EQ(checksumLabel(status), c.label);
    }
}

// An edit of calibration bytes breaks the sum; the fix mends it by the correction word alone,
// and the bin saved and opened again shows the same rule, summing to 0.
TEST(ChecksumRealImages, EditFixAndSaveChangeOnlyTheEditAndTheCorrectionWord) {
    test::TempDir dir;
    for (const RealCase& c : kRealCases) {
        SCOPED_TRACE(c.file);
        std::optional<BinImage> image = test::loadRealImage(c.file);
        if (!image)
            GTEST_SKIP() << c.file << " not available";
        const ChecksumRule rule = recogniseChecksum(*image).rule;
        const Bytes original(image->imageBytes().begin(), image->imageBytes().end());
        std::span<std::uint8_t> bytes(image->working().data(), image->imageLength());
        bytes[c.edit] = static_cast<std::uint8_t>(bytes[c.edit] + 0x11);
        bytes[c.edit + 1] = static_cast<std::uint8_t>(bytes[c.edit + 1] ^ 0x40);
        EXPECT_EQ(checksumLabel(checksumStatus(bytes, rule)),
                  std::string(c.label).replace(9, 2, "wrong"));

        const std::optional<ChecksumPatch> patch = fixChecksum(bytes, rule);
        ASSERT_TRUE(patch);
        EXPECT_EQ(patch->offset, c.correction);
        EXPECT_EQ(patch->bytes[0], bytes[c.correction]);
        EXPECT_EQ(patch->bytes[1], bytes[c.correction + 1]);
        EXPECT_TRUE(checksumStatus(bytes, rule).sumIsZero);
        EXPECT_EQ(differences(original, bytes),
                  (std::set<std::size_t>{c.edit, c.edit + 1, c.correction, c.correction + 1}));
        // Already right: nothing to change, nothing to send.
        EXPECT_FALSE(fixChecksum(bytes, rule));

        const std::filesystem::path saved = dir / c.file;
        ASSERT_TRUE(image->writeTo(saved, image->saveAsLength()));
        const Result<BinImage> reopened = BinImage::load(saved, kByteOrderFord);
        ASSERT_TRUE(reopened);
        const ChecksumStatus again = recogniseChecksum(*reopened);
        EXPECT_EQ(again.rule, rule);
        EXPECT_EQ(checksumLabel(again), c.label);
    }
}

// The fix written back into the file as it was on disk: CBR2 keeps its banks in 64 KB blocks
// in bank order 0, 1, 8, 9, so bank 1's CPU 0x2004 is file offset 0x12004.
TEST(ChecksumRealImages, FileFixChangesTheWordWhereTheFileKeepsIt) {
    const std::filesystem::path path = kRealData / "CBR2.bin";
    if (!fileExists(path))
        GTEST_SKIP() << "CBR2.bin not available";
    const Result<Bytes> stock = readFileBytes(path);
    ASSERT_TRUE(stock);
    Bytes edited = *stock;
    raiseWord(edited, 0x12444);
    const ChecksumRule rule = recogniseChecksum(opened(*stock)).rule;
    EXPECT_EQ(recogniseChecksum(opened(edited)).rule.kind, ChecksumKind::None);

    const Result<Bytes> fixed = fixChecksumInFile(edited, rule, "CBR2.bin");
    ASSERT_TRUE(fixed) << fixed.message();
    ASSERT_EQ(fixed->size(), stock->size());
    EXPECT_EQ(differences(edited, *fixed), (std::set<std::size_t>{0x12004, 0x12005}));
    EXPECT_EQ(recogniseChecksum(opened(*fixed)).rule, rule);
}

TEST(ChecksumSynthetic, EecIvEndIsTheShortestRangeSummingToZero) {
    for (std::uint32_t end : {0x9FFFu, 0xBFFFu, 0xDFFFu, 0xFFFFu}) {
        SCOPED_TRACE(end);
        const Bytes bank = eecIvBank(end);
        for (std::uint32_t shorter = 0x9FFF; shorter < end; shorter += 0x2000)
            ASSERT_NE(sumWords(bank, 0, shorter + 1 - 0x2000), 0) << "fixture sums to 0 early";
        const ChecksumStatus status = recogniseChecksum(opened(bank));
        EXPECT_EQ(status.rule, (ChecksumRule{ChecksumKind::EecIv, end}));
        EXPECT_EQ(status.range, "2000\u2013" + hexAddr(end));
    }
    // Both 9FFF and BFFF sum to 0 (the words between them balanced by one of theirs).
    Bytes both = eecIvBank(0x9FFF);
    balance(both, 0x9000, 0x8000, 0xA000);
    ASSERT_EQ(sumWords(both, 0, 0xA000), 0);
    EXPECT_EQ(recogniseChecksum(opened(both)).rule.lastAddress, 0x9FFFu);
}

TEST(ChecksumSynthetic, EecVSumsTheFourBanksInTheirSlots) {
    const ChecksumStatus status = recogniseChecksum(opened(eecVSlots()));
    EXPECT_EQ(status.rule.kind, ChecksumKind::EecV);
    EXPECT_EQ(status.correctionOffset, 0xE004u);
    EXPECT_EQ(checksumLabel(status), "checksum OK (banks 8,1,0,9)");

    // Bank 1 past 0xDFFF and bank 9 past 0xFEFF are outside the sum; bank 0's last word is in.
    Bytes outside = eecVSlots();
    outside[0x0E000 + 0xC000] ^= 0x5A;
    outside[0x2A000 + 0xDF00] ^= 0x5A;
    EXPECT_TRUE(recogniseChecksum(opened(outside)).sumIsZero);
    Bytes inside = eecVSlots();
    inside[0x1C000 + 0xDFFE] ^= 0x5A;
    EXPECT_EQ(recogniseChecksum(opened(inside)).rule.kind, ChecksumKind::None);
}

// Images that no rule fits or whose sum is 0 over no range: not recognised, and nothing a fix
// would do changes a byte.
TEST(ChecksumSynthetic, UnrecognisedImagesAreNeverTouched) {
    Bytes noZero = eecIvBank(0x9FFF);
    noZero[0x100] ^= 0x01;
    for (std::uint32_t end : {0x9FFFu, 0xBFFFu, 0xDFFFu, 0xFFFFu})
        ASSERT_NE(sumWords(noZero, 0, end + 1 - 0x2000), 0);
    Bytes twoBanks = test::twoBankSlotFile();
    balance(twoBanks, 0x000A, 0, 0x8000); // would be an EEC-IV sum, but this is no one-bank bin

    for (const Bytes* file : {&noZero, &twoBanks}) {
        BinImage image = opened(*file);
        const ChecksumStatus status = recogniseChecksum(image);
        EXPECT_EQ(status.rule.kind, ChecksumKind::None);
        EXPECT_EQ(checksumLabel(status), "checksum not recognised");
        const Bytes before = image.working();
        std::span<std::uint8_t> bytes(image.working().data(), image.imageLength());
        EXPECT_FALSE(fixChecksum(bytes, status.rule));
        EXPECT_EQ(image.working(), before);
        EXPECT_FALSE(fixChecksumInFile(*file, status.rule, "test.bin"));
    }
    // An EEC-IV rule does not reach into a four-bank image, nor the reverse.
    Bytes four = eecVSlots();
    four[0x100] ^= 0x01;
    const Bytes fourBefore = four;
    EXPECT_FALSE(fixChecksum(std::span<std::uint8_t>(four.data(), kFourBankLength),
                             ChecksumRule{ChecksumKind::EecIv, 0x9FFF}));
    EXPECT_FALSE(fixChecksum(noZero, ChecksumRule{ChecksumKind::EecV, 0}));
    EXPECT_EQ(four, fourBefore);
}

// A one-bank bin kept as 64 KB holds CPU 0x2000 at file offset 0x2000: the word goes there.
TEST(ChecksumSynthetic, FileFixFollowsTheFilesLayout) {
    struct Case {
        const char* what;
        std::size_t fileLength;
        std::size_t bankAt;
    };
    for (const Case& c : {Case{"56 KB bank", 0xE000, 0}, Case{"64 KB bank", 0x10000, 0x2000}}) {
        SCOPED_TRACE(c.what);
        Bytes file = test::makeFile(c.fileLength);
        const Bytes bank = eecIvBank(0xBFFF);
        std::copy(bank.begin(), bank.end(), file.begin() + static_cast<std::ptrdiff_t>(c.bankAt));
        const ChecksumRule rule = recogniseChecksum(opened(file)).rule;
        ASSERT_EQ(rule, (ChecksumRule{ChecksumKind::EecIv, 0xBFFF}));
        raiseWord(file, c.bankAt + 0x3000);

        const Result<Bytes> fixed = fixChecksumInFile(file, rule, "test.bin");
        ASSERT_TRUE(fixed) << fixed.message();
        EXPECT_EQ(differences(file, *fixed),
                  (std::set<std::size_t>{c.bankAt + 0x0A, c.bankAt + 0x0B}));
        EXPECT_TRUE(recogniseChecksum(opened(*fixed)).sumIsZero);
    }
}

} // namespace
} // namespace calvane
