#include "defs/LinkList.h"
#include "defs/PlainContainer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

TEST(LinkList, MissingFileIsCreatedWithItsHeader) {
    TempDir dir;
    DefLinkList links;
    ASSERT_TRUE(links.LoadLinkList(dir / "eec_def.cfg").ok());
    ASSERT_TRUE(std::filesystem::exists(dir / "eec_def.cfg"));
    EXPECT_EQ(links.table().rowCount(), 2);
    EXPECT_EQ(links.table().cell(0, 0), "EEC IV or V BINARY FILE");
    EXPECT_EQ(links.table().cell(0, 1), "DEFINITION FILE");
    EXPECT_EQ(links.counterText(), "Link Files[1]");
    EXPECT_EQ(links.FindLinkedDef("c:/any.bin"), "0");
}

TEST(LinkList, AddFillsTheEmptyRowThenAppendsAndLookupsIgnoreCase) {
    TempDir dir;
    const auto file = dir / "links.cfg";
    {
        DefLinkList links;
        ASSERT_TRUE(links.LoadLinkList(file).ok());
        ASSERT_TRUE(links.AddLink("/bins/car.bin", "/defs/one.def").ok());
        EXPECT_EQ(links.table().rowCount(), 2);
        ASSERT_TRUE(links.AddLink("/bins/other.bin", "/defs/two.def").ok());
        ASSERT_TRUE(links.AddLink("/BINS/CAR.BIN", "/defs/three.def").ok());
        EXPECT_EQ(links.table().rowCount(), 4);
    }
    DefLinkList reread;
    ASSERT_TRUE(reread.LoadLinkList(file).ok());
    EXPECT_EQ(reread.counterText(), "Link Files[3]");
    EXPECT_EQ(reread.FindLinkedDef("/Bins/Car.Bin"), "/defs/three.def"); // the last row wins
    EXPECT_EQ(reread.linkedDefs("/bins/car.bin"),
              (std::vector<std::string>{"/defs/one.def", "/defs/three.def"}));
    EXPECT_TRUE(reread.IsBinLinked("/BINS/OTHER.BIN"));
    EXPECT_FALSE(reread.IsBinLinked("/bins/none.bin"));
}

TEST(LinkList, DamagedOrForeignFilesAreRefusedAndTheTableKept) {
    TempDir dir;
    DefLinkList links;
    ASSERT_TRUE(links.LoadLinkList(dir / "good.cfg").ok());
    links.addLinkRow("/a.bin", "/a.def");

    TextGrid threeCols(2, 3);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const Bytes foreign = encodeContainer(threeCols);
    const std::vector<Case> cases = {
        {"short.cfg", {2, 0, 0}},
        {"huge.cfg", {0xFF, 0xFF, 0xFF, 0x0F, 2, 0, 0, 0}},
        {"three.cfg", std::vector<unsigned char>(foreign.begin(), foreign.end())},
    };
    for (const Case& c : cases) {
        writeBytes(dir / c.name, c.bytes);
        const Status st = links.LoadLinkList(dir / c.name);
        EXPECT_FALSE(st.ok()) << c.name;
        EXPECT_NE(st.message().find(c.name), std::string::npos) << st.message();
        EXPECT_EQ(links.FindLinkedDef("/a.bin"), "/a.def") << c.name;
    }
}

TEST(LinkList, SaveFailureIsReported) {
    TempDir dir;
    DefLinkList links;
    links.setFile(dir / "missing-folder" / "eec_def.cfg");
    const Status st = links.AddLink("/a.bin", "/a.def");
    EXPECT_FALSE(st.ok());
}

TEST(LinkList, SaveReplacesTheFileWhole) {
    TempDir dir;
    const auto file = dir / "eec_def.cfg";
    DefLinkList links;
    ASSERT_TRUE(links.LoadLinkList(file).ok());
    ASSERT_TRUE(links.AddLink("/a.bin", "/a.def").ok());
    const auto bytes = readBytes(file);
    auto decoded = decodeContainer(Bytes(bytes.begin(), bytes.end()), "f");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->rowCount(), 2);
    EXPECT_EQ(decoded->cell(1, 1), "/a.def");
}

} // namespace
} // namespace calvane
