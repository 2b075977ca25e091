// A data editor's document against the files it shares with other windows: the link list,
// and paths that are not bins at all.

#include "app/EditorDocument.h"
#include "image/Strategy.h"
#include "support/TempDir.h"
#include "util/Format.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

namespace fs = std::filesystem;

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// A program folder with two bins linked to one definition.
class SharedLinkList : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "bins");
        fs::create_directories(dir / "tunes");
        DefFile def;
        def.cells().setCell(1, colNAME, "idle_rpm");
        ASSERT_TRUE(SaveDefFile(def, dir / "car.def").ok());
        DefLinkList links;
        ASSERT_TRUE(links.LoadLinkList(linkFile).ok());
        for (const char* name : {"a.bin", "b.bin"}) {
            writeBytes(dir / name, std::vector<unsigned char>(0xE000, 0xFF));
            ASSERT_TRUE(links.AddLink(path(name), path("car.def")).ok());
        }
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // The bin cells of the file, in row order.
    std::vector<std::string> linkedBins() const {
        DefLinkList links;
        EXPECT_TRUE(links.LoadLinkList(linkFile).ok());
        std::vector<std::string> bins;
        for (int r = 1; r < links.table().rowCount(); ++r)
            bins.push_back(links.table().cell(r, 0));
        return bins;
    }

    TempDir dir;
    fs::path linkFile = dir / "eec_def.cfg";
};

TEST_F(SharedLinkList, SavingFromOneWindowKeepsTheLinksOthersAdded) {
    EditorDocument first;
    EditorDocument second;
    ASSERT_TRUE(first.load(dir / "a.bin", 1, linkFile).ok());
    ASSERT_TRUE(second.load(dir / "b.bin", 1, linkFile).ok());

    // The main window links a third bin while both documents are open.
    DefLinkList mainWindow;
    ASSERT_TRUE(mainWindow.LoadLinkList(linkFile).ok());
    ASSERT_TRUE(mainWindow.AddLink(path("c.bin"), path("car.def")).ok());

    const auto savedFirst = first.saveAs(dir / "a2", dir.path());
    ASSERT_TRUE(savedFirst.ok()) << savedFirst.message();
    EXPECT_TRUE(savedFirst->linkAdded);
    // The second document opened before a2 and c were linked; its save keeps both.
    const auto savedSecond = second.saveAs(dir / "b2.bin", dir.path());
    ASSERT_TRUE(savedSecond.ok()) << savedSecond.message();
    ASSERT_TRUE(first.save(dir.path()).ok()); // File > Save: into bins/

    const std::vector<std::string> expected = {
        path("a.bin"),           path("b.bin"),
        path("c.bin"),           toLower(path("a2.bin")),
        toLower(path("b2.bin")), toLower((dir / "bins" / "a2.bin").string())};
    EXPECT_EQ(linkedBins(), expected);
    DefLinkList links;
    ASSERT_TRUE(links.LoadLinkList(linkFile).ok());
    for (const std::string& bin : expected)
        EXPECT_EQ(links.FindLinkedDef(bin), path("car.def")) << bin;
    // Each document's copy is the file as it wrote it.
    EXPECT_EQ(first.links().linkRowCount(), 6);
}

TEST_F(SharedLinkList, SavingUnderALinkedNameAddsNoRowWhateverTheCopySays) {
    EditorDocument doc;
    ASSERT_TRUE(doc.load(dir / "a.bin", 1, linkFile).ok());
    // Linked by another window after the document read the list.
    DefLinkList other;
    ASSERT_TRUE(other.LoadLinkList(linkFile).ok());
    ASSERT_TRUE(other.AddLink(toUpper(path("a3.bin")), path("car.def")).ok());

    const auto saved = doc.saveAs(dir / "a3.bin", dir.path());
    ASSERT_TRUE(saved.ok()) << saved.message();
    EXPECT_FALSE(saved->linkAdded);
    EXPECT_EQ(linkedBins().size(), 3u);
}

TEST_F(SharedLinkList, ADamagedListIsSetAsideAndTheBinStillOpens) {
    const auto damaged = std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
    writeBytes(linkFile, damaged);
    EditorDocument doc;
    const auto report = doc.load(dir / "a.bin", 1, linkFile);
    ASSERT_TRUE(report.ok()) << report.failure.message;
    EXPECT_TRUE(doc.loaded());
    EXPECT_EQ(report.linkList.keptAs, dir / "eec_def.cfg.damaged");
    EXPECT_NE(report.linkList.notice.find("no columns"), std::string::npos)
        << report.linkList.notice;
    EXPECT_EQ(readBytes(dir / "eec_def.cfg.damaged"), damaged);
    // With the links gone the bin has no definition; the document says so as for any
    // unlinked bin.
    EXPECT_EQ(doc.image().defPath(), kNoLinkedDef);
    EXPECT_TRUE(report.definition.fileMissing);

    // The next open reads the fresh list without a notice.
    EditorDocument again;
    const auto next = again.load(dir / "b.bin", 1, linkFile);
    ASSERT_TRUE(next.ok());
    EXPECT_TRUE(next.linkList.notice.empty());
}

// A bin opened without a definition: the image as any load gives it, no tags, and neither the
// open nor a save writes a link row for it.
TEST_F(SharedLinkList, ABinOpenedWithoutADefinitionIsSavedWithoutALinkRow) {
    std::vector<unsigned char> bytes(0xE000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    writeBytes(dir / "odd.bin", bytes);
    const auto listBefore = readBytes(linkFile);

    EditorDocument doc;
    const auto report = doc.loadWithoutDefinition(dir / "odd.bin", 1, linkFile);
    ASSERT_TRUE(report.ok()) << report.failure.message;
    EXPECT_TRUE(doc.loaded());
    EXPECT_FALSE(doc.hasDefinition());
    EXPECT_FALSE(report.definition.fileMissing); // nothing to ask a file for
    for (int row = 1; row <= doc.definition().tagCount(); ++row)
        EXPECT_EQ(doc.definition().cell(row, colNAME), "") << row;
    EXPECT_TRUE(doc.image().defPath().empty()); // not even the "0" of an unlinked bin
    EXPECT_EQ(std::vector<unsigned char>(doc.image().imageBytes().begin(),
                                         doc.image().imageBytes().end()),
              bytes);
    EXPECT_EQ(doc.infoLabel(kLabelSeparatorLoadTree, doc.image().fileLength()),
              "ODD.BIN [NO DEFINITION]  57344 / E000 bytes");
    EXPECT_EQ(readBytes(linkFile), listBefore);

    const auto saved = doc.save(dir.path());
    ASSERT_TRUE(saved.ok()) << saved.message();
    EXPECT_FALSE(saved->linkAdded);
    EXPECT_EQ(readBytes(dir / "bins" / "odd.bin"), bytes);
    const auto savedAs = doc.saveAs(dir / "copy", dir.path());
    ASSERT_TRUE(savedAs.ok()) << savedAs.message();
    EXPECT_FALSE(savedAs->linkAdded);
    EXPECT_EQ(readBytes(dir / "copy.bin"), bytes);
    EXPECT_EQ(readBytes(linkFile), listBefore);
}

TEST_F(SharedLinkList, ALinkedBinOpenedWithoutADefinitionKeepsItsRowsAsTheyAre) {
    const auto listBefore = readBytes(linkFile);
    EditorDocument doc;
    ASSERT_TRUE(doc.loadWithoutDefinition(dir / "a.bin", 1, linkFile).ok());
    EXPECT_FALSE(doc.hasDefinition());
    EXPECT_EQ(doc.definition().FindTagByName("idle_rpm"), 0);
    EXPECT_EQ(readBytes(linkFile), listBefore);
}

TEST(EditorDocumentPaths, PathsThatAreNotRegularFilesOpenNothing) {
    TempDir dir;
    fs::create_directories(dir / "folder.bin");
    for (const fs::path& bin : {dir / "folder.bin", fs::path("/dev/null"), dir / "none.bin"}) {
        EditorDocument doc;
        const auto report = doc.load(bin, 1, dir / "eec_def.cfg");
        EXPECT_EQ(report.failure.kind, EditorDocument::LoadFailure::Kind::Bin) << bin;
        EXPECT_EQ(doc.loadWithoutDefinition(bin, 1, dir / "eec_def.cfg").failure.kind,
                  EditorDocument::LoadFailure::Kind::Bin)
            << bin;
        EXPECT_NE(report.failure.message.find(bin.string()), std::string::npos)
            << report.failure.message;
        EXPECT_FALSE(doc.loaded());
        EXPECT_FALSE(BinImage::load(bin, 1).ok()) << bin;
        EXPECT_EQ(IdentifyStrategy(bin), kStrategyNotFound) << bin;
    }
    EXPECT_NE(BinImage::load(dir / "folder.bin", 1).message().find("is a folder"),
              std::string::npos);
}

} // namespace
} // namespace calvane
