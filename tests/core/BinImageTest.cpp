/*
 * Tests BinImage loading and saving. fromFileBytes turns a file's bytes into a working array and
 * an as-opened copy. It rearranges recognised bank layouts, pads short files with erased 0xFF
 * bytes, appends kImageSlack bytes of 0xFF, and with the swapping byte order exchanges each byte
 * pair in both arrays. Later tests cover the information label, the save targets, and
 * saveBinImage. saveBinImage writes the bin, then burner images into a tunes folder, then a link
 * row in a DefLinkList, and only on success moves the image's path to the target. saveSummary
 * renders the resulting SaveReport as text.
 */
#include "image/BinImage.h"

#include "defs/LinkList.h"
#include "image/BankLayout.h"
#include "image/SaveSummary.h"
#include "image/Strategy.h"
#include "support/SyntheticBin.h"
#include "support/TempDir.h"
#include "util/Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace calvane {
namespace {

namespace fs = std::filesystem;

using test::filler;
using test::makeFile;
using test::putWord;

// A four-bank file: banks 0, 1, 8 and 9 at the starts of their 64 KB blocks, each bank's
// signature at its start (bank 8's 16 bytes in).
Bytes fourBankFile() {
    // Only the listed signature bytes are placed; everything else keeps makeFile's content. Bank
    // 8's bytes start 16 bytes into the third 64 KB block, and bank 9 repeats bank 0 with its own
    // 16-byte tail.
    Bytes file = makeFile(0x40000);
    const Bytes bank0 = {0xFF, 0xFA, 0x27, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x60, 0x20, 0x63, 0x20, 0x66, 0x20,
                         0x69, 0x20, 0x6C, 0x20, 0x6F, 0x20, 0x72, 0x20, 0x75, 0x20};
    const Bytes bank1 = {0x27, 0xFE, 0x0C, 0x20};
    const Bytes bank8 = {0x72, 0x20, 0x77, 0x20, 0x7C, 0x20, 0x81, 0x20,
                         0x86, 0x20, 0x8B, 0x20, 0x90, 0x20, 0x95, 0x20};
    Bytes bank9 = bank0;
    const Bytes bank9Tail = {0x60, 0x20, 0x65, 0x20, 0x6A, 0x20, 0x6F, 0x20,
                             0x74, 0x20, 0x79, 0x20, 0x7E, 0x20, 0x83, 0x20};
    std::copy(bank9Tail.begin(), bank9Tail.end(), bank9.begin() + 16);
    std::copy(bank0.begin(), bank0.end(), file.begin() + 0x00000);
    std::copy(bank1.begin(), bank1.end(), file.begin() + 0x10000);
    std::copy(bank8.begin(), bank8.end(), file.begin() + 0x20010);
    std::copy(bank9.begin(), bank9.end(), file.begin() + 0x30000);
    return file;
}

using test::TempDir;

// Checks the half-open span [from, to). An empty span is true.
bool allBytesAre(const Bytes& bytes, std::size_t from, std::size_t to, std::uint8_t value) {
    for (std::size_t i = from; i < to; ++i)
        if (bytes[i] != value)
            return false;
    return true;
}

// Caller must keep from + count within bytes.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<long>(from),
                 bytes.begin() + static_cast<long>(from + count));
}

// ---------------------------------------------------------------------------------------
// Loading

TEST(BinImageLoad, UnrearrangedFileKeepsItsLayout) {
    const Bytes file = makeFile(0x20000); // no rule rearranges it
    const BinImage image = BinImage::fromFileBytes(file, "/x/y/UNKNOWN.BIN", kByteOrderFord);
    EXPECT_FALSE(image.rearranged());
    EXPECT_EQ(image.fileLength(), 0x20000u);
    EXPECT_EQ(image.imageLength(), 0x20000u);
    // Both arrays hold the file plus kImageSlack bytes of slack behind it.
    ASSERT_EQ(image.working().size(), 0x20000u + kImageSlack);
    ASSERT_EQ(image.asOpened().size(), 0x20000u + kImageSlack);
    EXPECT_EQ(slice(image.working(), 0, 0x20000), file);
    EXPECT_EQ(slice(image.asOpened(), 0, 0x20000), file);
    EXPECT_TRUE(allBytesAre(image.working(), 0x20000, image.working().size(), 0xFF));
    EXPECT_TRUE(allBytesAre(image.asOpened(), 0x20000, image.asOpened().size(), 0xFF));
    EXPECT_EQ(image.binPath(), fs::path("/x/y/UNKNOWN.BIN"));
    // An image made from bytes carries "0" as its definition path, the same value a link row uses
    // for no definition.
    EXPECT_EQ(image.defPath(), "0");
    // imageBytes spans imageLength only and leaves out the slack.
    EXPECT_EQ(image.imageBytes().size(), 0x20000u);
}

TEST(BinImageLoad, SingleBank64kBecomesItsCpuRange) {
    const Bytes file = makeFile(0x10000);
    const BinImage image = BinImage::fromFileBytes(file, "a.bin", kByteOrderFord);
    EXPECT_TRUE(image.rearranged());
    EXPECT_EQ(image.fileLength(), 0x10000u);
    EXPECT_EQ(image.imageLength(), 0xE000u);
    ASSERT_EQ(image.working().size(), 0x10000u + kImageSlack);
    // A single 64 KB bank becomes its last 56 KB: file 0x2000-0xFFFF maps to image 0-0xDFFF.
    EXPECT_EQ(slice(image.working(), 0, 0xE000), slice(file, 0x2000, 0xE000));
    EXPECT_TRUE(allBytesAre(image.working(), 0xE000, image.working().size(), 0xFF));
    // The as-opened copy holds the image; behind it, the file's own bytes as read.
    EXPECT_EQ(slice(image.asOpened(), 0, 0xE000), slice(file, 0x2000, 0xE000));
    // Behind the image the as-opened copy keeps the rest of the file as read, here file
    // 0xE000-0xFFFF.
    EXPECT_EQ(slice(image.asOpened(), 0xE000, 0x2000), slice(file, 0xE000, 0x2000));
    EXPECT_TRUE(allBytesAre(image.asOpened(), 0x10000, image.asOpened().size(), 0xFF));
}

TEST(BinImageLoad, TwoIdenticalHalvesGiveTheSameImage) {
    Bytes file = makeFile(0x20000);
    std::copy_n(file.begin(), 0x10000, file.begin() + 0x10000);
    const BinImage image = BinImage::fromFileBytes(file, "a.bin", kByteOrderFord);
    // A 128 KB file with two equal halves must load as one 64 KB bank would.
    const BinImage single =
        BinImage::fromFileBytes(slice(file, 0, 0x10000), "b.bin", kByteOrderFord);
    EXPECT_EQ(image.imageLength(), 0xE000u);
    EXPECT_EQ(slice(image.working(), 0, 0xE000), slice(single.working(), 0, 0xE000));
}

TEST(BinImageLoad, Short40kFileIsPaddedWithErasedBytes) {
    const Bytes file = makeFile(40 * 1024);
    const BinImage image = BinImage::fromFileBytes(file, "a.bin", kByteOrderFord);
    EXPECT_EQ(image.imageLength(), 0xE000u);
    // A 40 KB file keeps its bytes at the start and is padded with 0xFF up to 0xE000.
    EXPECT_EQ(slice(image.working(), 0, file.size()), file);
    EXPECT_TRUE(allBytesAre(image.working(), file.size(), 0xE000, 0xFF));
    EXPECT_EQ(slice(image.asOpened(), 0, 0xE000), slice(image.working(), 0, 0xE000));
}

TEST(BinImageLoad, Four64kBlocksByTheLayoutCode) {
    Bytes file = makeFile(0x40000);
    putWord(file, 0, 0xFAFF);
    putWord(file, 2, 0xFE27);
    const BinImage image = BinImage::fromFileBytes(file, "a.bin", kByteOrderFord);
    // Four 56 KB banks: 4 × 0xE000 = 0x38000.
    EXPECT_EQ(image.imageLength(), 0x38000u);
    // With only the head words set, the blocks land in file order 2, 1, 3, 0, each giving its
    // first 0xE000 bytes.
    EXPECT_EQ(slice(image.working(), 0x00000, 0xE000), slice(file, 0x20000, 0xE000));
    EXPECT_EQ(slice(image.working(), 0x0E000, 0xE000), slice(file, 0x10000, 0xE000));
    EXPECT_EQ(slice(image.working(), 0x1C000, 0xE000), slice(file, 0x30000, 0xE000));
    EXPECT_EQ(slice(image.working(), 0x2A000, 0xE000), slice(file, 0x00000, 0xE000));
    EXPECT_EQ(slice(image.asOpened(), 0, 0x38000), slice(image.working(), 0, 0x38000));
}

TEST(BinImageLoad, GmByteOrderSwapsEveryWordInBothArrays) {
    Bytes file = makeFile(0xE000);
    file[0x100] = 0x34;
    file[0x101] = 0x12;
    file[0xDFFE] = 0xAB;
    file[0xDFFF] = 0xCD;
    const BinImage ford = BinImage::fromFileBytes(file, "a.bin", kByteOrderFord);
    // The default order keeps file bytes: 0x34 then 0x12 reads 0x1234 low byte first.
    EXPECT_EQ(ford.working()[0x100] | (ford.working()[0x101] << 8), 0x1234);

    const BinImage gm = BinImage::fromFileBytes(file, "a.bin", kByteOrderGm);
    // Decoded low byte first, the word reads 0x3412.
    EXPECT_EQ(gm.working()[0x100] | (gm.working()[0x101] << 8), 0x3412);
    EXPECT_EQ(gm.asOpened()[0x100] | (gm.asOpened()[0x101] << 8), 0x3412);
    // The final pair at 0xDFFE swaps as well, so the swap runs to the image's end.
    EXPECT_EQ(gm.working()[0xDFFE], 0xCD);
    EXPECT_EQ(gm.working()[0xDFFF], 0xAB);
    Bytes swapped = file;
    // The free reverse_bytes swaps each pair over the given length, giving the expected image.
    reverse_bytes(swapped, swapped.size());
    EXPECT_EQ(slice(gm.working(), 0, 0xE000), swapped);
    EXPECT_EQ(slice(gm.asOpened(), 0, 0xE000), swapped);
    // Only the image is swapped; the slack stays erased.
    EXPECT_TRUE(allBytesAre(gm.working(), 0xE000, gm.working().size(), 0xFF));
}

TEST(BinImageLoad, GmByteOrderLeavesAnOddLastByte) {
    const Bytes file = makeFile(0x20001); // not rearranged, odd length
    const BinImage gm = BinImage::fromFileBytes(file, "a.bin", kByteOrderGm);
    EXPECT_EQ(gm.imageLength(), 0x20001u);
    // Pairs are swapped up to 0x1FFFF. The unpaired last byte at 0x20000 keeps its value.
    EXPECT_EQ(gm.working()[0x20000], file[0x20000]);
    EXPECT_EQ(gm.working()[0x1FFFF], file[0x1FFFE]);
    // 0x20001 is the first slack byte and stays erased.
    EXPECT_EQ(gm.working()[0x20001], 0xFF);
}

TEST(BinImageLoad, ReverseBytesTwiceRestores) {
    const Bytes file = makeFile(0xE000);
    BinImage image = BinImage::fromFileBytes(file, "a.bin", kByteOrderFord);
    // The member reverse_bytes swaps both arrays, and a second call undoes the first.
    image.reverse_bytes();
    EXPECT_EQ(image.working()[0], file[1]);
    EXPECT_EQ(image.asOpened()[0], file[1]);
    image.reverse_bytes();
    EXPECT_EQ(slice(image.working(), 0, 0xE000), file);
    EXPECT_EQ(slice(image.asOpened(), 0, 0xE000), file);
}

TEST(BinImageLoad, SaysWhetherItsBanksWereRecognised) {
    Bytes fourByHead = makeFile(0x38000); // four banks by its head words, no signature
    putWord(fourByHead, 0, 0xFAFF);
    putWord(fourByHead, 2, 0xFE27);
    struct Case {
        const char* what;
        Bytes file;
        bool recognised;
    };
    const std::vector<Case> cases = {
        {"four banks by head only", fourByHead, false},
        {"unknown 128 KB", makeFile(0x20000), false},
        {"one bank of 56 KB", makeFile(0xE000), true},
        {"four banks", fourBankFile(), true},
    };
    for (const Case& c : cases) {
        const BinImage image = BinImage::fromFileBytes(c.file, "x.bin", 1);
        // A 224 KB file recognised only by its head words counts as unrecognised, like an unknown
        // 128 KB file.
        EXPECT_EQ(image.banksRecognised(), c.recognised) << c.what;
        if (!c.recognised) {
            // An unrecognised file is shown at its own length.
            EXPECT_EQ(image.imageLength(), c.file.size()) << c.what << ": shown as read";
        }
    }
}

TEST(BinImageLoad, EmptyFile) {
    const BinImage image = BinImage::fromFileBytes(Bytes{}, "empty.bin", kByteOrderGm);
    EXPECT_EQ(image.fileLength(), 0u);
    // An empty file still reports a 0xE000 image, while its arrays hold only the erased slack.
    EXPECT_EQ(image.imageLength(), 0xE000u);
    ASSERT_EQ(image.working().size(), kImageSlack);
    EXPECT_TRUE(allBytesAre(image.working(), 0, kImageSlack, 0xFF));
    EXPECT_TRUE(allBytesAre(image.asOpened(), 0, kImageSlack, 0xFF));
}

// The image up to the last byte the file supplied: the padding of a short file is left out,
// a layout the file fills is whole.
TEST(BinImageLoad, FilledBytesEndWhereTheFilesBytesEnd) {
    const Bytes chip = makeFile(0x10000);
    Bytes repeated = chip;
    repeated.insert(repeated.end(), chip.begin(), chip.end());
    const struct {
        const char* what;
        Bytes file;
        std::size_t filled;
    } cases[] = {
        {"0 bytes", Bytes{}, 0},
        {"256 bytes", makeFile(256), 256},
        {"40 KB", makeFile(40 * 1024), 40 * 1024},
        {"56 KB", makeFile(0xE000), 0xE000},
        {"one 64 KB bank", makeFile(0x10000), 0xE000},
        {"a chip repeated", repeated, 0xE000},
        {"four banks", fourBankFile(), 0x38000},
        {"no layout", makeFile(0x20000), 0x20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BinImage image = BinImage::fromFileBytes(c.file, "a.bin", kByteOrderFord);
        // filledBytes stops where the file's bytes stop: a one-bank 64 KB file fills 0xE000, a 40
        // KB file only its 40 KB.
        EXPECT_EQ(image.filledBytes().size(), c.filled);
        // filledBytes is a prefix of imageBytes, not a copy.
        EXPECT_EQ(image.filledBytes().data(), image.imageBytes().data());
    }
}

TEST(BinImageLoad, FromPath) {
    TempDir dir;
    const fs::path path = dir.path() / "MYCAR.BIN";
    const Bytes file = fourBankFile();
    ASSERT_TRUE(writeFileAtomic(path, file).ok());
    const Result<BinImage> image = BinImage::load(path, kByteOrderFord);
    ASSERT_TRUE(image.ok()) << image.message();
    EXPECT_EQ(image->binPath(), path);
    EXPECT_EQ(image->fileLength(), 0x40000u);
    EXPECT_EQ(image->imageLength(), 0x38000u);
    // With its signatures present, fourBankFile places blocks in file order 2, 1, 0, 3. That
    // differs from the head-word-only file above.
    EXPECT_EQ(slice(image->working(), 0x00000, 0xE000), slice(file, 0x20000, 0xE000));
    EXPECT_EQ(slice(image->working(), 0x0E000, 0xE000), slice(file, 0x10000, 0xE000));
    EXPECT_EQ(slice(image->working(), 0x1C000, 0xE000), slice(file, 0x00000, 0xE000));
    EXPECT_EQ(slice(image->working(), 0x2A000, 0xE000), slice(file, 0x30000, 0xE000));

    const Result<BinImage> missing = BinImage::load(dir.path() / "missing.bin", kByteOrderFord);
    EXPECT_FALSE(missing.ok());
    // A load failure names the file it could not read.
    EXPECT_NE(missing.message().find("missing.bin"), std::string::npos);
}

TEST(BinImageRealImage, CBR2) {
    const fs::path path = fs::path(CALVANE_REALDATA_DIR) / "CBR2.bin";
    if (!fileExists(path))
        GTEST_SKIP() << "CBR2.bin not available";
    const Result<BinImage> image = BinImage::load(path, kByteOrderFord);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->imageLength(), 0x38000u);
    EXPECT_EQ(image->working()[0x60], 0x08);
    EXPECT_EQ(image->working()[0x61], 0x01);
    EXPECT_EQ(image->working()[0x62] | (image->working()[0x63] << 8), 0x2060);
    EXPECT_EQ(image->asOpened()[0x70] | (image->asOpened()[0x71] << 8), 0x75C8);
}

// ---------------------------------------------------------------------------------------
// Information label

TEST(BinImageLabel, Format) {
    // The label upper-cases the bin and definition file names, brackets the definition name, and
    // then shows the length in decimal and in hexadecimal. 229376 is 0x38000. The fourth argument
    // is the text after the bracket.
    EXPECT_EQ(
        informationLabel("/home/u/bins/MyCar.bin", "/home/u/definitions/abcd.def", 229376, "]  "),
        "MYCAR.BIN [ABCD.DEF]  229376 / 38000 bytes");
    EXPECT_EQ(informationLabel("MYCAR.BIN", "ABCD.DEF", 229376, "] "),
              "MYCAR.BIN [ABCD.DEF] 229376 / 38000 bytes");
    EXPECT_EQ(informationLabel("x.bin", "0", 0xE000, "] "), "X.BIN [0] 57344 / E000 bytes");
    // At least four hexadecimal digits.
    EXPECT_EQ(informationLabel("x.bin", "0", 16, "] "), "X.BIN [0] 16 / 0010 bytes");
    // Definition paths written with either separator.
    EXPECT_EQ(informationLabel("x.bin", "C:\\Calvane\\definitions\\a9l.def", 1, "] "),
              "X.BIN [A9L.DEF] 1 / 0001 bytes");
}

// ---------------------------------------------------------------------------------------
// Saving

TEST(BinImageSave, Targets) {
    // saveBinTarget keeps only the file name and puts it in the program folder's bins folder.
    EXPECT_EQ(saveBinTarget("/prog", "/somewhere/else/MYCAR.BIN"),
              fs::path("/prog/bins/MYCAR.BIN"));
    // saveAsTarget appends ".bin" only when the name has no extension, whatever its case.
    EXPECT_EQ(saveAsTarget("/a/b/name"), fs::path("/a/b/name.bin"));
    EXPECT_EQ(saveAsTarget("/a/b/name.pbf"), fs::path("/a/b/name.pbf"));
    EXPECT_EQ(saveAsTarget("/a/b/name.BIN"), fs::path("/a/b/name.BIN"));
}

TEST(BinImageSave, SaveAsLengthIsTheImageLength) {
    // saveAsLength equals imageLength: a 64 KB bank saves as 0xE000.
    EXPECT_EQ(BinImage::fromFileBytes(makeFile(0x10000), "a", 1).saveAsLength(), 0xE000u);
    EXPECT_EQ(BinImage::fromFileBytes(fourBankFile(), "a", 1).saveAsLength(), 0x38000u);
    // Larger than four banks: nothing is cut.
    EXPECT_EQ(BinImage::fromFileBytes(makeFile(0x50000), "a", 1).saveAsLength(), 0x50000u);
}

// A program folder with bins, tunes and a link list.
struct SaveFixture {
    TempDir dir;
    fs::path bins = dir.path() / "bins";
    fs::path tunes = dir.path() / "tunes";
    fs::path linkFile = dir.path() / kLinkListFileName;
    DefLinkList links;

    SaveFixture() {
        fs::create_directories(bins);
        fs::create_directories(tunes);
        // Later tests read linkFile's bytes after this load, so the load leaves a list file on
        // disk.
        EXPECT_TRUE(links.LoadLinkList(linkFile).ok());
    }
};

TEST(BinImageSave, WritesBinBurnerImagesAndLinkRow) {
    SaveFixture f;
    // The previous bin is linked in lower case. The image's upper-case path must still find that
    // definition to carry it to the target.
    ASSERT_TRUE(f.links.AddLink("/old/place/mycar.bin", "/defs/ABCD.DEF").ok());
    BinImage image = BinImage::fromFileBytes(makeFile(0x10000), "/old/place/MYCAR.BIN", 1);
    image.working()[0x10] = 0x5A; // an edit

    const fs::path target = saveBinTarget(f.dir.path(), image.binPath());
    const Result<SaveReport> report =
        saveBinImage(image, target, image.imageLength(), f.tunes, f.links);
    ASSERT_TRUE(report.ok()) << report.message();

    const Result<Bytes> written = readFileBytes(target);
    ASSERT_TRUE(written.ok());
    ASSERT_EQ(written->size(), 0xE000u); // a 64 KB single bank saves as its 56 KB
    EXPECT_EQ(*written, slice(image.working(), 0, 0xE000));
    EXPECT_EQ((*written)[0x10], 0x5A);

    ASSERT_EQ(report->burnerImages.size(), 1u);
    // The burner image is named from the target's stem plus "_mtv.bin". A single bank gets no
    // "_mts" image.
    EXPECT_EQ(report->burnerImages[0], f.tunes / "MYCAR_mtv.bin");
    EXPECT_TRUE(fs::exists(f.tunes / "MYCAR_mtv.bin"));
    EXPECT_FALSE(fs::exists(f.tunes / "MYCAR_mts.bin"));

    // After a successful save the image's path moves to the target.
    EXPECT_EQ(image.binPath(), target);
    EXPECT_TRUE(report->linkAdded);
    EXPECT_TRUE(report->linkSaveStatus.ok());
    EXPECT_EQ(f.links.linkRowCount(), 2);
    const std::string key = toLower(target.string());
    // The new link row is keyed by the lower-cased target path.
    EXPECT_EQ(f.links.table().cell(2, 0), key);
    EXPECT_EQ(f.links.FindLinkedDef(key), "/defs/ABCD.DEF");

    // The link list was saved.
    DefLinkList reread;
    ASSERT_TRUE(reread.LoadLinkList(f.linkFile).ok());
    EXPECT_EQ(reread.FindLinkedDef(key), "/defs/ABCD.DEF");
}

TEST(BinImageSave, NoLinkRowWhenTheTargetIsLinkedInAnyCase) {
    SaveFixture f;
    BinImage image = BinImage::fromFileBytes(makeFile(0xE000), "/old/MyCar.bin", 1);
    const fs::path target = f.bins / "MyCar.bin";
    // An existing row in upper case counts as a link, so none is added.
    ASSERT_TRUE(f.links.AddLink(toUpper(target.string()), "/defs/OTHER.DEF").ok());
    const int rows = f.links.linkRowCount();

    const Result<SaveReport> report =
        saveBinImage(image, target, image.imageLength(), f.tunes, f.links);
    ASSERT_TRUE(report.ok()) << report.message();
    EXPECT_FALSE(report->linkAdded);
    EXPECT_EQ(f.links.linkRowCount(), rows);
    EXPECT_EQ(image.binPath(), target);
}

TEST(BinImageSave, UnlinkedPreviousBinLinksTheTargetToNoDefinition) {
    SaveFixture f;
    BinImage image = BinImage::fromFileBytes(makeFile(0xE000), "/old/unlinked.bin", 1);
    const fs::path target = f.bins / "Fresh.BIN";
    const Result<SaveReport> report = saveBinImage(image, target, 0xE000, f.tunes, f.links);
    ASSERT_TRUE(report.ok());
    EXPECT_TRUE(report->linkAdded);
    // With no link for the previous bin, the target is still linked, to definition "0". It fills
    // the list's empty first row instead of adding a second.
    EXPECT_EQ(f.links.linkRowCount(), 1); // the empty first row is filled
    EXPECT_EQ(f.links.table().cell(1, 0), toLower(target.string()));
    EXPECT_EQ(f.links.table().cell(1, 1), "0");
}

TEST(BinImageSave, ABinWithoutADefinitionGetsNoLinkRow) {
    SaveFixture f;
    const Bytes listBefore = *readFileBytes(f.linkFile);
    BinImage image = BinImage::fromFileBytes(makeFile(0xE000), "/old/unlinked.bin", 1);
    // An empty definition path means no link row at all, and the list file stays byte-for-byte the
    // same.
    image.setDefPath(""); // opened without a definition
    const fs::path target = f.bins / "Fresh.BIN";
    const Result<SaveReport> report = saveBinImage(image, target, 0xE000, f.tunes, f.links);
    ASSERT_TRUE(report.ok()) << report.message();
    EXPECT_FALSE(report->linkAdded);
    EXPECT_TRUE(report->linkSaveStatus.ok());
    EXPECT_EQ(image.binPath(), target);
    EXPECT_EQ(*readFileBytes(target), slice(image.working(), 0, 0xE000));
    EXPECT_EQ(*readFileBytes(f.linkFile), listBefore);
}

TEST(BinImageSave, FourBankImageWritesBothBurnerImages) {
    SaveFixture f;
    BinImage image = BinImage::fromFileBytes(fourBankFile(), "/old/four.bin", 1);
    ASSERT_EQ(image.imageLength(), 0x38000u);
    const fs::path target = saveAsTarget(f.bins / "four");
    const Result<SaveReport> report =
        saveBinImage(image, target, image.saveAsLength(), f.tunes, f.links);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(fs::file_size(f.bins / "four.bin"), 0x38000u);
    ASSERT_EQ(report->burnerImages.size(), 2u);
    EXPECT_EQ(report->burnerImages[0], f.tunes / "four_mtv.bin");
    EXPECT_EQ(report->burnerImages[1], f.tunes / "four_mts.bin");
    const Bytes saved = *readFileBytes(target);
    EXPECT_EQ(*readFileBytes(f.tunes / "four_mtv.bin"), *mtvImage(saved));
    EXPECT_EQ(*readFileBytes(f.tunes / "four_mts.bin"), *mtsImage(saved));
}

TEST(BinImageSave, SaveAsOf224kWithoutExtension) {
    SaveFixture f;
    Bytes file = makeFile(0x38000);
    putWord(file, 0, 0xFAFF);
    putWord(file, 2, 0xFE27); // four banks in slot order, not rearranged by any rule
    BinImage image = BinImage::fromFileBytes(file, "/old/x.bin", 1);
    ASSERT_EQ(image.imageLength(), 0x38000u);
    const fs::path target = saveAsTarget(f.bins / "tuned");
    EXPECT_EQ(target, f.bins / "tuned.bin");
    ASSERT_TRUE(saveBinImage(image, target, image.saveAsLength(), f.tunes, f.links).ok());
    // 229376 = 0x38000. An unrearranged 224 KB image saves whole.
    EXPECT_EQ(fs::file_size(target), 229376u);
}

TEST(BinImageSave, GmByteOrderSavesSwappedBytes) {
    SaveFixture f;
    Bytes file = makeFile(0xE000);
    file[0] = 0x34;
    file[1] = 0x12;
    BinImage image = BinImage::fromFileBytes(file, "/old/gm.bin", kByteOrderGm);
    const fs::path target = f.bins / "gm.bin";
    ASSERT_TRUE(saveBinImage(image, target, image.imageLength(), f.tunes, f.links).ok());
    const Bytes saved = *readFileBytes(target);
    // Saving writes the working array, whose pairs the swapping order exchanged on load, so the
    // file's 0x34, 0x12 comes out 0x12, 0x34.
    EXPECT_EQ(saved[0], 0x12);
    EXPECT_EQ(saved[1], 0x34);
}

TEST(BinImageSave, LengthBeyondTheImageComesFromTheSlackAndIsClamped) {
    SaveFixture f;
    BinImage image = BinImage::fromFileBytes(makeFile(0xA000), "/old/a.bin", 1);
    ASSERT_EQ(image.imageLength(), 0xE000u);

    const fs::path longer = f.bins / "longer.bin";
    // A 0xA000 file's image is padded to 0xE000. Asking for 0x38000 takes the rest from the slack,
    // all 0xFF.
    ASSERT_TRUE(saveBinImage(image, longer, 0x38000, f.tunes, f.links).ok());
    const Bytes saved = *readFileBytes(longer);
    ASSERT_EQ(saved.size(), 0x38000u);
    EXPECT_TRUE(allBytesAre(saved, 0xA000, 0x38000, 0xFF));

    const fs::path clamped = f.bins / "clamped.bin";
    // A length past the working array is clamped to its size, the file's 0xA000 plus kImageSlack.
    ASSERT_TRUE(saveBinImage(image, clamped, 0xFFFFFFFF, f.tunes, f.links).ok());
    EXPECT_EQ(fs::file_size(clamped), 0xA000u + kImageSlack);
}

TEST(BinImageSave, FailedBinWriteChangesNothing) {
    SaveFixture f;
    ASSERT_TRUE(f.links.AddLink("/old/mycar.bin", "/defs/ABCD.DEF").ok());
    const Bytes linksBefore = *readFileBytes(f.linkFile);
    BinImage image = BinImage::fromFileBytes(makeFile(0xE000), "/old/mycar.bin", 1);

    const fs::path target = f.dir.path() / "no-such-folder" / "mycar.bin";
    const Result<SaveReport> report =
        saveBinImage(image, target, image.imageLength(), f.tunes, f.links);
    // When the bin cannot be written, the path, link list, tunes folder and target all stay as
    // they were.
    EXPECT_FALSE(report.ok());
    EXPECT_FALSE(report.message().empty());
    EXPECT_EQ(image.binPath(), fs::path("/old/mycar.bin"));
    EXPECT_EQ(f.links.linkRowCount(), 1);
    EXPECT_FALSE(f.links.IsBinLinked(toLower(target.string())));
    EXPECT_EQ(*readFileBytes(f.linkFile), linksBefore);
    EXPECT_TRUE(fs::is_empty(f.tunes));
    EXPECT_FALSE(fs::exists(target));
}

TEST(BinImageSave, MissingTunesFolderSkipsTheBurnerImages) {
    SaveFixture f;
    BinImage image = BinImage::fromFileBytes(makeFile(0xE000), "/old/a.bin", 1);
    const fs::path target = f.bins / "a.bin";
    const Result<SaveReport> report =
        saveBinImage(image, target, image.imageLength(), f.dir.path() / "no-tunes", f.links);
    // A failed burner image does not fail the save. It is listed in burnerFailures with its path.
    ASSERT_TRUE(report.ok()) << report.message();
    EXPECT_TRUE(report->burnerImages.empty());
    // The single bank calls for its _mtv image only; its failure names the file.
    ASSERT_EQ(report->burnerFailures.size(), 1u);
    EXPECT_NE(report->burnerFailures[0].find((f.dir.path() / "no-tunes" / "a_mtv.bin").string()),
              std::string::npos)
        << report->burnerFailures[0];
    EXPECT_EQ(fs::file_size(target), 0xE000u);
    EXPECT_EQ(image.binPath(), target);
    EXPECT_TRUE(report->linkAdded);
}

TEST(BinImageSave, OverwritesAnExistingBin) {
    SaveFixture f;
    const fs::path target = f.bins / "a.bin";
    // A shorter existing file at the target is replaced by the full image.
    ASSERT_TRUE(writeFileAtomic(target, Bytes(0x100, 0x11)).ok());
    BinImage image = BinImage::fromFileBytes(makeFile(0xE000), target, 1);
    ASSERT_TRUE(saveBinImage(image, target, image.imageLength(), f.tunes, f.links).ok());
    EXPECT_EQ(*readFileBytes(target), slice(image.working(), 0, 0xE000));
}

TEST(BinImageSave, SummaryNamesTheBinAndTheBurnerImagesWritten) {
    const fs::path bin = "/home/me/bins/car.bin";
    const fs::path mtv = "/home/me/tunes/car_mtv.bin";
    const fs::path mts = "/home/me/tunes/car_mts.bin";
    const struct {
        std::vector<fs::path> written;
        std::vector<std::string> failures;
        std::string expected;
    } cases[] = {
        {{mtv, mts},
         {},
         "Saved to /home/me/bins/car.bin (burner images /home/me/tunes/car_mtv.bin, "
         "/home/me/tunes/car_mts.bin)"},
        {{mtv}, {}, "Saved to /home/me/bins/car.bin (burner image /home/me/tunes/car_mtv.bin)"},
        {{}, {}, "Saved to /home/me/bins/car.bin (no burner images for this layout)"},
        {{mtv},
         {"Cannot write /t/car_mts.bin: disk full"},
         "Saved to /home/me/bins/car.bin (burner image /home/me/tunes/car_mtv.bin; burner image "
         "not written: Cannot write /t/car_mts.bin: disk full)"},
        {{},
         {"Cannot write /t/car_mtv.bin: no folder"},
         "Saved to /home/me/bins/car.bin (burner image not written: Cannot write /t/car_mtv.bin: "
         "no folder)"},
    };
    for (const auto& c : cases) {
        SaveReport report;
        report.burnerImages = c.written;
        report.burnerFailures = c.failures;
        // Singular or plural wording follows the number of burner images written. Failures follow
        // after a semicolon, and no images and no failures say the layout has none.
        EXPECT_EQ(saveSummary(bin, report), c.expected);
    }
}

} // namespace
} // namespace calvane
