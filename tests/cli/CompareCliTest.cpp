// calvane-cli compare: a bin against a copy changed by `tag set`, against chip files of the same
// bank, against another strategy, and the error exits.

#include "support/CliRunner.h"

#include "util/Format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace calvane {
namespace {

using test::CliRun;
using test::readBytes;
using test::writeBytes;

// The trailing slash lets a folder and a file name be joined by plain string concatenation.
const std::string kExamples = std::string(CALVANE_SOURCE_DIR) + "/examples/";
const std::filesystem::path kRealData = CALVANE_REALDATA_DIR;

// Splits on '\n' with getline, so text ending in a newline gives no empty last line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Every run sees the settings of its own folder; edits leave the checksum word alone, so the
// only bytes that change are the ones a test types.
class CompareCli : public test::CliFolderTest {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        // This must come after setenv, or the setting would be written to the user's own
        // configuration. With KeepChecksum off, tag set leaves the correction word alone.
        ASSERT_EQ(cli({"settings", "set", "KeepChecksum", "0"}).status, 0);
        for (const char* bin : {"eec4_a9l.bin", "eec4_a9l_64k.bin", "eec5_two_bank.bin"})
            std::filesystem::copy_file(kExamples + "bins/" + bin, dir / bin);
        std::filesystem::copy_file(kExamples + "definitions/A9L.def", dir / "A9L.def");
    }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    // The text of grid cell (row, col) of a tag of the A9L example in `bin`.
    std::string cell(const std::string& bin, const std::string& tag, int row, int col) {
        // Takes line `row` of the tag show output, counting from 0, and keeps the field at tab
        // position `col`. at() throws if the output has fewer lines than that.
        const CliRun run = cli({"tag", "show", bin, "A9L.def", tag});
        EXPECT_EQ(run.status, 0) << run.err;
        std::stringstream in(lines(run.out).at(static_cast<std::size_t>(row)));
        std::string text;
        for (int c = 0; c <= col; ++c)
            std::getline(in, text, '\t');
        return text;
    }

    // Types `text` into one cell of `bin` and writes the result back over it.
    void set(const std::string& bin, const std::string& tag, int row, int col,
             const std::string& text) {
        // -o names the input itself, so each edit overwrites the bin and later edits build on
        // earlier ones.
        const CliRun run = cli({"tag", "set", bin, "A9L.def", tag, std::to_string(row),
                                std::to_string(col), text, "-o", bin});
        ASSERT_EQ(run.status, 0) << run.err;
    }

    std::string plus(const std::string& value, double amount) {
        // The text is parsed, raised by amount as a long double, and formatted back, so the cell
        // is typed as text just as a user would type it.
        return formatReal(static_cast<long double>(scanReal(value)) + amount);
    }
};

TEST_F(CompareCli, ACopyChangedInThreeTagsListsExactlyThoseWithCountsAndDeltas) {
    std::filesystem::copy_file(dir / "eec4_a9l.bin", dir / "tuned.bin");
    // A table in three cells (+1, -4, -2.5 degrees), a function's output, a scalar.
    set("tuned.bin", "spark_base_table", 1, 1, "15");
    set("tuned.bin", "spark_base_table", 1, 2, "13.5");
    set("tuned.bin", "spark_base_table", 10, 3, "10");
    const std::string maf = cell("eec4_a9l.bin", "maf_transfer_function", 5, 1);
    set("tuned.bin", "maf_transfer_function", 5, 1, plus(maf, 12.5));
    const std::string idle = cell("eec4_a9l.bin", "idle_rpm_drive", 0, 0);
    set("tuned.bin", "idle_rpm_drive", 0, 0, plus(idle, -100));

    const CliRun run = cli({"compare", "eec4_a9l.bin", "tuned.bin", "--def", "A9L.def"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "spark_base_table\tSpark\t3\t4 deg BTDC\n"
                       "maf_transfer_function\tAirFlow\t1\t12.5 kg/hr\n"
                       "idle_rpm_drive\tAirFlow\t1\t100 rpm\n"
                       "outside tags: 0 bytes in 0 ranges\n"
                       "3 tags differ\n");
    EXPECT_EQ(run.err, "");

    // The tag name is given in a different case from the definition's and is still found.
    const CliRun table = cli(
        {"compare", "eec4_a9l.bin", "tuned.bin", "--def", "A9L.def", "--tag", "Spark_Base_Table"});
    ASSERT_EQ(table.status, 0) << table.err;
    const auto rows = lines(table.out);
    // The header row of rpm breakpoints plus 10 rows of the table; a changed cell reads old ->
    // new, and an unchanged cell shows a single value.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0], "\t500\t800\t1000\t1250\t1500\t2000\t2500\t3000\t3500\t4000\t5000\t6000");
    EXPECT_EQ(
        rows[1],
        "0.125\t14 -> 15\t17.5 -> 13.5\t19.5\t22\t24.5\t28.5\t32\t34.5\t36.5\t37.5\t38\t37.5");
    EXPECT_EQ(rows[10], "1.000\t8\t11\t12.5 -> 10\t14.5\t16.5\t19.5\t22.5\t24.5\t26\t27\t27\t26.5");
}

TEST_F(CompareCli, BytesOutsideEveryTagShowAsRangesAndTheLinkedDefinitionIsTheDefault) {
    auto bytes = readBytes(dir / "eec4_a9l.bin");
    // Bytes 0x0100 and 0x0101 are next to each other and form one range, and 0xDFFF forms a
    // second, giving 3 bytes in 2 ranges.
    bytes[0x0100] ^= 0xFF;
    bytes[0x0101] ^= 0xFF;
    bytes[0xDFFF] ^= 0x01;
    writeBytes(dir / "patched.bin", bytes);
    const std::string expected = "outside tags: 3 bytes in 2 ranges\n"
                                 "0100-0101\n"
                                 "DFFF-DFFF\n"
                                 "0 tags differ\n";

    const CliRun given = cli({"compare", "eec4_a9l.bin", "patched.bin", "--def", "A9L.def"});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(given.out, expected);

    // Once the bin is linked to the definition by absolute paths, compare without --def uses that
    // link and prints the same result.
    ASSERT_EQ(cli({"link", "add", path("eec4_a9l.bin"), path("A9L.def")}).status, 0);
    const CliRun linked = cli({"compare", "eec4_a9l.bin", "patched.bin"});
    ASSERT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(linked.out, expected);
}

TEST_F(CompareCli, TheSameBankAsA64KChipFileShowsNothing) {
    // The 64 KB chip file holds the same bank, so no byte differs.
    const CliRun run = cli({"compare", "eec4_a9l.bin", "eec4_a9l_64k.bin", "--def", "A9L.def"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "outside tags: 0 bytes in 0 ranges\n0 tags differ\n");
}

TEST_F(CompareCli, RealA9LAgainstIts64KAnd256KChipImagesShowsNothing) {
    if (!std::filesystem::exists(kRealData / "A9L.BIN"))
        GTEST_SKIP() << "no real data";
    const auto bank = readBytes(kRealData / "A9L.BIN");
    // The 64 KB chip is 0x2000 bytes of 0xFF followed by the real bank, and the 256 KB chip
    // repeats it four times; both must compare equal to the bare bank.
    std::vector<unsigned char> chip64(0x2000, 0xFF);
    chip64.insert(chip64.end(), bank.begin(), bank.end());
    std::vector<unsigned char> chip256;
    for (int i = 0; i < 4; ++i)
        chip256.insert(chip256.end(), chip64.begin(), chip64.end());
    writeBytes(dir / "a9l_64k.bin", chip64);
    writeBytes(dir / "a9l_256k.bin", chip256);
    for (const char* chip : {"a9l_64k.bin", "a9l_256k.bin"}) {
        const CliRun run =
            cli({"compare", (kRealData / "A9L.BIN").string(), chip, "--def", "A9L.def"});
        ASSERT_EQ(run.status, 0) << chip << ": " << run.err;
        EXPECT_EQ(run.out, "outside tags: 0 bytes in 0 ranges\n0 tags differ\n") << chip;
    }
}

TEST_F(CompareCli, TwoStrategiesSaySoFirst) {
    const CliRun run = cli({"compare", "eec4_a9l.bin", "eec5_two_bank.bin", "--def", "A9L.def"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto out = lines(run.out);
    ASSERT_GE(out.size(), 4u);
    // The notes come before the per-tag lines. The images are E000 and 1C000 bytes long, so only
    // the first E000 bytes are compared.
    EXPECT_EQ(out[0], "note: strategies differ: eec4_a9l.bin is A9L, eec5_two_bank.bin is X3Z");
    EXPECT_EQ(out[1], "note: image lengths differ: eec4_a9l.bin holds E000 bytes, "
                      "eec5_two_bank.bin 1C000; compared over the first E000");
    // Only the text from the first space onward is checked, since the count of differing tags is
    // not fixed by this test.
    EXPECT_EQ(out.back().substr(out.back().find(' ')), " tags differ");
}

TEST_F(CompareCli, ABadFileOrAnUnknownTagExitsOneWithOneLine) {
    writeBytes(dir / "empty.def", {});
    struct Case {
        std::vector<std::string> words;
        std::string named;
    };
    const std::vector<Case> cases = {
        {{"compare", "eec4_a9l.bin", "missing.bin", "--def", "A9L.def"}, "missing.bin"},
        {{"compare", "missing.bin", "eec4_a9l.bin", "--def", "A9L.def"}, "missing.bin"},
        {{"compare", "eec4_a9l.bin", "config", "--def", "A9L.def"}, "config"},
        {{"compare", "eec4_a9l.bin", "eec4_a9l.bin", "--def", "empty.def"}, "empty.def"},
        {{"compare", "eec4_a9l.bin", "eec4_a9l.bin", "--def", "A9L.def", "--tag", "nope"},
         "no tag named nope"},
    };
    // Each case must exit 1 with nothing on stdout and one line on stderr naming the file or tag.
    // The config folder stands in as a bin that is a directory.
    for (const Case& c : cases) {
        const CliRun run = cli(c.words);
        EXPECT_EQ(run.status, 1) << c.named;
        EXPECT_EQ(run.out, "") << c.named;
        EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    }
    // Only one bin is a usage error, which exits 2 rather than 1.
    EXPECT_EQ(cli({"compare", "eec4_a9l.bin"}).status, 2);
}

} // namespace
} // namespace calvane
