// Damaged definition and link list files, through every reader of the container: each is
// refused with a message naming the file, leaves what the reader held as it was, and never
// allocates for counts the file cannot hold.

#include "defs/DefFile.h"
#include "defs/LinkList.h"
#include "defs/PlainContainer.h"
#include "defs/Scramble.h"
#include "support/DamagedContainers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace calvane {
namespace {

namespace fs = std::filesystem;

using test::ContainerBuilder;
using test::Damage;
using test::damagedContainers;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

using Reader = std::function<Status(const fs::path&)>;

// Each reader of a container file, on a holder that already holds something: a refusal must
// leave it as it was.
std::vector<std::pair<const char*, Reader>> readers() {
    return {
        {"readDefinitionRows",
         [](const fs::path& file) { return readDefinitionRows(file).status(); }},
        {"readDefinitionFile",
         [](const fs::path& file) { return readDefinitionFile(file).status(); }},
        {"LoadDefFile",
         [](const fs::path& file) {
             DefFile def;
             def.cells().setCell(1, colNAME, "kept");
             const Status st = LoadDefFile(def, file).status();
             EXPECT_EQ(def.cell(1, colNAME), "kept") << file;
             return st;
         }},
        {"LoadLinkList",
         [](const fs::path& file) {
             DefLinkList links;
             links.addLinkRow("/kept.bin", "/kept.def");
             const Status st = links.LoadLinkList(file);
             EXPECT_EQ(links.FindLinkedDef("/kept.bin"), "/kept.def") << file;
             return st;
         }},
    };
}

TEST(ContainerDamage, EveryReaderRefusesEveryDamagedContainer) {
    TempDir dir;
    const auto cases = damagedContainers();
    for (const Damage& d : cases) {
        const Result<TextGrid> decoded = decodeContainer(d.plain, "mem.cfg");
        EXPECT_FALSE(decoded.ok()) << d.what;
        EXPECT_NE(decoded.message().find("mem.cfg"), std::string::npos) << d.what;

        // As the plain file, and as a scrambled definition carrying it.
        const fs::path plain = dir / "damaged.cfg";
        const fs::path scrambled = dir / "damaged.def";
        writeBytes(plain, d.plain);
        const Bytes wrapped = scrambleBytes(d.plain);
        writeBytes(scrambled, std::vector<unsigned char>(wrapped.begin(), wrapped.end()));
        for (const fs::path& file : {plain, scrambled}) {
            const auto before = readBytes(file);
            for (const auto& [name, read] : readers()) {
                if (file == scrambled && std::string(name) == "LoadLinkList")
                    continue; // a link list is never scrambled
                const Status st = read(file);
                EXPECT_FALSE(st.ok()) << name << ": " << d.what;
                EXPECT_NE(st.message().find(file.string()), std::string::npos)
                    << name << ": " << st.message();
            }
            EXPECT_EQ(readBytes(file), before) << d.what << ": a refused file is not rewritten";
        }
    }
}

TEST(ContainerDamage, CountsAreRefusedForWhatTheyAre) {
    struct Case {
        Bytes plain;
        const char* says;
    };
    using B = ContainerBuilder;
    const std::vector<Case> cases = {
        {{}, "empty file"},
        {B().counts(0x7FFFFFFF, 0).build(), "2147483647 rows but no columns"},
        {B().counts(1, 0x7FFFFFFF).build(), "run past the end"},
        {B().counts(-1, 2).build(), "negative"},
        {B().counts(1, 2).int32(9).text("ab").int32(0).build(), "a cell runs past the end"},
    };
    for (const Case& c : cases) {
        const Result<TextGrid> decoded = decodeContainer(c.plain, "x.cfg");
        ASSERT_FALSE(decoded.ok()) << c.says;
        EXPECT_NE(decoded.message().find(c.says), std::string::npos) << decoded.message();
    }
    // A container with no rows and no columns holds nothing, and is not damaged.
    const Result<TextGrid> nothing = decodeContainer(B().counts(0, 0).build(), "x.cfg");
    ASSERT_TRUE(nothing.ok()) << nothing.message();
    EXPECT_EQ(nothing->rowCount(), 0);
}

TEST(ContainerDamage, AWrongColumnCountIsRefusedBeforeTheCellsAreRead) {
    // 3 columns whose cells would run past the end: the column count is what is reported
    // once the counts fit the data, and the kind of file is named.
    TextGrid three(2, 3);
    const Bytes threeColumns = encodeContainer(three);
    const Result<TextGrid> asLinks = decodeContainer(threeColumns, "eec_def.cfg", 2, "link list");
    ASSERT_FALSE(asLinks.ok());
    EXPECT_NE(asLinks.message().find("eec_def.cfg: 3 columns instead of 2: not a link list"),
              std::string::npos)
        << asLinks.message();
    const Result<TextGrid> asDef = decodeContainer(threeColumns, "a.def", 19, "definition file");
    ASSERT_FALSE(asDef.ok());
    EXPECT_NE(asDef.message().find("3 columns instead of 19: not a definition file"),
              std::string::npos);
    EXPECT_TRUE(decodeContainer(threeColumns, "x", 3, "table").ok());
}

TEST(ContainerDamage, CutScrambledFilesAreRefusedAtEveryField) {
    TempDir dir;
    DefFile def;
    def.cells().setCell(1, colNAME, "idle_rpm");
    const Bytes plain = def.plainContainer();
    const Bytes whole = scrambleBytes(plain);
    const std::size_t n = plain.size();
    // The ends of each field of the layout: marker, filler, skipped bytes, the unmasked last
    // byte, the body, the second filler and the trailer.
    std::vector<std::size_t> cuts;
    for (const std::size_t edge :
         {std::size_t{0}, std::size_t{7}, std::size_t{4102}, std::size_t{4106}, std::size_t{4108},
          4108 + 2 * n, 8203 + 2 * n, whole.size()})
        for (const std::size_t at : {edge - 1, edge, edge + 1})
            if (at < whole.size()) // edge - 1 wraps for the first edge
                cuts.push_back(at);
    cuts.push_back(4108 + n); // the middle of the body
    for (const std::size_t length : cuts) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
        const fs::path file = dir / "cut.def";
        writeBytes(file, std::vector<unsigned char>(cut.begin(), cut.end()));
        const auto read = readDefinitionRows(file);
        EXPECT_FALSE(read.ok()) << "cut to " << length << " bytes";
        EXPECT_NE(read.message().find("cut.def"), std::string::npos) << read.message();
    }
    // Unscrambling alone names the missing trailer.
    const Result<Bytes> noTrailer =
        unscrambleBytes(Bytes(whole.begin(), whole.end() - 2), "cut.def");
    ASSERT_FALSE(noTrailer.ok());
    EXPECT_NE(noTrailer.message().find("trailer"), std::string::npos) << noTrailer.message();
}

} // namespace
} // namespace calvane
