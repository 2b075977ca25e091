/*
 * Checks DefLinkList, a two-column table that links bin paths to definition files and is stored as
 * a container file. A missing file is created with a header row and one empty row. Each AddLink or
 * RemoveLink rereads the file, changes it and writes it back whole, and lookups ignore case.
 * LoadLinkList refuses a damaged file and keeps the table it had, while loadForOpening copies a
 * damaged file aside and starts an empty list.
 */
#include "defs/LinkList.h"
#include "defs/PlainContainer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// The new table has the header plus one empty row; the counter reads 1 and a lookup with no match
// returns "0".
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

// The first AddLink fills the empty row, so the count stays 2. The same bin in other case adds a
// third row instead of replacing the first, so FindLinkedDef returns the last matching row, and
// linkedDefs returns every match in row order.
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

// A file that is too short, one holding the bytes of the huge case, and a three-column container
// are each refused with a message naming the file, and the link added before stays readable.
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

// setFile only names the file, so AddLink's write into a missing folder is the first failure
// reported.
TEST(LinkList, SaveFailureIsReported) {
    TempDir dir;
    DefLinkList links;
    links.setFile(dir / "missing-folder" / "eec_def.cfg");
    const Status st = links.AddLink("/a.bin", "/a.def");
    EXPECT_FALSE(st.ok());
}

// After one AddLink the written file decodes to the header plus one row, with the definition in
// column 1.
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

// Because each change starts from the file and not from the holder's own table, second's add keeps
// first's row and first's next add keeps second's. Removing a row keeps the others in order.
TEST(LinkList, EveryChangeStartsFromTheFileAsItIsNow) {
    TempDir dir;
    const auto file = dir / "eec_def.cfg";
    // Two holders read the same file, as two windows do.
    DefLinkList first;
    DefLinkList second;
    ASSERT_TRUE(first.LoadLinkList(file).ok());
    ASSERT_TRUE(second.LoadLinkList(file).ok());

    ASSERT_TRUE(first.AddLink("/bins/a.bin", "/defs/a.def").ok());
    ASSERT_TRUE(second.AddLink("/bins/b.bin", "/defs/b.def").ok());
    ASSERT_TRUE(first.AddLink("/bins/c.bin", "/defs/c.def").ok());
    // Each holder now shows the file as written, the other's rows included.
    for (const DefLinkList* links : {&first, &second})
        EXPECT_EQ(links->FindLinkedDef("/bins/b.bin"), "/defs/b.def");
    EXPECT_EQ(first.linkRowCount(), 3);

    ASSERT_TRUE(second.RemoveLink("/bins/a.bin", "/defs/a.def").ok());
    DefLinkList reread;
    ASSERT_TRUE(reread.LoadLinkList(file).ok());
    EXPECT_EQ(reread.table().cell(1, 0), "/bins/b.bin");
    EXPECT_EQ(reread.table().cell(2, 0), "/bins/c.bin");
    EXPECT_EQ(reread.linkRowCount(), 2);

    // Removing the only row leaves the empty row the list starts with; a row that is not
    // there changes nothing.
    ASSERT_TRUE(first.RemoveLink("/bins/b.bin", "/defs/b.def").ok());
    ASSERT_TRUE(first.RemoveLink("/bins/c.bin", "/defs/c.def").ok());
    ASSERT_TRUE(first.RemoveLink("/bins/none.bin", "/defs/c.def").ok());
    ASSERT_TRUE(reread.LoadLinkList(file).ok());
    EXPECT_EQ(reread.table().rowCount(), 2);
    EXPECT_EQ(reread.table().cell(1, 0), "");
}

// The change reads the file first; when that fails the message names the path, the file keeps its
// damaged bytes and the in-memory table is left as it was.
TEST(LinkList, AChangeToADamagedFileIsRefusedAndWritesNothing) {
    TempDir dir;
    const auto file = dir / "eec_def.cfg";
    DefLinkList links;
    ASSERT_TRUE(links.LoadLinkList(file).ok());
    ASSERT_TRUE(links.AddLink("/bins/a.bin", "/defs/a.def").ok());
    const std::vector<unsigned char> damaged = {2, 0, 0, 0, 2, 0};
    writeBytes(file, damaged);

    const Status st = links.AddLink("/bins/b.bin", "/defs/b.def");
    ASSERT_FALSE(st.ok());
    EXPECT_NE(st.message().find(file.string()), std::string::npos) << st.message();
    EXPECT_EQ(readBytes(file), damaged);
    EXPECT_EQ(links.FindLinkedDef("/bins/a.bin"), "/defs/a.def"); // the table as it was
    EXPECT_FALSE(links.IsBinLinked("/bins/b.bin"));
}

// Each damaged file is copied byte for byte to the first free name: .damaged, then .damaged.1,
// then .damaged.2, because the earlier copies remain. The notice names the fault, the copy, the
// file and the fresh empty list, which is written back so a later LoadLinkList succeeds. A sound
// file loads with no notice and an empty keptAs.
TEST(LinkList, ADamagedFileIsSetAsideWhenABinIsOpened) {
    TempDir dir;
    const auto file = dir / "eec_def.cfg";
    TextGrid threeCols(2, 3);
    const Bytes foreign = encodeContainer(threeCols);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* says;
        const char* keptAs;
    };
    // Run in order: each case finds the copies the earlier ones kept.
    const std::vector<Case> cases = {
        {"empty", {}, "empty file", "eec_def.cfg.damaged"},
        {"cut short", {2, 0, 0, 0, 2, 0, 0, 0, 23, 0}, "past the end", "eec_def.cfg.damaged.1"},
        {"three columns", std::vector<unsigned char>(foreign.begin(), foreign.end()),
         "3 columns instead of 2", "eec_def.cfg.damaged.2"},
    };
    for (const Case& c : cases) {
        writeBytes(file, c.bytes);
        DefLinkList links;
        const Result<LinkListOpening> opened = links.loadForOpening(file);
        ASSERT_TRUE(opened.ok()) << c.what << ": " << opened.message();
        EXPECT_EQ(opened->keptAs, dir / c.keptAs) << c.what;
        EXPECT_EQ(readBytes(dir / c.keptAs), c.bytes) << c.what << ": kept byte for byte";
        for (const std::string& part : {std::string(c.says), (dir / c.keptAs).string(),
                                        file.string(), std::string("empty link list")})
            EXPECT_NE(opened->notice.find(part), std::string::npos) << opened->notice;
        // An empty list was started, and written, so the next open goes through.
        EXPECT_EQ(links.linkRowCount(), 1);
        DefLinkList reread;
        ASSERT_TRUE(reread.LoadLinkList(file).ok()) << c.what;
        EXPECT_EQ(reread.table().cell(0, 0), "EEC IV or V BINARY FILE");
    }

    // A sound file is read as it is, with no notice.
    DefLinkList sound;
    sound.setFile(file);
    ASSERT_TRUE(sound.AddLink("/bins/a.bin", "/defs/a.def").ok());
    DefLinkList opened;
    const Result<LinkListOpening> fine = opened.loadForOpening(file);
    ASSERT_TRUE(fine.ok());
    EXPECT_TRUE(fine->notice.empty());
    EXPECT_TRUE(fine->keptAs.empty());
    EXPECT_EQ(opened.FindLinkedDef("/bins/a.bin"), "/defs/a.def");
}

// A folder at the path fails with a message mentioning the folder, and nothing is renamed or
// copied. A missing path is created with no notice.
TEST(LinkList, AListThatCannotBeReadIsNotSetAside) {
    TempDir dir;
    // A folder where the file should be: nothing to keep, nothing to replace.
    const auto folder = dir / "eec_def.cfg";
    std::filesystem::create_directories(folder);
    DefLinkList links;
    const Result<LinkListOpening> opened = links.loadForOpening(folder);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.message().find("folder"), std::string::npos) << opened.message();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(dir / "eec_def.cfg.damaged"));

    // A missing file is created, as LoadLinkList does.
    const Result<LinkListOpening> created = links.loadForOpening(dir / "new.cfg");
    ASSERT_TRUE(created.ok());
    EXPECT_TRUE(created->notice.empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "new.cfg"));
}

} // namespace
} // namespace calvane
