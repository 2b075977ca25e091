// Runs `calvane-cli explore` and `calvane-cli explore auto-def` as a user would and compares
// what they print and write with the explorer core on the same bytes.

#include "../core/support/GridText.h"
#include "../core/support/SyntheticBin.h"
#include "support/CliRunner.h"

#include "defs/DefFile.h"
#include "defs/LinkList.h"
#include "explorer/AutoDef.h"
#include "explorer/ExplorerView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace calvane {
namespace {

using test::putWord;
using test::slurp;

// Every run sees the settings of its own folder, never the user's.
class ExploreCli : public test::CliFolderTest {
protected:
    // setenv with overwrite 1 replaces any value already in the environment. Settings that one
    // test writes are then read by that test's later CLI runs.
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1); }
    // Unset after each test, so no later test in the process sees this folder's path.
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
};

TEST_F(ExploreCli, PrintsTheViewWithByteOffsetsAndRowAddresses) {
    Bytes bin = test::makeFile(0xE000);
    putWord(bin, 0x7160, 0x0300); // 1.5 at point 8 with multiplier 0.5
    putWord(bin, 0x7162, 0xFFFF); // -1 as a signed Y
    test::writeBytes(dir / "a9l.bin", bin);
    const auto run =
        cli({"explore", "a9l.bin", "--addr", "7160", "--rows", "2", "--cols", "2", "--type",
             "2 Unsigned Bytes", "--type2", "Signed", "--xbp", "8", "--mult", "0.5"});
    ASSERT_EQ(run.status, 0) << run.err;
    // fields mirror the options given to the CLI so the core's own loadView can be run. gridText
    // renders that grid as the text explore is expected to print.
    explorer::ExplorerFields fields;
    fields.rows = "2";
    fields.data_type = "2 Unsigned Bytes";
    fields.data_type2 = "Signed";
    fields.xbp = "8";
    fields.multiplier = "0.5";
    EXPECT_EQ(run.out, test::gridText(explorer::loadView(bin, fields).grid));
    // Keeps the text up to the second newline. That is the header row of byte offsets 0 and 2 for
    // the two 2-byte columns, then row 7160. There, 0x0300 = 768 over 2^8 is 3, and 3 × 0.5 = 1.5.
    // 0xFFFF read as Signed is -1, and -1 × 0.5 = -0.5.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n', run.out.find('\n') + 1) + 1),
              "\t0\t2\n7160\t1.5\t-0.5\n");
}

TEST_F(ExploreCli, ShortTypeNamesReadAsTheListsTexts) {
    Bytes bin = test::makeFile(0x400);
    test::writeBytes(dir / "small.bin", bin);
    // Case does not matter for either form: S16 and "2 unsigned bytes" must print what s8 and u8
    // style names do for their types.
    const std::vector<std::pair<std::string, std::string>> types = {
        {"s8", "1 Signed Byte"},
        {"u8", "1 Unsigned Byte"},
        {"S16", "2 Signed Bytes"},
        {"u16", "2 unsigned bytes"},
    };
    for (const auto& [shortName, text] : types) {
        // With 2-byte types, 3 rows of two words from 3F0 end at 0x3FC, inside the 0x400-byte
        // file. From 3FA the same 12 bytes would end at 0x406, which is why the check after the
        // loop expects 0x400 - 12 = 0x3F4.
        const auto byShort =
            cli({"explore", "small.bin", "--addr", "3F0", "--rows", "3", "--type", shortName});
        const auto byText =
            cli({"explore", "small.bin", "--addr", "3F0", "--rows", "3", "--type", text});
        ASSERT_EQ(byShort.status, 0) << byShort.err;
        EXPECT_EQ(byShort.out, byText.out) << shortName;
    }
    // 3 rows of 2 words from 3FA would run past the end: pulled back to 3F4.
    EXPECT_EQ(cli({"explore", "small.bin", "--addr", "3FA", "--rows", "3", "--type", "u16"})
                  .out.substr(0, 10),
              "\t0\t2\n03F4\t");
}

TEST_F(ExploreCli, AWrongTypeIsAUsageErrorAndAMissingBinAFailure) {
    test::writeBytes(dir / "small.bin", Bytes(0x10));
    // A type name outside the list exits with 2 and is quoted in the message. A bin that cannot be
    // read exits with 1 and is named.
    const auto wrongType = cli({"explore", "small.bin", "--type", "3 Bytes"});
    EXPECT_EQ(wrongType.status, 2);
    EXPECT_NE(wrongType.err.find("3 Bytes"), std::string::npos);
    EXPECT_EQ(cli({"explore", "small.bin", "--type2", "Maybe"}).status, 2);
    const auto missing = cli({"explore", "missing.bin"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("missing.bin"), std::string::npos);
}

// A bin, its definition and link list, and a sibling bin with everything 0x40 bytes later.
class ExploreAutoDefCli : public ExploreCli {
protected:
    void SetUp() override {
        ExploreCli::SetUp();
        // A constant seed gives the same bytes on every run. Random content makes each tag's bytes
        // unlikely to occur at any other offset, so the port finds them only where they were
        // copied.
        std::mt19937 generator(11);
        bin.resize(0x8000);
        for (auto& b : bin)
            b = static_cast<std::uint8_t>(generator());
        // other is 0x40 bytes of 0x5A followed by the whole bin, so every tag of the bin sits 0x40
        // later in the sibling.
        other.assign(0x40, 0x5A);
        other.insert(other.end(), bin.begin(), bin.end());
        test::writeBytes(dir / "a9l.bin", bin);
        test::writeBytes(dir / "a9l_2.bin", other);
        std::filesystem::create_directories(dir / "definitions");
        DefFile def;
        // One row before the tags, which appendRow then places at rows 1 to 3: a Function at 1000,
        // a Table at 2000 and a Scalar at 3000.
        def.cells().resize(1, kDefColumnCount);
        def.cells().appendRow({"maf_transfer", "1000", "2", "0", "1", "12", "0", "30", "2", "", "",
                               "", "", "", "", "Function", "1", "0.01", "1"});
        def.cells().appendRow({"spark_base", "2000", "1", "0", "0", "0", "0", "12", "16", "", "",
                               "1000", "", "", "", "Table", "0.25", "1", "1"});
        def.cells().appendRow({"idle_rpm", "3000", "2", "0", "0", "0", "0", "1", "1", "", "", "",
                               "", "", "", "Scalar", "0.25", "1", "1"});
        // Called after the rows are appended and before the definition is saved.
        def.rebuildIndexes();
        ASSERT_TRUE(SaveDefFile(def, dir / "definitions" / "a9l.def"));
        DefLinkList links;
        // The link row is how auto-def finds the source bin's definition. Without it the run
        // fails, as the unlinked test shows.
        links.addLinkRow(path("a9l.bin"), path("definitions/a9l.def"));
        ASSERT_TRUE(links.SaveLinkList(dir / "links.cfg"));
    }

    Bytes bin;
    Bytes other;
};

TEST_F(ExploreAutoDefCli, WritesTheReportAndAutoGenAsTheCoreDoes) {
    // The source bin comes first, then the bin to port to. The link list is read from --links.
    const auto run = cli({"explore", "auto-def", "a9l.bin", "a9l_2.bin", "--links", "links.cfg"});
    ASSERT_EQ(run.status, 0) << run.err;
    // stdout names the two files written: the report beside the target bin with its extension
    // replaced by .TXT, and auto_gen.def in the source definition's folder.
    EXPECT_EQ(run.out, path("a9l_2.TXT") + "\n" + path("definitions/auto_gen.def") + "\n");

    // Reads the saved definition back from disk, so the core gets what the CLI read rather than
    // the DefFile built in SetUp.
    const auto def = readDefinitionFile(dir / "definitions" / "a9l.def");
    ASSERT_TRUE(def);
    // The core, run on the same bytes and paths; the CLI's files must match what it returns.
    const explorer::PortedRows core =
        explorer::portByBlocks(bin, path("a9l.bin"), other, path("a9l_2.bin"), *def, {});
    const std::string report = slurp(dir / "a9l_2.TXT");
    // The report begins with the core's report text. The CLI writes more after it, starting with
    // the Start line.
    EXPECT_EQ(report.substr(0, core.report.size()), core.report);
    // spark_base moved from 2000 to 2040, the 0x40 shift, which the report shows as 40+.
    EXPECT_NE(core.report.find("spark_base   addr=2040  40+\n"), std::string::npos);
    EXPECT_EQ(report.substr(core.report.size(), 11), "Start    : ");
    const auto written = readDefinitionFile(dir / "definitions" / "auto_gen.def");
    ASSERT_TRUE(written) << written.message();
    EXPECT_EQ(written->cells(), core.def.cells());
}

TEST_F(ExploreAutoDefCli, TheSetupsBlockSensitivityDecidesWhatIsFound) {
    // The table is found by its first rows only; with 13 asked for, 12 rows cannot match.
    ASSERT_EQ(cli({"settings", "set", "TableSens", "13"}).status, 0);
    ASSERT_EQ(cli({"explore", "auto-def", "a9l.bin", "a9l_2.bin", "--links", "links.cfg"}).status,
              0);
    const std::string report = slurp(dir / "a9l_2.TXT");
    EXPECT_NE(report.find("maf_transfer   addr=1040  40+\n"), std::string::npos);
    EXPECT_NE(report.find("spark_base   addr=2040  40+\n"), std::string::npos);

    // 0x40 + 0x2000 + 16 × 11 is the first byte of spark_base's twelfth 16-byte row in the
    // sibling. XOR with 0xFF makes it differ, whatever it held.
    other[0x40 + 0x2000 + 16 * 11] ^= 0xFF; // the 12th row differs
    test::writeBytes(dir / "a9l_2.bin", other);
    ASSERT_EQ(cli({"explore", "auto-def", "a9l.bin", "a9l_2.bin", "--links", "links.cfg"}).status,
              0);
    // With 13 asked for, the changed row keeps spark_base from being found.
    EXPECT_EQ(slurp(dir / "a9l_2.TXT").find("spark_base"), std::string::npos);
    // With 10, only the first rows, which still match, are compared, so the table is found at 2040
    // again.
    ASSERT_EQ(cli({"settings", "set", "TableSens", "10"}).status, 0);
    ASSERT_EQ(cli({"explore", "auto-def", "a9l.bin", "a9l_2.bin", "--links", "links.cfg"}).status,
              0);
    EXPECT_NE(slurp(dir / "a9l_2.TXT").find("spark_base   addr=2040  40+\n"), std::string::npos);
}

TEST_F(ExploreAutoDefCli, AnUnlinkedBinOrAMissingLinkListFails) {
    const auto unlinked =
        cli({"explore", "auto-def", "a9l_2.bin", "a9l.bin", "--links", "links.cfg"});
    EXPECT_EQ(unlinked.status, 1);
    EXPECT_NE(unlinked.err.find("a9l_2.bin"), std::string::npos);
    const auto noList = cli({"explore", "auto-def", "a9l.bin", "a9l_2.bin", "--links", "no.cfg"});
    // A missing link list fails without being created, and no auto_gen.def is written.
    EXPECT_EQ(noList.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "no.cfg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "definitions" / "auto_gen.def"));
}

// The bundled 56 KB bin ported to its 64 KB chip file: the definition's addresses are image
// offsets, and so are the rows written; every tag is found where it was.
TEST_F(ExploreCli, AutoDefToA64kCopyOfA56kBinKeepsEveryAddress) {
    // CALVANE_SOURCE_DIR is the source tree, where the bundled example bin and definition are
    // read.
    const std::filesystem::path examples = std::filesystem::path(CALVANE_SOURCE_DIR) / "examples";
    const Bytes bank = test::readBytes(examples / "bins/eec4_a9l.bin");
    // 0x2000 bytes of 0xFF followed by the 0xE000-byte bank give a 0x10000-byte chip file with the
    // bank at 0x2000.
    Bytes chip(0x2000, 0xFF);
    chip.insert(chip.end(), bank.begin(), bank.end());
    test::writeBytes(dir / "a9l.bin", bank);
    test::writeBytes(dir / "a9l_64k.bin", chip);
    // The definition is copied beside the bins, so auto_gen.def is written in this folder too.
    std::filesystem::copy_file(examples / "definitions/A9L.def", dir / "A9L.def");
    DefLinkList links;
    links.addLinkRow(path("a9l.bin"), path("A9L.def"));
    ASSERT_TRUE(links.SaveLinkList(dir / "links.cfg"));

    const auto run = cli({"explore", "auto-def", "a9l.bin", "a9l_64k.bin", "--links", "links.cfg"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto source = readDefinitionFile(dir / "A9L.def");
    const auto written = readDefinitionFile(dir / "auto_gen.def");
    ASSERT_TRUE(source && written);
    ASSERT_EQ(written->tagCount(), source->tagCount());
    // Tag rows are numbered from 1 to tagCount, and each must keep its name and its address.
    for (int r = 1; r <= source->tagCount(); ++r) {
        EXPECT_EQ(written->cell(r, colNAME), source->cell(r, colNAME));
        // The addresses are equal because ADDR holds image offsets and the 64 KB file's image is
        // the same bank, so the 0x2000 bytes of fill shift nothing.
        EXPECT_EQ(written->readTagFields(r).addr, source->readTagFields(r).addr)
            << source->cell(r, colNAME);
    }
    const std::string report = slurp(dir / "a9l_64k.TXT");
    // 0- in the report means the tag was found with no shift.
    EXPECT_NE(report.find("maf_transfer_function   addr=6E5A  0-\n"), std::string::npos) << report;
}

} // namespace
} // namespace calvane
