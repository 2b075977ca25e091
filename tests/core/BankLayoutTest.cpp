/*
 * Tests the bank-layout routines on synthetic and real binary images: FindBank locating bank
 * signatures, CountBanks sorting files by length, head words and repeated blocks, is_wds,
 * reverse_bytes, and NormalizeBanks rearranging banks into a slot image. Synthetic files come from
 * BinBuilder, whose filler bytes never form a signature, so each test holds exactly the marks it
 * writes. regionIs and regionFilled then compare image ranges with file ranges, reading bytes past
 * the file's end as 0xFF. countCases feeds the same CountBanks table to the in-memory and the path
 * overloads. Real-image tests read from CALVANE_REALDATA_DIR and skip absent files;
 * KnownBinsKeepTheirLayouts pins each file's rule name and an FNV-1a fingerprint of its image.
 */
#include "image/BankLayout.h"

#include "support/SyntheticBin.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace calvane {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Builder for synthetic bins.
//
// Filler bytes are a hash of the offset kept below 0x20, so no bank signature can occur by
// chance (every signature holds a byte 0x20 or above) and every 56 KB window differs from
// every other one.
std::uint8_t filler(std::size_t offset) {
    // The multiply wraps modulo 2^32 and the shift keeps only the top 5 bits, so every result lies
    // in 0..31; offset 1, for example, gives 2654435761 >> 27 = 19.
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(offset) * 2654435761u) >> 27);
}

using test::kBank0Sig;
using test::kBank1Sig;
using test::kBank8FourSig;
using test::kBank8TwoSig;
using test::kBank9Sig;

// Starts from a buffer of filler bytes and overwrites chosen ranges. Each mutator returns *this so
// marks chain, and build returns the buffer by value, so a builder may be read more than once.
class BinBuilder {
public:
    explicit BinBuilder(std::size_t length) : m_bytes(length) {
        for (std::size_t i = 0; i < length; ++i)
            m_bytes[i] = filler(i);
    }
    // Nothing checks bounds here: offset plus bytes.size() must not exceed the length given to the
    // constructor.
    BinBuilder& bytes(std::size_t offset, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<long>(offset));
        return *this;
    }
    // A little-endian word.
    BinBuilder& word(std::size_t offset, std::uint16_t value) {
        // The low byte goes first, so word(0, 0xFE27).word(2, 0x200C) writes 27 FE 0C 20, the same
        // four bytes the hand-built files further down use.
        return bytes(offset, {static_cast<std::uint8_t>(value & 0xFF),
                              static_cast<std::uint8_t>(value >> 8)});
    }
    // Mostly used to lay 0xFF runs that look like erased memory; it has the same bounds
    // precondition as bytes.
    BinBuilder& fill(std::size_t offset, std::size_t count, std::uint8_t value) {
        std::fill_n(m_bytes.begin() + static_cast<long>(offset), count, value);
        return *this;
    }
    // Bank starts: the bank-8 signatures sit 16 bytes into the bank.
    BinBuilder& bank0(std::size_t start) { return bytes(start, kBank0Sig); }
    BinBuilder& bank1(std::size_t start) { return bytes(start, kBank1Sig); }
    // FindBank reports a bank-8 match 16 bytes before the pattern, so bank8Four(0x7000) writes at
    // 0x7010 and FindBank answers 0x7000.
    BinBuilder& bank8Four(std::size_t start) { return bytes(start + 16, kBank8FourSig); }
    BinBuilder& bank8Two(std::size_t start) { return bytes(start + 16, kBank8TwoSig); }
    BinBuilder& bank9(std::size_t start) { return bytes(start, kBank9Sig); }
    // A 64 KB block made a copy of the first one.
    BinBuilder& repeatFirstBlock(std::size_t offset) {
        // Copies bytes 0..0xFFFF to offset..offset+0xFFFF, so the file must be at least offset +
        // 0x10000 long. Block 0 must already hold the marks the copy should carry, because later
        // writes to block 0 are not mirrored.
        std::copy_n(m_bytes.begin(), 0x10000, m_bytes.begin() + static_cast<long>(offset));
        return *this;
    }
    Bytes build() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// The byte of the file at an offset, erased memory past its end.
std::uint8_t fileByte(const Bytes& file, std::size_t offset) {
    // 0xFF is the padding value the normalized images use, so a comparison running past a short
    // file checks that padding.
    return offset < file.size() ? file[offset] : 0xFF;
}

// Counts the bytes of image[imageOffset, +count) that differ from file[fileOffset, +count)
// (bytes past the file's end are expected to be 0xFF); returns the first difference.
::testing::AssertionResult regionIs(const Bytes& image, std::size_t imageOffset, const Bytes& file,
                                    std::size_t fileOffset, std::size_t count) {
    // The sum imageOffset + count must fit before any byte is read. Failing early keeps the loop
    // from indexing past the image.
    if (image.size() < imageOffset + count)
        return ::testing::AssertionFailure() << "image too short: " << image.size();
    // Stops at the first mismatch and prints both offsets in hex, so a failure names the image
    // position and the file position it came from.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t expected = fileByte(file, fileOffset + i);
        if (image[imageOffset + i] != expected)
            return ::testing::AssertionFailure()
                   << std::hex << "image[0x" << imageOffset + i << "] = 0x"
                   << int(image[imageOffset + i]) << ", expected file[0x" << fileOffset + i
                   << "] = 0x" << int(expected);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult regionFilled(const Bytes& image, std::size_t from, std::size_t to,
                                        std::uint8_t value) {
    // Unlike regionIs this does no length check. Callers pass to at most image.size(), usually
    // after expectImageShape has asserted the size.
    for (std::size_t i = from; i < to; ++i)
        if (image[i] != value)
            return ::testing::AssertionFailure() << std::hex << "image[0x" << i << "] = 0x"
                                                 << int(image[i]) << ", expected 0x" << int(value);
    return ::testing::AssertionSuccess();
}

// A file of 64 KB blocks of banks 0, 1, 8, 9 (each bank at block offset 0x2000), in the slot
// layout: banks 8, 1, 0, 9.
void expectBanksOf64kBlocksInSlots(const Bytes& image, const Bytes& file) {
    // Each slot is 0xE000 bytes, and block k's bank starts at k * 0x10000 + 0x2000. Slot 0
    // therefore takes block 2 (bank 8) from 0x22000, slot 1 takes block 1 from 0x12000, slot 2
    // takes block 0 from 0x02000, and slot 3 takes block 3 from 0x32000.
    EXPECT_TRUE(regionIs(image, 0x00000, file, 0x22000, 0xE000));
    EXPECT_TRUE(regionIs(image, 0x0E000, file, 0x12000, 0xE000));
    EXPECT_TRUE(regionIs(image, 0x1C000, file, 0x02000, 0xE000));
    EXPECT_TRUE(regionIs(image, 0x2A000, file, 0x32000, 0xE000));
}

// Bank 8 at CPU 0x2060 (image 0x60): eight calibration levels and one calibration, then the
// eight calibration pointers.
void expectCalibrationPointers(const Bytes& image, const std::array<std::uint16_t, 8>& pointers) {
    // Slot 0 holds bank 8 from CPU 0x2000, so CPU 0x2060 is image offset 0x60.
    EXPECT_EQ(image[0x60], 0x08);
    EXPECT_EQ(image[0x61], 0x01);
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        // Pointer i sits at 0x62 + 2i, so the eighth, i = 7, occupies 0x70 and 0x71.
        const std::size_t at = 0x62 + 2 * i;
        // The word is built little-endian, and streaming i labels which pointer failed.
        EXPECT_EQ(image[at] | (image[at + 1] << 8), pointers[i]) << i;
    }
}

using test::TempDir;

void writeFile(const fs::path& path, const Bytes& bytes) {
    // A failed ASSERT in a void helper returns only from the helper; the failure is recorded, but
    // the calling test goes on.
    ASSERT_TRUE(writeFileAtomic(path, bytes).ok());
}

// ---------------------------------------------------------------------------------------
// FindBank

TEST(BankLayoutFindBank, NoSignatureGivesMinusOne) {
    // 128 KB of filler only. Both bank counts are tried because bank 8 is looked up by a different
    // pattern for each count.
    const Bytes file = BinBuilder(0x20000).build();
    for (int bank : {0, 1, 8, 9}) {
        EXPECT_EQ(FindBank(file, bank, 4), -1) << bank;
        EXPECT_EQ(FindBank(file, bank, 2), -1) << bank;
    }
}

TEST(BankLayoutFindBank, UnknownBankGivesMinusOne) {
    // 2 and -1 are not among banks 0, 1, 8, 9, so both give -1 even though a bank-1 signature is
    // present.
    const Bytes file = BinBuilder(0x1000).bank1(0x10).build();
    EXPECT_EQ(FindBank(file, 2, 4), -1);
    EXPECT_EQ(FindBank(file, -1, 4), -1);
}

TEST(BankLayoutFindBank, Banks0And1And8TakeTheLastMatchBank9TheFirst) {
    // Each signature is placed twice, the early copy below 0x0600 and the late one from 0x5000 up,
    // so the expected values show which match is kept.
    const Bytes file = BinBuilder(0x10000)
                           .bank0(0x0100)
                           .bank0(0x5000)
                           .bank1(0x0200)
                           .bank1(0x6000)
                           .bank8Four(0x0300)
                           .bank8Four(0x7000)
                           .bank8Two(0x0400)
                           .bank8Two(0x8000)
                           .bank9(0x0500)
                           .bank9(0x9000)
                           .build();
    EXPECT_EQ(FindBank(file, 0, 4), 0x5000);
    EXPECT_EQ(FindBank(file, 1, 4), 0x6000);
    EXPECT_EQ(FindBank(file, 8, 4), 0x7000); // pattern at 0x7010, minus 16
    EXPECT_EQ(FindBank(file, 8, 2), 0x8000);
    // Bank 9 gives the same first match for count 4 and count 2.
    EXPECT_EQ(FindBank(file, 9, 4), 0x0500);
    EXPECT_EQ(FindBank(file, 9, 2), 0x0500);
}

TEST(BankLayoutFindBank, BankCountSelectsTheBank8Pattern) {
    // With count 4 only the four-bank pattern is found. Counts 2 and 1 both look for the two-bank
    // pattern, as the lines after show.
    const Bytes four = BinBuilder(0x1000).bank8Four(0x100).build();
    EXPECT_EQ(FindBank(four, 8, 4), 0x100);
    EXPECT_EQ(FindBank(four, 8, 2), -1);
    EXPECT_EQ(FindBank(four, 8, 1), -1);
    const Bytes two = BinBuilder(0x1000).bank8Two(0x100).build();
    EXPECT_EQ(FindBank(two, 8, 2), 0x100);
    EXPECT_EQ(FindBank(two, 8, 1), 0x100);
    EXPECT_EQ(FindBank(two, 8, 4), -1);
}

TEST(BankLayoutFindBank, BankCountDoesNotMatterForOtherBanks) {
    // Banks 0, 1 and 9 give the same start for counts 1, 2 and 4.
    const Bytes file = BinBuilder(0x1000).bank0(0x10).bank1(0x80).bank9(0x100).build();
    for (int count : {1, 2, 4}) {
        EXPECT_EQ(FindBank(file, 0, count), 0x10);
        EXPECT_EQ(FindBank(file, 1, count), 0x80);
        EXPECT_EQ(FindBank(file, 9, count), 0x100);
    }
}

TEST(BankLayoutFindBank, Bank8PatternAtTheVeryStartLeavesNoRoomForTheBank) {
    // A match at offset 16 puts the bank at 0; closer to the start there is no bank.
    EXPECT_EQ(FindBank(BinBuilder(0x100).bytes(16, kBank8FourSig).build(), 8, 4), 0);
    // A match at 15 would put the bank at -1, and the two-bank pattern at 0 would put it at -16;
    // both are reported as -1, never as a negative start.
    EXPECT_EQ(FindBank(BinBuilder(0x100).bytes(15, kBank8FourSig).build(), 8, 4), -1);
    EXPECT_EQ(FindBank(BinBuilder(0x100).bytes(0, kBank8TwoSig).build(), 8, 2), -1);
}

// The scan covers 0 <= i < L - patternLength: a pattern that ends at the file's last byte is
// not found, one that ends a byte earlier is.
struct ScanLimitCase {
    int bank;
    int bankCount;
    // Points at the shared signature constants, so the table stores no copies.
    const Bytes* pattern;
    long patternToStart; // bank start minus pattern offset
};

// If the signature has s bytes and the file 0x400, the pattern placed at last = 0x400 - s ends on
// the final byte and is not scanned. At last - 1 it is found.
TEST(BankLayoutFindBank, ScanStopsBeforeAPatternEndingAtTheLastByte) {
    const ScanLimitCase cases[] = {{0, 4, &kBank0Sig, 0},
                                   {1, 4, &kBank1Sig, 0},
                                   {8, 4, &kBank8FourSig, -16},
                                   {8, 2, &kBank8TwoSig, -16},
                                   {9, 4, &kBank9Sig, 0}};
    const std::size_t length = 0x400;
    for (const ScanLimitCase& c : cases) {
        // last is the highest offset at which the whole pattern still fits in the file.
        const std::size_t last = length - c.pattern->size();
        const Bytes atEnd = BinBuilder(length).bytes(last, *c.pattern).build();
        EXPECT_EQ(FindBank(atEnd, c.bank, c.bankCount), -1) << "bank " << c.bank;
        const Bytes before = BinBuilder(length).bytes(last - 1, *c.pattern).build();
        // Adding patternToStart turns the match offset into the bank start; for bank 8 that is 16
        // lower.
        EXPECT_EQ(FindBank(before, c.bank, c.bankCount),
                  static_cast<long>(last - 1) + c.patternToStart)
            << "bank " << c.bank;
    }
}

TEST(BankLayoutFindBank, FilesNoLongerThanThePatternAreSafe) {
    // Each length from 0 to 40 gets as much of the bank-0 signature at offset 0 as fits, padded
    // with 0xFF. The checks show that no lookup fails or reports a false start.
    for (std::size_t length = 0; length <= 40; ++length) {
        Bytes file(length, 0xFF);
        // Whatever part of the signature fits.
        for (std::size_t i = 0; i < length && i < kBank0Sig.size(); ++i)
            file[i] = kBank0Sig[i];
        for (int bank : {0, 1, 8, 9})
            for (int count : {2, 4}) {
                const long start = FindBank(file, bank, count);
                // Only bank 0 may be found, and only when the file is longer than the whole
                // signature. The scan needs at least one byte after the pattern.
                EXPECT_TRUE(start == -1 || (bank == 0 && length > kBank0Sig.size()))
                    << length << " " << bank;
            }
    }
    // The same bytes give -1 as a four-byte file and 0 with one byte more, matching the scan
    // limit.
    EXPECT_EQ(FindBank(Bytes{0x27, 0xFE, 0x0C, 0x20}, 1, 4), -1);
    EXPECT_EQ(FindBank(Bytes{0x27, 0xFE, 0x0C, 0x20, 0x00}, 1, 4), 0);
}

// ---------------------------------------------------------------------------------------
// CountBanks

struct CountCase {
    // Used only in failure messages.
    const char* name;
    // A factory rather than stored bytes, so each test builds a fresh file per case and the large
    // files are not kept in the table.
    std::function<Bytes()> build;
    // The bank count CountBanks must return, where 0 means no rule recognized the file.
    int expected;
};

std::vector<CountCase> countCases() {
    // Files shorter than four bytes, and 64 KB files, count as one bank. Unmarked files of other
    // lengths give 0, while marks, file lengths and equal blocks select 2, 4 or 10.
    return {
        {"empty", [] { return Bytes{}; }, 1},
        {"1 byte", [] { return Bytes{0x27}; }, 1},
        {"2 bytes",
         [] {
             // Holds only the first head word, so no second word can be read.
             return Bytes{0x27, 0xFE};
         },
         1},
        {"3 bytes",
         [] {
             // One byte short of both head words; still one bank.
             return Bytes{0x27, 0xFE, 0x0C};
         },
         1},
        {"0xE002 bytes", [] { return BinBuilder(0xE002).build(); }, 1},
        {"64 KB", [] { return BinBuilder(0x10000).build(); }, 1},
        {"64 KB with a two-bank head",
         [] { return BinBuilder(0x10000).word(0, 0xFE27).word(2, 0x200C).build(); }, 1},
        {"no marks", [] { return BinBuilder(0x14000).build(); }, 0},
        {"two-bank head",
         [] { return BinBuilder(0x14000).word(0, 0xFE27).word(2, 0x200C).build(); }, 2},
        {"two-bank head at 0xE000",
         [] { return BinBuilder(0x14000).word(0xE000, 0xFE27).word(0xE002, 0x200C).build(); }, 2},
        {"four-bank head",
         [] { return BinBuilder(0x14000).word(0, 0xFAFF).word(2, 0xFE27).build(); }, 4},
        {"four-bank head at 0xE000",
         [] { return BinBuilder(0x1C000).word(0xE000, 0xFAFF).word(0xE002, 0xFE27).build(); }, 4},
        {"four-bank head overrides two-bank head",
         [] {
             // The pair at 0 says two banks and the pair at 0xE000 says four. The expected 4 shows
             // the pair at 0xE000 is the one that decides.
             return BinBuilder(0x14000)
                 .word(0, 0xFE27)
                 .word(2, 0x200C)
                 .word(0xE000, 0xFAFF)
                 .word(0xE002, 0xFE27)
                 .build();
         },
         4},
        {"words at 0xE000 not read past 0x1C000",
         [] { return BinBuilder(0x1C001).word(0xE000, 0xFE27).word(0xE002, 0x200C).build(); }, 0},
        {"words at 0x1C000",
         [] { return BinBuilder(0x36000).word(0x1C000, 0xFAFF).word(0x1C002, 0xFE27).build(); }, 4},
        {"words at 0x1C000 not read below 0x36000",
         [] { return BinBuilder(0x35FFF).word(0x1C000, 0xFAFF).word(0x1C002, 0xFE27).build(); }, 0},
        {"words at 0x1C000 not read past 0x40000",
         [] { return BinBuilder(0x40001).word(0x1C000, 0xFAFF).word(0x1C002, 0xFE27).build(); }, 0},
        {"equal blocks at 0x1C000 and 0x2A000",
         [] {
             // A 256 KB file with a four-bank head at 0.
             Bytes file = BinBuilder(0x40000).word(0, 0xFAFF).word(2, 0xFE27).build();
             // This makes the 56 KB blocks at 0x1C000 and 0x2A000 equal. The case expects 2
             // despite the four-bank head, so equal blocks decide before the head words.
             std::copy_n(file.begin() + 0x1C000, 0xE000, file.begin() + 0x2A000);
             return file;
         },
         2},
        {"incomplete blocks are not compared",
         [] {
             // A second block at 0x2A000 would run to 0x38000, 0x2000 past the end. No comparison
             // is made and the result is 0.
             Bytes file(0x36000, 0xFF); // blocks would be equal if the missing bytes were 0xFF
             return file;
         },
         0},
        {"0xE0000 bytes", [] { return BinBuilder(0xE0000).build(); }, 10},
        {"0x160000 bytes with 0048 1400",
         [] { return BinBuilder(0x160000).word(0, 0x0048).word(2, 0x1400).build(); }, 10},
        {"0x160000 bytes without", [] { return BinBuilder(0x160000).build(); }, 0},
        {"0048 1400 needs 0x160000 bytes",
         [] { return BinBuilder(0x150000).word(0, 0x0048).word(2, 0x1400).build(); }, 0},
        {"second word 4521", [] { return BinBuilder(0x20000).word(2, 0x4521).build(); }, 1},
        {"second word 0622", [] { return BinBuilder(0x20000).word(2, 0x0622).build(); }, 1},
        {"second word 0622 overrides 10",
         [] { return BinBuilder(0xE0000).word(2, 0x0622).build(); }, 1},
        {"second word 4521 overrides equal blocks",
         [] {
             // 0x38000 bytes hold both 56 KB blocks in full, and the copy makes them equal. The
             // second word 0x4521 still yields one bank.
             Bytes file = BinBuilder(0x38000).word(2, 0x4521).build();
             std::copy_n(file.begin() + 0x1C000, 0xE000, file.begin() + 0x2A000);
             return file;
         },
         1},
    };
}

TEST(BankLayoutCountBanks, Cases) {
    // c.build() makes a fresh file for every call.
    for (const CountCase& c : countCases())
        EXPECT_EQ(CountBanks(c.build()), c.expected) << c.name;
}

TEST(BankLayoutCountBanks, PathReadsTheFile) {
    TempDir dir;
    // A path to no file gives 0, the same as an unmarked file.
    EXPECT_EQ(CountBanks(dir.path() / "missing.bin"), 0);
    for (const CountCase& c : countCases()) {
        // Every case writes to the same path, and the result must match the in-memory overload.
        const fs::path path = dir.path() / "case.bin";
        writeFile(path, c.build());
        EXPECT_EQ(CountBanks(path), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------------------
// is_wds

struct WdsCase {
    // Used only in failure messages.
    const char* name;
    std::size_t length;
    std::uint16_t w0;
    std::uint16_t w1;
    // What is_wds must answer for a file of that length with those two head words.
    bool expected;
};

TEST(BankLayoutIsWds, Cases) {
    // True only for lengths 0x16000, 0x1C000 and 0x36000 with these word pairs. The byte-swapped
    // words fail, which shows the words are read little-endian.
    const WdsCase cases[] = {
        {"0x16000 FE27 200C", 0x16000, 0xFE27, 0x200C, true},
        {"0x1C000 FE27 FE27", 0x1C000, 0xFE27, 0xFE27, true},
        {"0x36000 FAFF 200C", 0x36000, 0xFAFF, 0x200C, true},
        {"0x36000 FAFF FE27", 0x36000, 0xFAFF, 0xFE27, true},
        {"wrong length", 0x38000, 0xFAFF, 0xFE27, false},
        {"wrong length 64 KB", 0x10000, 0xFE27, 0x200C, false},
        {"wrong first word", 0x1C000, 0x27FE, 0x200C, false},
        {"wrong second word", 0x1C000, 0xFE27, 0x0C20, false},
    };
    TempDir dir;
    for (const WdsCase& c : cases) {
        const Bytes file = BinBuilder(c.length).word(0, c.w0).word(2, c.w1).build();
        // Both overloads are checked on identical bytes.
        EXPECT_EQ(is_wds(file), c.expected) << c.name;
        writeFile(dir.path() / "wds.bin", file);
        EXPECT_EQ(is_wds(dir.path() / "wds.bin"), c.expected) << c.name;
    }
}

TEST(BankLayoutIsWds, ShortAndMissingFiles) {
    // Fewer than four bytes cannot hold both head words, so every such file is rejected.
    EXPECT_FALSE(is_wds(Bytes{}));
    EXPECT_FALSE(is_wds(Bytes{0x27}));
    EXPECT_FALSE(is_wds(Bytes{0x27, 0xFE}));
    EXPECT_FALSE(is_wds(Bytes{0x27, 0xFE, 0x0C}));
    TempDir dir;
    EXPECT_FALSE(is_wds(dir.path() / "missing.bin"));
}

// ---------------------------------------------------------------------------------------
// reverse_bytes

TEST(BankLayoutReverseBytes, SwapsWordsOfTheGivenLength) {
    // Only the first 4 bytes are swapped pairwise; bytes 5 and 6 stay put.
    Bytes bytes = {1, 2, 3, 4, 5, 6};
    reverse_bytes(bytes, 4);
    EXPECT_EQ(bytes, (Bytes{2, 1, 4, 3, 5, 6}));
    Bytes odd = {1, 2, 3, 4, 5};
    // With length 5, two pairs swap and the fifth byte, which has no partner, keeps its place.
    reverse_bytes(odd, 5);
    EXPECT_EQ(odd, (Bytes{2, 1, 4, 3, 5}));
    Bytes clamped = {1, 2, 3};
    // A length past the end is clamped to the 3 bytes present, so one pair swaps.
    reverse_bytes(clamped, 100);
    EXPECT_EQ(clamped, (Bytes{2, 1, 3}));
}

// ---------------------------------------------------------------------------------------
// NormalizeBanks

void expectImageShape(const NormalizedImage& result, const Bytes& file, std::uint32_t imageLength) {
    // The image buffer is always the file size plus kImageSlack, whatever imageLength is. A failed
    // ASSERT here returns only from this helper.
    ASSERT_TRUE(result.rearranged);
    EXPECT_EQ(result.imageLength, imageLength);
    ASSERT_EQ(result.image.size(), file.size() + kImageSlack);
}

TEST(BankLayoutNormalize, FourBanksGoToSlots8_1_0_9) {
    // Signatures sit at offsets that are not block-aligned. Each slot takes the 0xE000 bytes that
    // begin at its bank's reported start, and bank 8's start is 0x20000 because its pattern is at
    // 0x20010.
    const Bytes file =
        BinBuilder(0x40000).bank9(0x01000).bank1(0x10000).bank8Four(0x20000).bank0(0x30000).build();
    const NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kFourBankLength);
    EXPECT_TRUE(regionIs(result.image, 0x00000, file, 0x20000, 0xE000)); // bank 8
    EXPECT_TRUE(regionIs(result.image, 0x0E000, file, 0x10000, 0xE000)); // bank 1
    EXPECT_TRUE(regionIs(result.image, 0x1C000, file, 0x30000, 0xE000)); // bank 0
    EXPECT_TRUE(regionIs(result.image, 0x2A000, file, 0x01000, 0xE000)); // bank 9
    // Everything past the four slots stays 0xFF.
    EXPECT_TRUE(regionFilled(result.image, kFourBankLength, result.image.size(), 0xFF));
}

TEST(BankLayoutNormalize, FourBanksReachingPastTheEndReadErasedMemory) {
    // Bank 9 at 0x37000 leaves only 0x1000 file bytes for its 0xE000-byte slot; the remaining
    // 0xD000 come out as 0xFF.
    const Bytes file =
        BinBuilder(0x38000).bank0(0x00000).bank1(0x0E000).bank8Four(0x1C000).bank9(0x37000).build();
    const NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kFourBankLength);
    EXPECT_TRUE(regionIs(result.image, 0x2A000, file, 0x37000, 0xE000));
    EXPECT_EQ(result.image[0x2A000 + 0xFFF], file[0x37FFF]);
    // 0x2B000 in the image corresponds to 0x38000 in the file, the first byte past its end.
    EXPECT_EQ(result.image[0x2A000 + 0x1000], 0xFF);
    EXPECT_TRUE(regionFilled(result.image, 0x2B000, 0x38000, 0xFF));
}

TEST(BankLayoutNormalize, FourBanksNeedTheLengthRange) {
    auto build = [](std::size_t length) {
        // Signatures at small offsets, so only the file length varies.
        return BinBuilder(length).bank0(0x100).bank1(0x200).bank8Four(0x300).bank9(0x400).build();
    };
    // 0x37FFF is one below the 0x38000 accepted in the test above, and 0x80001 one above the
    // largest accepted length, 0x80000.
    const Bytes shortFile = build(0x37FFF);
    EXPECT_FALSE(NormalizeBanks(shortFile).rearranged);
    const Bytes longFile = build(0x80001);
    EXPECT_FALSE(NormalizeBanks(longFile).rearranged);
    const Bytes largest = build(0x80000);
    EXPECT_EQ(NormalizeBanks(largest).imageLength, kFourBankLength);
}

TEST(BankLayoutNormalize, FourBanksNeedAllFourSignatures) {
    // Without bank 0 the two-bank rule would need the two-bank bank-8 pattern, and rule 3
    // needs bank 1 absent: nothing applies.
    const Bytes file = BinBuilder(0x40000).bank1(0x10000).bank8Four(0x20000).bank9(0x1000).build();
    const NormalizedImage result = NormalizeBanks(file);
    EXPECT_FALSE(result.rearranged);
    EXPECT_TRUE(result.image.empty());
    // When no rule applies, the image is empty and imageLength reports the file's own length.
    EXPECT_EQ(result.imageLength, 0x40000u);
}

TEST(BankLayoutNormalize, TwoBanksGoToSlots8_1) {
    // Bank 1 reaches 0x1000 bytes past the file's end.
    const Bytes file = BinBuilder(0x20000).bank8Two(0x01000).bank1(0x13000).build();
    const NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kTwoBankLength);
    EXPECT_TRUE(regionIs(result.image, 0x00000, file, 0x01000, 0xE000));
    EXPECT_TRUE(regionIs(result.image, 0x0E000, file, 0x13000, 0xE000));
    // Slot 1 begins at image 0xE000, so image 0x1AFFF is bank 1's byte 0xCFFF, file 0x13000 +
    // 0xCFFF = 0x1FFFF, the last byte of the file.
    EXPECT_EQ(result.image[0x1AFFF], file[0x1FFFF]);
    EXPECT_TRUE(regionFilled(result.image, 0x1B000, result.image.size(), 0xFF));
}

TEST(BankLayoutNormalize, TwoBanksNeedTheLengthRange) {
    // 0x1BFFF is one short of the two-slot length 0x1C000, while exactly 0x1C000 is accepted.
    const Bytes shortFile = BinBuilder(0x1BFFF).bank8Two(0x100).bank1(0xE100).build();
    EXPECT_FALSE(NormalizeBanks(shortFile).rearranged);
    const Bytes exact = BinBuilder(0x1C000).bank8Two(0x100).bank1(0xE100).build();
    EXPECT_EQ(NormalizeBanks(exact).imageLength, kTwoBankLength);
}

TEST(BankLayoutNormalize, RepeatedChipImage) {
    // Two identical 64 KB halves without signatures.
    const Bytes twoHalves = BinBuilder(0x20000).repeatFirstBlock(0x10000).build();
    NormalizedImage result = NormalizeBanks(twoHalves);
    expectImageShape(result, twoHalves, kSlotSize);
    // Only one slot, taken from block 0 at 0x2000.
    EXPECT_TRUE(regionIs(result.image, 0, twoHalves, 0x2000, 0xE000));

    // Blocks 0 and 2 equal, block 1 not: still more than one.
    const Bytes threeBlocks = BinBuilder(0x30000).repeatFirstBlock(0x20000).build();
    // Blocks 0 and 2 are equal and block 1 differs.
    result = NormalizeBanks(threeBlocks);
    expectImageShape(result, threeBlocks, kSlotSize);
    EXPECT_TRUE(regionIs(result.image, 0, threeBlocks, 0x2000, 0xE000));

    // A repeated first block in a file with a tail shorter than a block.
    const Bytes withTail = BinBuilder(0x28000).repeatFirstBlock(0x10000).build();
    // The 0x8000-byte tail past the second block does not stop the match.
    EXPECT_EQ(NormalizeBanks(withTail).imageLength, kSlotSize);

    // A block cut by the file's end is not counted.
    Bytes cut = BinBuilder(0x18000).build();
    // Only half of block 0 is copied into the final half block, so no two complete blocks are
    // equal and nothing is rearranged.
    std::copy_n(cut.begin(), 0x8000, cut.begin() + 0x10000);
    EXPECT_FALSE(NormalizeBanks(cut).rearranged);

    // Any of bank 0, bank 1 or the two-bank bank 8 rules it out.
    const Bytes withBank1 = BinBuilder(0x20000).bank1(0x100).repeatFirstBlock(0x10000).build();
    EXPECT_FALSE(NormalizeBanks(withBank1).rearranged);
    const Bytes withBank0 = BinBuilder(0x20000).bank0(0x100).repeatFirstBlock(0x10000).build();
    EXPECT_FALSE(NormalizeBanks(withBank0).rearranged);
    const Bytes withBank8 = BinBuilder(0x20000).bank8Two(0x100).repeatFirstBlock(0x10000).build();
    EXPECT_FALSE(NormalizeBanks(withBank8).rearranged);
    // The four-bank bank-8 pattern and bank 9 do not.
    const Bytes withBank9 =
        BinBuilder(0x20000).bank9(0x100).bank8Four(0x200).repeatFirstBlock(0x10000).build();
    // Bank 9 and the four-bank bank-8 pattern leave the repeated-block rule in force.
    EXPECT_EQ(NormalizeBanks(withBank9).imageLength, kSlotSize);

    // More than 0x80000 bytes is not a chip image.
    Bytes huge = BinBuilder(0x90000).build();
    // All nine 64 KB blocks become copies of block 0, yet 0x90000 is over the limit.
    for (std::size_t block = 0x10000; block + 0x10000 <= huge.size(); block += 0x10000)
        std::copy_n(huge.begin(), 0x10000, huge.begin() + static_cast<long>(block));
    EXPECT_FALSE(NormalizeBanks(huge).rearranged);
}

// A whole-chip dump of 256 KB: three equal 64 KB blocks and, once, the 64 KB layout of an
// EEC-IV calibration, whose bank starts at block offset 0x2000 with the reset entry FF FA.
Bytes chipDump(std::size_t calibrationBlock, bool erasedRepeats) {
    // Block 0 is either filler or all 0xFF, and it is copied into every block except
    // calibrationBlock. That block keeps its own filler plus FF FA and the word 0x4521 at its bank
    // start.
    BinBuilder dump(0x40000);
    if (erasedRepeats)
        dump.fill(0, 0x10000, 0xFF);
    for (std::size_t block = 1; block < 4; ++block)
        if (block != calibrationBlock)
            dump.repeatFirstBlock(block * 0x10000);
    const std::size_t bank = calibrationBlock * 0x10000 + 0x2000;
    // Block 2, for example, gets its bank start at 0x22000.
    return dump.bytes(bank, {0xFF, 0xFA}).word(bank + 2, 0x4521).build();
}

TEST(BankLayoutNormalize, RepeatedChipImageTakesTheBlockThatHoldsABank) {
    for (const bool erased : {true, false})
        for (const std::size_t block : {1u, 2u, 3u}) {
            const Bytes file = chipDump(block, erased);
            const NormalizedImage result = NormalizeBanks(file);
            expectImageShape(result, file, kSlotSize);
            // Slot 0 must come from the bank start of the block that holds the entry.
            EXPECT_TRUE(regionIs(result.image, 0, file, block * 0x10000 + 0x2000, kSlotSize))
                << "calibration in block " << block << (erased ? ", erased" : ", other bytes");
        }

    // When the repeated block itself holds a bank, or no block does, the first block stays
    // the one taken; of two blocks with a bank, the first.
    Bytes bothHold = chipDump(3, false);
    // The first copy puts block 3's FF FA at 0x2000 of block 0, and the second makes block 1 a
    // copy of block 0. The repeated block now holds the entry too, and block 0 is still the one
    // taken.
    std::copy_n(bothHold.begin() + 0x32000, 2, bothHold.begin() + 0x2000);
    std::copy_n(bothHold.begin(), 0x10000, bothHold.begin() + 0x10000);
    EXPECT_TRUE(regionIs(NormalizeBanks(bothHold).image, 0, bothHold, 0x2000, kSlotSize));
    Bytes noEntry = chipDump(2, true);
    // Clearing the FF at block 2's bank start leaves no block with the entry, so block 0 is taken.
    noEntry[0x22000] = 0x00;
    EXPECT_TRUE(regionIs(NormalizeBanks(noEntry).image, 0, noEntry, 0x2000, kSlotSize));
    Bytes twoHold = chipDump(1, true);
    // Block 3 gets FF FA as well, so blocks 1 and 3 both hold the entry; the first, block 1, is
    // taken from 0x12000.
    twoHold[0x32000] = 0xFF;
    twoHold[0x32001] = 0xFA;
    EXPECT_TRUE(regionIs(NormalizeBanks(twoHold).image, 0, twoHold, 0x12000, kSlotSize));
}

TEST(BankLayoutNormalize, RuleA_OneBankOf64k) {
    // A 64 KB file: the slot takes the last 0xE000 bytes, from 0x2000 up to 0x10000.
    const Bytes file = BinBuilder(0x10000).build();
    const NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kSlotSize);
    EXPECT_TRUE(regionIs(result.image, 0, file, 0x2000, 0xE000));
    EXPECT_TRUE(regionFilled(result.image, 0xE000, result.image.size(), 0xFF));
}

TEST(BankLayoutNormalize, RuleB_OneBankPaddedToItsSlot) {
    // Smaller than a slot, so the file is copied at 0 and the rest padded.
    const Bytes file = BinBuilder(0xA000).build(); // 40 KB
    const NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kSlotSize);
    EXPECT_TRUE(regionIs(result.image, 0, file, 0, 0xA000));
    EXPECT_TRUE(regionFilled(result.image, 0xA000, result.image.size(), 0xFF));

    const Bytes exact = BinBuilder(0xE000).build();
    EXPECT_TRUE(regionIs(NormalizeBanks(exact).image, 0, exact, 0, 0xE000));

    // A one-byte file is still rearranged into a full slot.
    const Bytes tiny = {0x12};
    const NormalizedImage tinyResult = NormalizeBanks(tiny);
    expectImageShape(tinyResult, tiny, kSlotSize);
    EXPECT_EQ(tinyResult.image[0], 0x12);
    EXPECT_TRUE(regionFilled(tinyResult.image, 1, tinyResult.image.size(), 0xFF));

    const Bytes empty;
    const NormalizedImage emptyResult = NormalizeBanks(empty);
    expectImageShape(emptyResult, empty, kSlotSize);
    EXPECT_TRUE(regionFilled(emptyResult.image, 0, emptyResult.image.size(), 0xFF));
}

TEST(BankLayoutNormalize, RuleB_LargerOneBankFileIsCopiedWhole) {
    // Marked as one bank by its second word; all of its bytes are copied, 56 KB count.
    const Bytes file = BinBuilder(0x14000).word(2, 0x4521).build();
    const NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kSlotSize);
    EXPECT_TRUE(regionIs(result.image, 0, file, 0, 0x14000));
    EXPECT_EQ(result.image[0x14000], 0xFF);
}

TEST(BankLayoutNormalize, RuleC_WdsTwoBanksOf0x16000) {
    // Slot 0 takes file 0x8000..0x16000 and slot 1 begins with file 0..0x8000. 0x16000..0x1C000 is
    // then filled with 0x7F rather than 0xFF, the only padding in these tests that is not 0xFF.
    const Bytes file = BinBuilder(0x16000).word(0, 0xFE27).word(2, 0x200C).build();
    const NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kTwoBankLength);
    EXPECT_TRUE(regionIs(result.image, 0x00000, file, 0x8000, 0xE000));
    EXPECT_TRUE(regionIs(result.image, 0x0E000, file, 0x0000, 0x8000));
    EXPECT_TRUE(regionFilled(result.image, 0x16000, 0x1C000, 0x7F));
    EXPECT_TRUE(regionFilled(result.image, 0x1C000, result.image.size(), 0xFF));
}

TEST(BankLayoutNormalize, RuleD_WdsTwoBanksExchangeHalves) {
    // Two banks by the words at 0xE000; WDS by its head.
    const Bytes file = BinBuilder(0x1C000)
                           .word(0, 0xFE27)
                           .word(2, 0xFE27)
                           .word(0xE000, 0xFE27)
                           .word(0xE002, 0x200C)
                           .build();
    ASSERT_EQ(CountBanks(file), 2);
    ASSERT_TRUE(is_wds(file));
    NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kTwoBankLength);
    // The two 0xE000 halves trade places.
    EXPECT_TRUE(regionIs(result.image, 0x00000, file, 0xE000, 0xE000));
    EXPECT_TRUE(regionIs(result.image, 0x0E000, file, 0x0000, 0xE000));
    EXPECT_TRUE(regionFilled(result.image, 0x1C000, result.image.size(), 0xFF));

    // 0x36000 bytes: still two banks (its 56 KB blocks at 0x1C000 are not complete twice);
    // the bytes after the two halves are copied as they are.
    const Bytes longer = BinBuilder(0x36000).word(0, 0xFE27).word(2, 0x200C).build();
    ASSERT_EQ(CountBanks(longer), 2);
    result = NormalizeBanks(longer);
    expectImageShape(result, longer, kTwoBankLength);
    EXPECT_TRUE(regionIs(result.image, 0x00000, longer, 0xE000, 0xE000));
    EXPECT_TRUE(regionIs(result.image, 0x0E000, longer, 0x0000, 0xE000));
    // File 0x1C000..0x36000 is copied unchanged at the same offset, and the image is padded from
    // 0x36000.
    EXPECT_TRUE(regionIs(result.image, 0x1C000, longer, 0x1C000, 0x1A000));
    EXPECT_EQ(result.image[0x36000], 0xFF);
}

TEST(BankLayoutNormalize, RuleE_TwoBanksInOrder) {
    // No head at 0, so this is not WDS; the words at 0xE000 give two banks and the file is copied
    // as it stands.
    const Bytes file = BinBuilder(0x1C000).word(0xE000, 0xFE27).word(0xE002, 0x200C).build();
    ASSERT_FALSE(is_wds(file));
    const NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kTwoBankLength);
    EXPECT_TRUE(regionIs(result.image, 0, file, 0, 0x1C000));
    EXPECT_TRUE(regionFilled(result.image, 0x1C000, result.image.size(), 0xFF));
}

TEST(BankLayoutNormalize, RuleF_WdsFourBanks) {
    // 0xE000 + 0xC000 + 0xE000 + 0xE000 = 0x36000. The file is cut into slot 2, a short slot 1,
    // slot 3 and slot 0, in that order, and slot 1's last 0x2000 bytes are 0xFF.
    const Bytes file = BinBuilder(0x36000).word(0, 0xFAFF).word(2, 0xFE27).build();
    NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kFourBankLength);
    EXPECT_TRUE(regionIs(result.image, 0x1C000, file, 0x00000, 0xE000)); // slot 2
    EXPECT_TRUE(regionIs(result.image, 0x0E000, file, 0x0E000, 0xC000));
    EXPECT_TRUE(regionFilled(result.image, 0x1A000, 0x1C000, 0xFF));
    EXPECT_TRUE(regionIs(result.image, 0x2A000, file, 0x1A000, 0xE000)); // slot 3
    EXPECT_TRUE(regionIs(result.image, 0x00000, file, 0x28000, 0xE000)); // slot 0

    // A short WDS file with the four-bank head: what it lacks is erased memory.
    const Bytes shortFile = BinBuilder(0x16000).word(0, 0xFAFF).word(2, 0xFE27).build();
    ASSERT_EQ(CountBanks(shortFile), 4);
    ASSERT_TRUE(is_wds(shortFile));
    result = NormalizeBanks(shortFile);
    expectImageShape(result, shortFile, kFourBankLength);
    EXPECT_TRUE(regionIs(result.image, 0x1C000, shortFile, 0x00000, 0xE000));
    EXPECT_TRUE(regionIs(result.image, 0x0E000, shortFile, 0x0E000, 0x8000));
    EXPECT_TRUE(regionFilled(result.image, 0x16000, 0x1C000, 0xFF));
    EXPECT_TRUE(regionFilled(result.image, 0x2A000, 0x38000, 0xFF));
    EXPECT_TRUE(regionFilled(result.image, 0x00000, 0x0E000, 0xFF));
}

TEST(BankLayoutNormalize, RuleG_Four64kBlocks) {
    // A 256 KB file that rules 1 to 3 leave alone, four banks by its head, not WDS.
    const Bytes file = BinBuilder(0x40000).word(0, 0xFAFF).word(2, 0xFE27).build();
    ASSERT_EQ(CountBanks(file), 4);
    ASSERT_FALSE(is_wds(file));
    const NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kFourBankLength);
    EXPECT_TRUE(regionIs(result.image, 0x00000, file, 0x20000, 0xE000));
    EXPECT_TRUE(regionIs(result.image, 0x0E000, file, 0x10000, 0xE000));
    EXPECT_TRUE(regionIs(result.image, 0x1C000, file, 0x30000, 0xE000));
    EXPECT_TRUE(regionIs(result.image, 0x2A000, file, 0x00000, 0xE000));
}

TEST(BankLayoutNormalize, RuleH_FourBanksInOrderWithATail) {
    // Longer than four slots, so the first 0x38000 bytes are copied in order. The file's bytes
    // past 0x38000 are not copied, and the image is 0xFF from there.
    const Bytes file = BinBuilder(0x39000).word(0, 0xFAFF).word(2, 0xFE27).build();
    const NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kFourBankLength);
    EXPECT_TRUE(regionIs(result.image, 0, file, 0, 0x38000));
    EXPECT_TRUE(regionFilled(result.image, 0x38000, result.image.size(), 0xFF));
}

// Four 64 KB blocks of banks 0, 1, 8, 9 whose vector tables match no signature: 8 KB erased
// at the start of every block, a bank entry at 0x2000 of blocks 0, 2 and 3, bank 1's head at
// 0x12000.
Bytes blockedFourBankFile() {
    // Runs after the loop, so bank 1's signature overwrites the entry bytes the loop put at
    // 0x12000.
    BinBuilder builder(0x40000);
    for (std::size_t block = 0; block < 0x40000; block += 0x10000)
        builder.fill(block, 0x2000, 0xFF).bytes(block + 0x2000, {0xFF, 0xFA, 0x27, 0xFE});
    return builder.bytes(0x12000, kBank1Sig).build();
}

TEST(BankLayoutNormalize, FourBlocksOfBanks0_1_8_9ByPosition) {
    const Bytes file = blockedFourBankFile();
    // With both signatures absent, the layout can only come from block positions.
    ASSERT_EQ(FindBank(file, 0, 4), -1);
    ASSERT_EQ(FindBank(file, 8, 4), -1);
    const NormalizedImage result = NormalizeBanks(file);
    expectImageShape(result, file, kFourBankLength);
    EXPECT_EQ(result.rule, "64 KB blocks of banks 0, 1, 8, 9");
    expectBanksOf64kBlocksInSlots(result.image, file);
    // The bank-1 head at 0x12000 is where a fix of the image goes back to.
    EXPECT_EQ(fileOffsetOf(result, file.size(), 0xE004), 0x12004u);
}

TEST(BankLayoutNormalize, FourBlocksByPositionNeedEveryMark) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // Each case breaks one mark or the exact 256 KB length.
    const Case cases[] = {
        {"a byte in block 2's erased head", [](Bytes& f) { f[0x21000] = 0x00; }},
        {"a byte in block 0's erased head", [](Bytes& f) { f[0x0000] = 0x7F; }},
        {"no bank-1 head at 0x12000", [](Bytes& f) { f[0x12002] = 0x0D; }},
        {"no bank entry in block 2", [](Bytes& f) { f[0x22001] = 0xFB; }},
        {"no bank entry in block 3", [](Bytes& f) { f[0x32000] = 0xFE; }},
        {"one byte longer", [](Bytes& f) { f.push_back(0xFF); }},
        {"one block shorter", [](Bytes& f) { f.resize(0x30000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = blockedFourBankFile();
        c.damage(file);
        const NormalizedImage result = NormalizeBanks(file);
        // This asserts only that the position rule was not chosen; another rule may still
        // rearrange the damaged file.
        EXPECT_FALSE(result.rearranged && result.rule == "64 KB blocks of banks 0, 1, 8, 9");
    }
}

// Saved by the editor, such a bin holds its banks in slot order; it opens in the same layout.
TEST(BankLayoutNormalize, FourBanksByPositionSavedInSlotOrderOpenAlike) {
    const NormalizedImage first = NormalizeBanks(blockedFourBankFile());
    // Keeps only the imageLength bytes of the image, not the slack.
    const Bytes saved(first.image.begin(), first.image.begin() + first.imageLength);
    const NormalizedImage again = NormalizeBanks(saved);
    expectImageShape(again, saved, kFourBankLength);
    EXPECT_EQ(again.rule, "four banks in slot order by position");
    EXPECT_TRUE(regionIs(again.image, 0, saved, 0, kFourBankLength));

    Bytes noBank1 = saved;
    // 0xE000 is the first byte of slot 1, where bank 1's signature now sits.
    noBank1[0xE000] = 0xFF;
    EXPECT_FALSE(NormalizeBanks(noBank1).rearranged);
    Bytes noBank9 = saved;
    // Byte 0x2A001 is the second byte of slot 3, bank 9's entry.
    noBank9[0x2A001] = 0x00;
    EXPECT_FALSE(NormalizeBanks(noBank9).rearranged);
}

// A file that a signature rule places keeps that rule, though its blocks also fit by position.
TEST(BankLayoutNormalize, SignaturesWinOverPosition) {
    Bytes file = blockedFourBankFile();
    // Bank 0's signature goes at block 0's bank start; bank 1's is already at 0x12000.
    std::copy(kBank0Sig.begin(), kBank0Sig.end(), file.begin() + 0x2000);
    // The pattern at 0x22010 puts bank 8's start at 0x22000.
    std::copy(kBank8FourSig.begin(), kBank8FourSig.end(), file.begin() + 0x22010);
    std::copy(kBank9Sig.begin(), kBank9Sig.end(), file.begin() + 0x32000);
    const NormalizedImage result = NormalizeBanks(file);
    EXPECT_EQ(result.rule, "four banks by signature");
}

TEST(BankLayoutNormalize, FilesNoRuleTouches) {
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes equalBlocks = BinBuilder(0x38000).build();
    // Equal 56 KB blocks at 0x1C000 and 0x2A000 give two banks, but the file is neither WDS nor
    // 0x1C000 bytes long, so no rule applies.
    std::copy_n(equalBlocks.begin() + 0x1C000, 0xE000, equalBlocks.begin() + 0x2A000);
    const Case cases[] = {
        {"unknown 128 KB", BinBuilder(0x20000).build()},
        {"four banks by head, exactly 0x38000",
         BinBuilder(0x38000).word(0, 0xFAFF).word(2, 0xFE27).build()},
        {"two banks by equal blocks, not WDS", equalBlocks},
        {"two banks not WDS, not 0x1C000",
         BinBuilder(0x14000).word(0, 0xFE27).word(2, 0x200C).build()},
        {"layout 10", BinBuilder(0xE0000).build()},
    };
    for (const Case& c : cases) {
        const NormalizedImage result = NormalizeBanks(c.file);
        EXPECT_FALSE(result.rearranged) << c.name;
        EXPECT_TRUE(result.image.empty()) << c.name;
        // When nothing is rearranged, imageLength equals the file's own size.
        EXPECT_EQ(result.imageLength, c.file.size()) << c.name;
    }
}

TEST(BankLayoutNormalize, EveryShortFileIsSafe) {
    // Short files whose head words say two or four banks: nothing reads past their end.
    for (std::size_t length = 0; length <= 0x40; ++length)
        for (std::uint16_t w0 : {0xFE27, 0xFAFF}) {
            // Lengths 0..0x40 with a two-bank or four-bank head: 0xFE27 followed by 0xFE27, or
            // 0xFAFF followed by 0xFE27.
            Bytes file(length, 0xFF);
            const Bytes head = {static_cast<std::uint8_t>(w0 & 0xFF),
                                static_cast<std::uint8_t>(w0 >> 8), 0x27, 0xFE};
            // length / 2 * 2 rounds down to whole words and is capped at 4, so length 3 copies 2
            // bytes and length 5 copies 4.
            std::copy_n(head.begin(), std::min<std::size_t>(length / 2 * 2, 4), file.begin());
            const NormalizedImage result = NormalizeBanks(file);
            // Every such file takes the one-bank path, and regionIs reads the bytes past its end
            // as 0xFF.
            ASSERT_TRUE(result.rearranged) << length;
            EXPECT_EQ(result.imageLength, kSlotSize) << length;
            EXPECT_TRUE(regionIs(result.image, 0, file, 0, kSlotSize)) << length;
        }
}

// ---------------------------------------------------------------------------------------
// Real images

Bytes readRealImage(const char* name) {
    // CALVANE_REALDATA_DIR is a compile definition giving the directory of real images.
    const fs::path path = fs::path(CALVANE_REALDATA_DIR) / name;
    if (!fileExists(path))
        return {};
    Result<Bytes> bytes = readFileBytes(path);
    // A read failure also gives an empty file.
    return bytes ? *bytes : Bytes{};
}

TEST(BankLayoutRealImage, A9LIsOneBank) {
    const Bytes file = readRealImage("A9L.BIN");
    if (file.empty())
        GTEST_SKIP() << "A9L.BIN not available";
    EXPECT_EQ(CountBanks(file), 1);
    // The path overload must agree with the in-memory one.
    EXPECT_EQ(CountBanks(fs::path(CALVANE_REALDATA_DIR) / "A9L.BIN"), 1);
    EXPECT_FALSE(is_wds(file));
    const NormalizedImage result = NormalizeBanks(file);
    ASSERT_TRUE(result.rearranged);
    // Rearranged into a single 0xE000-byte slot, with the file's first 0xE000 bytes copied at 0.
    EXPECT_EQ(result.imageLength, 0xE000u);
    EXPECT_TRUE(regionIs(result.image, 0, file, 0, 0xE000));
}

TEST(BankLayoutRealImage, CBR2FourBanks) {
    const Bytes file = readRealImage("CBR2.bin");
    if (file.empty())
        GTEST_SKIP() << "CBR2.bin not available";
    // 262144 bytes is 0x40000, four 64 KB blocks.
    ASSERT_EQ(file.size(), 262144u);
    EXPECT_EQ(FindBank(file, 0, 4), 0x02000);
    EXPECT_EQ(FindBank(file, 1, 4), 0x12000);
    EXPECT_EQ(FindBank(file, 8, 4), 0x22000);
    EXPECT_EQ(FindBank(file, 9, 4), 0x32000);
    // No two-bank bank-8 pattern occurs anywhere in the file.
    EXPECT_EQ(FindBank(file, 8, 2), -1);

    const NormalizedImage result = NormalizeBanks(file);
    ASSERT_TRUE(result.rearranged);
    ASSERT_EQ(result.imageLength, kFourBankLength);
    expectBanksOf64kBlocksInSlots(result.image, file);

    // Bank 8 at CPU 0x2060: levels and calibrations, then eight pointers into bank 1.
    expectCalibrationPointers(result.image,
                              {0x2060, 0x2444, 0x26E6, 0x3896, 0x44AA, 0x536C, 0x593A, 0x75C8});
}

// Every stock bin and bundled example keeps the layout it had before the position rule
// existed: the rule that placed it and a fingerprint (FNV-1a) of its image.
std::uint64_t fnv1a(const std::uint8_t* bytes, std::size_t count) {
    // The standard 64-bit FNV-1a offset basis; the multiplier on the next line is the matching
    // prime.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

TEST(BankLayoutRealImage, KnownBinsKeepTheirLayouts) {
    struct Case {
        fs::path file;
        const char* rule;
        std::uint32_t imageLength;
        std::uint64_t fingerprint;
    };
    const fs::path real = CALVANE_REALDATA_DIR;
    // Example bins live under the source tree, real images in the separate data directory.
    const fs::path examples = fs::path(CALVANE_SOURCE_DIR) / "examples" / "bins";
    // eec4_a9l.bin and eec4_a9l_64k.bin share a fingerprint, so padding a short file and cutting a
    // 64 KB one yield the same 56 KB image.
    const Case cases[] = {
        {real / "A9L.BIN", "one bank padded to 56 KB", 0xE000, 0x14ab692ba563b11eull},
        {real / "A1C.bin", "one bank padded to 56 KB", 0xE000, 0x0ac90a37ed38cb2bull},
        {real / "CBR2.bin", "four banks by signature", 0x38000, 0x925c4e0999685be2ull},
        {examples / "eec4_a9l.bin", "one bank padded to 56 KB", 0xE000, 0x1c9a647a8ba0ac29ull},
        {examples / "eec4_a9l_64k.bin", "one 64 KB bank", 0xE000, 0x1c9a647a8ba0ac29ull},
        {examples / "eec5_two_bank.bin", "two banks by signature", 0x1C000, 0x15bb92bd3b6f163eull},
        {examples / "eec5_four_bank.bin", "four banks by signature", 0x38000,
         0xf606c6c07a6f9aa6ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        if (!fileExists(c.file))
            continue; // the shared real images may be absent; the examples never are
        const Result<Bytes> file = readFileBytes(c.file);
        ASSERT_TRUE(file);
        const NormalizedImage result = NormalizeBanks(*file);
        ASSERT_TRUE(result.rearranged);
        EXPECT_EQ(result.rule, c.rule);
        ASSERT_EQ(result.imageLength, c.imageLength);
        // The fingerprint covers only imageLength bytes, not the slack after them.
        EXPECT_EQ(fnv1a(result.image.data(), result.imageLength), c.fingerprint);
    }
}

// The NGIC9 family: bank 0 carries bank 9's vector table and bank 8 another one, so the
// signatures miss banks 0 and 8; the blocks are placed by position, as CBR2's are by signature.
TEST(BankLayoutRealImage, NGIC9FourBlocksByPosition) {
    const Bytes file = readRealImage("12AF_NGIC9A5.256k.bin");
    if (file.empty())
        GTEST_SKIP() << "12AF_NGIC9A5.256k.bin not available";
    EXPECT_EQ(FindBank(file, 0, 4), -1);
    // Both signatures are absent, so only the position rule can place the file.
    EXPECT_EQ(FindBank(file, 8, 4), -1);
    const NormalizedImage result = NormalizeBanks(file);
    ASSERT_TRUE(result.rearranged);
    EXPECT_EQ(result.rule, "64 KB blocks of banks 0, 1, 8, 9");
    ASSERT_EQ(result.imageLength, kFourBankLength);
    expectBanksOf64kBlocksInSlots(result.image, file);
    expectCalibrationPointers(result.image,
                              {0x2060, 0x26DC, 0x3518, 0x497E, 0x5178, 0x58CA, 0x5D2C, 0x7ED6});
}

} // namespace
} // namespace calvane
