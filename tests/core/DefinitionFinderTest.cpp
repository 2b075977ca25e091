/*
 * Tests how a bin is matched to its definition and how an editor document loads the pair.
 * routeDefinition first looks for a file named after the strategy in the definitions folder. It
 * then falls back to the link rows whose bin path matches, and otherwise returns NotLinked with a
 * caption and message. Strategy names that are not plain file names never reach a file, even when
 * IdentifyStrategy reads one from a bin. EditorDocument::load runs against a real link file and
 * definition written to a temporary directory.
 */
#include "app/DefinitionFinder.h"
#include "app/EditorDocument.h"
#include "defs/DefFile.h"
#include "image/Strategy.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::TempDir;
using test::writeBytes;

// Each test gets its own temporary directory, with an empty definitions folder and a link list
// loaded from eec_def.cfg there; the load must succeed before any routing.
class DefinitionRouting : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir / "definitions");
        ASSERT_TRUE(links.LoadLinkList(dir / "eec_def.cfg").ok());
    }
    TempDir dir;
    DefLinkList links;
};

TEST_F(DefinitionRouting, StrategyDefinitionComesFirst) {
    // A one-byte file is enough for the route to choose it, and it wins over the link row for the
    // same bin.
    writeBytes(dir / "definitions" / "A9L.def", {1});
    links.addLinkRow("/bins/car.bin", "/defs/other.def");
    const auto route = routeDefinition("/bins/car.bin", "A9L", dir / "definitions", links);
    EXPECT_EQ(route.kind, DefinitionRoute::Kind::ByStrategy);
    EXPECT_EQ(route.strategyDefinition, dir / "definitions" / "A9L.def");
}

TEST_F(DefinitionRouting, StrategyDefinitionMatchesWithoutRegardToCase) {
    // The lower-case name with an upper-case extension still matches A9L, and the returned path
    // keeps the case found on disk.
    writeBytes(dir / "definitions" / "a9l.DEF", {1});
    const auto route = routeDefinition("/bins/car.bin", "A9L", dir / "definitions", links);
    EXPECT_EQ(route.kind, DefinitionRoute::Kind::ByStrategy);
    EXPECT_EQ(route.strategyDefinition.filename(), "a9l.DEF");
}

TEST_F(DefinitionRouting, LinkedDefinitionsInRowOrder) {
    // Both rows match /bins/Car.bin because bin paths compare without case, and they come back in
    // row order. With no A9L definition present, even a named strategy falls through to them.
    links.addLinkRow("/bins/car.bin", "/defs/one.def");
    links.addLinkRow("/BINS/CAR.BIN", "/defs/two.def");
    for (const char* strategy : {"Not Found", "A9L"}) {
        const auto route = routeDefinition("/bins/Car.bin", strategy, dir / "definitions", links);
        EXPECT_EQ(route.kind, DefinitionRoute::Kind::Linked) << strategy;
        EXPECT_EQ(route.linkedDefinitions,
                  (std::vector<std::string>{"/defs/one.def", "/defs/two.def"}));
    }
}

TEST_F(DefinitionRouting, NotLinkedMessages) {
    // When a strategy other than Not Found has no definition, the message names it in upper case
    // with .DEF appended. Not Found gets the select-a-file text instead.
    const auto known = routeDefinition("/bins/x.bin", "a9l", dir / "definitions", links);
    EXPECT_EQ(known.kind, DefinitionRoute::Kind::NotLinked);
    EXPECT_EQ(known.caption, "DEFINITION FILE NOT LINKED TO /bins/x.bin");
    EXPECT_EQ(known.text, "/bins/x.bin must be linked to A9L.DEF before editing, but the program "
                          "can not find this def file.");
    const auto unknown = routeDefinition("/bins/x.bin", "Not Found", dir / "definitions", links);
    EXPECT_EQ(unknown.text, "The program does not recognize which strategy to use for "
                            "/bins/x.bin. Please select a definition file");
    EXPECT_EQ(notLinkedBeforeEditingText("/b.bin"),
              "/b.bin must be linked before editing. Press OK to link");
}

TEST_F(DefinitionRouting, AnXdfIsImportedUnderItsOwnNameOrOntoTheFileOfThatName) {
    const auto definitions = dir / "definitions";
    // The extension, in any case, is swapped for .DEF, and earlier dots stay part of the name.
    EXPECT_EQ(importedDefinitionPath(definitions, "/downloads/A1C_200702.xdf"),
              definitions / "A1C_200702.DEF");
    EXPECT_EQ(importedDefinitionPath(definitions, "/downloads/my.car.XDF"),
              definitions / "my.car.DEF");
    // A definition of that name in another case is the one replaced, never a second file.
    writeBytes(definitions / "a1c.def", {1});
    // An existing definition whose name differs only in case is the path returned.
    EXPECT_EQ(importedDefinitionPath(definitions, "/downloads/A1C.xdf"), definitions / "a1c.def");
}

TEST_F(DefinitionRouting, AStrategyNameThatIsAPathFindsNoDefinition) {
    // Definitions outside the definitions folder that a path could reach.
    std::filesystem::create_directories(dir / "definitions" / "sub");
    // Decoy files sit wherever these names could reach if followed, so any lookup that slipped
    // past the plain-name rule would find one.
    writeBytes(dir / "xx.def", {1});
    writeBytes(dir / "definitions" / "sub" / "A9L.def", {1});
    writeBytes(dir / "definitions" / "..A9L.def", {1});
    const std::string outside = (dir / "xx").string();
    for (const std::string& strategy :
         {std::string("../xx"), std::string("..\\xx"), outside, std::string("sub/A9L"),
          std::string("sub\\A9L"), std::string("..A9L"), std::string("")}) {
        // Separators of either kind, parent references, an absolute path, a leading "..", and the
        // empty name all fail here. Each then gives an empty path and a NotLinked route.
        EXPECT_FALSE(isPlainFileName(strategy)) << strategy;
        EXPECT_EQ(findStrategyDefinition(dir / "definitions", strategy), std::filesystem::path())
            << strategy;
        const auto route = routeDefinition("/bins/car.bin", strategy, dir / "definitions", links);
        EXPECT_EQ(route.kind, DefinitionRoute::Kind::NotLinked) << strategy;
    }
    // A bare name passes.
    EXPECT_TRUE(isPlainFileName("A9L"));
}

TEST_F(DefinitionRouting, AHexTextHoldingAPathIsNotFollowed) {
    // A bin whose ".HEX" text names "../xx": the strategy read from it is that text, and
    // it leads nowhere.
    writeBytes(dir / "xx.def", {1});
    // A zero-filled bin of 0x8000 bytes with the text placed at offset 0x100.
    std::vector<unsigned char> bin(0x8000, 0x00);
    const std::string hexText = "../xx01.HEX"; // five bytes of name, two more, ".HEX"
    std::copy(hexText.begin(), hexText.end(), bin.begin() + 0x100);
    const std::string strategy = IdentifyStrategy(std::span<const std::uint8_t>(bin));
    // The reader returns the path text as it stands, so the refusal below comes from
    // findStrategyDefinition alone.
    ASSERT_EQ(strategy, "../xx");
    EXPECT_EQ(findStrategyDefinition(dir / "definitions", strategy), std::filesystem::path());
}

TEST(EditorDocumentLoad, UsesTheLinkedDefinitionAndReportsRefusals) {
    TempDir dir;
    // 0xE000 bytes of 0xFF, which the info label reports as 57344 / E000 bytes.
    std::vector<unsigned char> bank(0xE000, 0xFF);
    writeBytes(dir / "car.bin", bank);
    DefFile def;
    def.cells().setCell(1, colNAME, "idle_rpm");
    ASSERT_TRUE(SaveDefFile(def, dir / "car.def").ok());
    {
        DefLinkList links;
        ASSERT_TRUE(links.LoadLinkList(dir / "eec_def.cfg").ok());
        // AddLink records the link in eec_def.cfg, which load then reads to find car.def.
        ASSERT_TRUE(links.AddLink((dir / "car.bin").string(), (dir / "car.def").string()).ok());
    }
    EditorDocument doc;
    const auto report = doc.load(dir / "car.bin", 1, dir / "eec_def.cfg");
    ASSERT_TRUE(report.ok()) << report.failure.message;
    EXPECT_EQ(doc.image().defPath(), (dir / "car.def").string());
    EXPECT_EQ(doc.definition().cell(1, colNAME), "idle_rpm");
    // Both file names appear in upper case with the definition in brackets, followed by the length
    // in decimal and hex.
    EXPECT_EQ(doc.infoLabel(kLabelSeparatorLoadTree, doc.image().fileLength()),
              "CAR.BIN [CAR.DEF]  57344 / E000 bytes");

    // A definition with the wrong column count is refused and the document stays empty.
    writeBytes(dir / "car.def", {1, 0, 0, 0, 18, 0, 0, 0});
    EditorDocument refused;
    // The same link now leads to a definition the loader refuses, so load reports a Definition
    // failure and the new document stays unloaded.
    const auto bad = refused.load(dir / "car.bin", 1, dir / "eec_def.cfg");
    EXPECT_EQ(bad.failure.kind, EditorDocument::LoadFailure::Kind::Definition);
    EXPECT_FALSE(refused.loaded());

    EditorDocument missing;
    // A bin that does not exist is reported as a Bin failure.
    EXPECT_EQ(missing.load(dir / "none.bin", 1, dir / "eec_def.cfg").failure.kind,
              EditorDocument::LoadFailure::Kind::Bin);
}

} // namespace
} // namespace calvane
