// calvane-cli tag: list, show, set and edit on the bundled example bins, and the error exits.

#include "../core/support/TempDir.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace calvane {
namespace {

using test::CliRun;
using test::readBytes;
using test::runCli;
using test::TempDir;

// getline drops a final empty piece, so "a\tb\t" gives {"a", "b"} and an empty text gives no
// parts. Empty pieces in the middle are kept: "a\t\tb" gives {"a", "", "b"}.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, by))
        parts.push_back(part);
    return parts;
}

// The trailing slash lets SetUp append "bins/" and "definitions/" directly.
const std::string kExamples = std::string(CALVANE_SOURCE_DIR) + "/examples/";

// Each test gets its own TempDir holding copies of three example bins and two definitions. The CLI
// runs inside that folder, so files given by bare name resolve there.
class TagCli : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* bin : {"eec4_a9l.bin", "eec4_a9l_64k.bin", "eec5_two_bank.bin"})
            std::filesystem::copy_file(kExamples + "bins/" + bin, dir / bin);
        for (const char* def : {"A9L.def", "X3Z.def"})
            std::filesystem::copy_file(kExamples + "definitions/" + def, dir / def);
    }

    CliRun cli(const std::vector<std::string>& words) { return runCli(dir.path(), words); }

    // The grid `tag show` prints for a tag of the A9L example in `bin`, cells by row.
    std::vector<std::vector<std::string>> grid(const std::string& bin, const std::string& tag) {
        // This helper returns a value, and gtest's ASSERT_* macros only work in void functions, so
        // a failed run is recorded with EXPECT and parsing goes on.
        const CliRun run = cli({"tag", "show", bin, "A9L.def", tag});
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::vector<std::string>> rows;
        // Dropping the units and status lines leaves the header row at index 0 and the row labels
        // in column 0. The tab appended to each line keeps a trailing empty cell that split would
        // otherwise drop: "x\t" becomes "x\t\t", which gives {"x", ""}.
        for (const auto& line : split(run.out, '\n'))
            if (line.rfind("units: ", 0) != 0 && line.rfind("status: ", 0) != 0)
                rows.push_back(split(line + "\t", '\t'));
        return rows;
    }

    // As a member, the temporary folder exists before SetUp copies into it and lasts until the
    // fixture is destroyed.
    TempDir dir;
};

TEST_F(TagCli, ListGivesEveryTagInTreeOrderAndLeavesTheDefinitionAlone) {
    const auto before = readBytes(dir / "A9L.def");
    const CliRun run = cli({"tag", "list", "eec4_a9l.bin", "A9L.def"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The expected text fixes the tree order of the definition's tags, not an alphabetical order.
    EXPECT_EQ(run.out, "x_fuel_ect\tFuel\tFunction\n"
                       "y_fuel_load\tFuel\tFunction\n"
                       "fuel_open_loop_table\tFuel\tTable\n"
                       "fuel_injector_slope\tFuel\tScalar\n"
                       "fuel_injector_offset\tFuel\tFunction\n"
                       "fuel_warmup_multiplier\tFuel\tFunction\n"
                       "x_spark_rpm\tSpark\tFunction\n"
                       "y_spark_load\tSpark\tFunction\n"
                       "spark_base_table\tSpark\tTable\n"
                       "spark_ect_adder\tSpark\tFunction\n"
                       "maf_transfer_function\tAirFlow\tFunction\n"
                       "idle_rpm_drive\tAirFlow\tScalar\n"
                       "idle_rpm_neutral\tAirFlow\tScalar\n"
                       "isc_ect_rpm_adder\tAirFlow\tFunction\n"
                       "egr_enable_ect\tEmissions\tScalar\n"
                       "egr_rpm_rate\tEmissions\tFunction\n"
                       "hego_switch_volts\tEmissions\tScalar\n"
                       "rev_limiter_rpm\tMiscellaneous\tScalar\n"
                       "speed_limiter_mph\tMiscellaneous\tScalar\n"
                       "fan_high_speed_ect\tMiscellaneous\tScalar\n");
    // The byte-for-byte comparison shows that listing never rewrites the definition file.
    EXPECT_EQ(readBytes(dir / "A9L.def"), before);

    const CliRun x3z = cli({"tag", "list", "eec5_two_bank.bin", "X3Z.def"});
    ASSERT_EQ(x3z.status, 0) << x3z.err;
    // The two adjacent lines show the Transmission group following AirFlow's last tag in the X3Z
    // listing.
    EXPECT_NE(x3z.out.find("isc_ect_rpm_adder\tAirFlow\tFunction\n"
                           "trans_shift_12_mph\tTransmission\tFunction\n"),
              std::string::npos);
}

TEST_F(TagCli, ShowPrintsTheGridUnitsAndStatusLine) {
    // The tag is asked for as "Spark_Base_Table" but is reported as spark_base_table, so the
    // lookup ignores case.
    const CliRun table = cli({"tag", "show", "eec4_a9l.bin", "A9L.def", "Spark_Base_Table"});
    ASSERT_EQ(table.status, 0) << table.err;
    const auto lines = split(table.out, '\n');
    // 13 lines are the column header, the 10 rows of the 10x12 table, the units line and the
    // status line.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "\t500\t800\t1000\t1250\t1500\t2000\t2500\t3000\t3500\t4000\t5000\t6000");
    EXPECT_EQ(lines[1], "0.125\t14\t17.5\t19.5\t22\t24.5\t28.5\t32\t34.5\t36.5\t37.5\t38\t37.5");
    EXPECT_EQ(lines[10], "1.000\t8\t11\t12.5\t14.5\t16.5\t19.5\t22.5\t24.5\t26\t27\t27\t26.5");
    EXPECT_EQ(lines[11], "units:  [deg BTDC]");
    EXPECT_EQ(lines[12], "status:   spark_base_table  addr=7488[10x12] "
                         "row_label=7430[x_spark_rpm] col_label=7460[y_spark_load] size=1 "
                         "type=Table xbp=1 ybp=0 xmult=1.00 ymult=1.00");

    const CliRun scalar = cli({"tag", "show", "eec4_a9l.bin", "A9L.def", "fuel_injector_slope"});
    // A Scalar prints only its value, then "units: " with no units after it.
    EXPECT_EQ(scalar.out, "18.9994812011719\nunits: \nstatus:   fuel_injector_slope  "
                          "addr=7062[1x1] size=2 type=Scalar xbp=21 xmult=3600.00\n");

    const CliRun function =
        cli({"tag", "show", "eec5_two_bank.bin", "X3Z.def", "trans_shift_12_mph"});
    // A Function prints its header row and then one input/output pair per line.
    EXPECT_EQ(function.out, "TP\tMPH\n100\t42\n80\t35\n60\t26\n40\t18\n20\t12\n0\t10\n"
                            "units: [%] [mph]\n"
                            "status:   trans_shift_12_mph  addr=FA2C[6x2] size=2 "
                            "type=Function xbp=7 ybp=7 xmult=1.00 ymult=1.00\n");
}

TEST_F(TagCli, SetStoresOneCellAndWritesTheImage) {
    const auto original = readBytes(dir / "eec4_a9l.bin");
    const CliRun run = cli({"tag", "set", "eec4_a9l.bin", "A9L.def", "spark_base_table", "1", "2",
                            "-5.5", "-o", "out.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const auto out = readBytes(dir / "out.bin");
    ASSERT_EQ(out.size(), original.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != original[i])
            changed.push_back(i);
    // Grid cell (row 1, column 2) is tag cell (0, 1) of the 12-column, 1-byte table, so it sits at
    // 0x7488 + 0*12 + 1 = 0x7489. No other byte may differ.
    EXPECT_EQ(changed, std::vector<std::size_t>{0x7489});
    EXPECT_EQ(out[0x7489], 0xF5); // -11 in half degrees
    EXPECT_EQ(grid("out.bin", "spark_base_table")[1][2], "-5.5");
    // Writing with -o leaves the input image as it was.
    EXPECT_EQ(readBytes(dir / "eec4_a9l.bin"), original);
}

TEST_F(TagCli, SetReportsClampedCellsButSucceeds) {
    const CliRun run = cli({"tag", "set", "eec4_a9l.bin", "A9L.def", "spark_base_table", "1", "1",
                            "100", "-o", "out.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    // 100 degrees is 200 half degrees, which is past the byte's 127. The value is cut to 127,
    // reported on stderr, and the command still exits 0.
    EXPECT_EQ(run.err, "clamped: row 1 col 1: 200 -> 127\n");
    // Grid cell (1, 1) is the table's first byte, at 0x7488.
    EXPECT_EQ(readBytes(dir / "out.bin")[0x7488], 0x7F);
}

TEST_F(TagCli, OutputIsTheImageLengthEvenForAChipImage) {
    const CliRun run = cli({"tag", "set", "eec4_a9l_64k.bin", "A9L.def", "rev_limiter_rpm", "0",
                            "0", "6500", "-o", "out.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto out = readBytes(dir / "out.bin");
    // The written file has the 0xE000-byte image length, whatever the length of the chip file that
    // was read.
    ASSERT_EQ(out.size(), 0xE000u);
    // A Scalar's grid has no header row, so [0][0] is its value.
    EXPECT_EQ(grid("out.bin", "rev_limiter_rpm")[0][0], "6500");
}

TEST_F(TagCli, EditRunsEachOperationOnTheSelection) {
    struct Case {
        std::string op;
        std::string amount;
        std::string sel;
        std::string tag;
        int row;
        std::vector<std::string> cells; // grid row `row` from column 1 on, after the edit
    };
    // Each case reads the original bin and overwrites out.bin. The selection runs from column 1 to
    // 3 of row 1, with column 4 left out, so its 22 must stay unchanged. Results land on
    // half-degree steps at or below the exact value: 14 × 1.1 = 15.4 shows as 15. smooth-across
    // keeps the ends 14 and 22 and fills 14 + 8/3 ≈ 16.67 → 16.5 and 14 + 16/3 ≈ 19.33 → 19.
    const std::vector<Case> cases = {
        {"add", "2", "1,1,3,1", "spark_base_table", 1, {"16", "19.5", "21.5", "22"}},
        {"sub", "1", "1,1,3,1", "spark_base_table", 1, {"13", "16.5", "18.5", "22"}},
        {"addpct", "10", "1,1,3,1", "spark_base_table", 1, {"15", "19", "21", "22"}},
        {"subpct", "50", "2,1,3,1", "spark_base_table", 1, {"14", "8.5", "9.5", "22"}},
        {"fill", "3", "1,1,3,1", "spark_base_table", 1, {"3", "3", "3", "22"}},
        {"smooth-across", "", "1,1,4,1", "spark_base_table", 1, {"14", "16.5", "19", "22"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = {"tag", "edit",  "eec4_a9l.bin", "A9L.def", c.tag,
                                          c.op,  "--sel", c.sel,          "-o",      "out.bin"};
        if (!c.amount.empty())
            words.insert(words.end(), {"--amount", c.amount});
        const CliRun run = cli(words);
        ASSERT_EQ(run.status, 0) << c.op << ": " << run.err;
        const auto rows = grid("out.bin", c.tag);
        // This guards the index used on the next line.
        ASSERT_GT(rows.size(), static_cast<std::size_t>(c.row)) << c.op;
        // Only the first four data cells of the row (grid columns 1 to 4) are compared.
        EXPECT_EQ(std::vector<std::string>(rows[c.row].begin() + 1, rows[c.row].begin() + 5),
                  c.cells)
            << c.op;
    }

    // Down a Function's output column: 981 and 675 at rows 3 and 6 give 879 and 777 between.
    const CliRun down = cli({"tag", "edit", "eec4_a9l.bin", "A9L.def", "maf_transfer_function",
                             "smooth-down", "--sel", "1,3,1,6", "-o", "out.bin"});
    ASSERT_EQ(down.status, 0) << down.err;
    const auto maf = grid("out.bin", "maf_transfer_function");
    EXPECT_EQ((std::vector<std::string>{maf[3][1], maf[4][1], maf[5][1], maf[6][1]}),
              (std::vector<std::string>{"981", "879", "777", "675"}));
    EXPECT_EQ(maf[4][0], "4.599853515625"); // inputs untouched
}

TEST_F(TagCli, EditWithoutAnAmountUsesTwoAndReportsClamping) {
    const CliRun run = cli({"tag", "edit", "eec4_a9l.bin", "A9L.def", "speed_limiter_mph", "add",
                            "--sel", "0,0,0,0", "-o", "out.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The value is read from the untouched input image, and stoi expects a whole number there.
    const std::string before = grid("eec4_a9l.bin", "speed_limiter_mph")[0][0];
    EXPECT_EQ(grid("out.bin", "speed_limiter_mph")[0][0], std::to_string(std::stoi(before) + 2));

    const CliRun clamped = cli({"tag", "edit", "eec4_a9l.bin", "A9L.def", "speed_limiter_mph",
                                "add", "--amount", "1000", "--sel", "0,0,0,0", "-o", "big.bin"});
    ASSERT_EQ(clamped.status, 0) << clamped.err;
    // An amount of 1000 is cut to the grid's 255 and reported, and the command still succeeds.
    EXPECT_EQ(clamped.err.rfind("clamped: row 0 col 0: ", 0), 0u) << clamped.err;
    EXPECT_EQ(grid("big.bin", "speed_limiter_mph")[0][0], "255");
}

TEST_F(TagCli, DefectsFailWithOneLineNamingTheFileAndTag) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> named;
    };
    // The spark table has 10 data rows, so grid row 11 is outside it, and grid row 0 is the header
    // row. A selection that reaches row or column 0 is refused as outside the data cells.
    const std::vector<Case> cases = {
        {{"tag", "show", "eec4_a9l.bin", "A9L.def", "no_such_tag"}, {"A9L.def", "no_such_tag"}},
        {{"tag", "list", "none.bin", "A9L.def"}, {"none.bin"}},
        {{"tag", "list", "eec4_a9l.bin", "none.def"}, {"none.def"}},
        {{"tag", "set", "eec4_a9l.bin", "A9L.def", "spark_base_table", "11", "1", "5", "-o",
          "out.bin"},
         {"A9L.def", "spark_base_table", "outside the grid"}},
        {{"tag", "set", "eec4_a9l.bin", "A9L.def", "spark_base_table", "0", "3", "5", "-o",
          "out.bin"},
         {"A9L.def", "spark_base_table", "header"}},
        {{"tag", "edit", "eec4_a9l.bin", "A9L.def", "spark_base_table", "fill", "--sel", "0,0,2,2",
          "-o", "out.bin"},
         {"A9L.def", "spark_base_table", "outside the data cells"}},
        {{"tag", "edit", "eec4_a9l.bin", "A9L.def", "x_spark_rpm", "fill", "--sel", "0,1,2,2", "-o",
          "out.bin"},
         {"A9L.def", "x_spark_rpm", "outside the data cells"}},
        {{"tag", "edit", "eec4_a9l.bin", "A9L.def", "nope", "add", "--sel", "1,1,1,1", "-o",
          "out.bin"},
         {"A9L.def", "nope"}},
    };
    for (const auto& c : cases) {
        const CliRun run = cli(c.words);
        // The last named part is usually the reason, so it labels the failing case.
        EXPECT_EQ(run.status, 1) << c.words[1] << " " << c.named.back();
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        for (const auto& part : c.named)
            EXPECT_NE(run.err.find(part), std::string::npos) << part << ": " << run.err;
        // A refused command writes no output image.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.bin")) << run.err;
    }
}

TEST_F(TagCli, WrongUsageExitsWith2) {
    // Wrong usage covers a missing subcommand or operand, an unknown subcommand or operation
    // ("frob", "mul"), a --sel with three numbers, and a missing --sel or -o.
    const std::vector<std::vector<std::string>> cases = {
        {"tag"},
        {"tag", "frob"},
        {"tag", "list", "eec4_a9l.bin"},
        {"tag", "show", "eec4_a9l.bin", "A9L.def"},
        {"tag", "set", "eec4_a9l.bin", "A9L.def", "spark_base_table", "1", "1", "5"},
        {"tag", "set", "eec4_a9l.bin", "A9L.def", "spark_base_table", "x", "1", "5", "-o", "o"},
        {"tag", "edit", "eec4_a9l.bin", "A9L.def", "spark_base_table", "mul", "--sel", "1,1,1,1",
         "-o", "o"},
        {"tag", "edit", "eec4_a9l.bin", "A9L.def", "spark_base_table", "add", "--sel", "1,1,1",
         "-o", "o"},
        {"tag", "edit", "eec4_a9l.bin", "A9L.def", "spark_base_table", "add", "-o", "o"},
        {"tag", "edit", "eec4_a9l.bin", "A9L.def", "spark_base_table", "add", "--sel", "1,1,1,1"},
    };
    for (const auto& words : cases) {
        const CliRun run = cli(words);
        // The word count is printed to tell the cases apart.
        EXPECT_EQ(run.status, 2) << words.size();
        EXPECT_FALSE(run.err.empty());
    }
    const CliRun help = cli({"--help"});
    // --help must mention each tag subcommand.
    for (const char* command : {"tag list", "tag show", "tag set", "tag edit"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

} // namespace
} // namespace calvane

namespace calvane {
namespace {

// A definition over the A9L example's bytes with the scalings real definitions use, made
// with `def import` from tab-separated rows.
class TagCliScalings : public TagCli {
protected:
    // The imported definition puts three tags over the table bytes at 0x7488. volts is unsigned
    // 2-byte with a long fractional multiplier, hundredths is signed (XSIGN 1) with 0.01, and
    // named has the text "96MAF" as its XMULT.
    void SetUp() override {
        TagCli::SetUp();
        std::ofstream tsv(dir / "scaled.tsv");
        tsv << "NAME\tADDR\tSIZE\tXSIGN\tYSIGN\tXBP\tYBP\tROWS\tCOLS\tROW_NAME\tROW_UNITS\t"
               "ROW_LABEL\tCOL_NAME\tCOL_UNITS\tCOL_LABEL\tTYPE\tXMULT\tYMULT\tLEVEL\n"
            << "volts\t7488\t2\t0\t0\t0\t0\t4\t6\t\t\t\t\t\t\tTable\t"
               "0.0048875855327468230694037145650049\t1\t1\n"
            << "hundredths\t7488\t2\t1\t0\t0\t0\t4\t6\t\t\t\t\t\t\tTable\t0.01\t1\t1\n"
            << "named\t7488\t1\t0\t0\t0\t0\t2\t2\t\t\t\t\t\t\tTable\t96MAF\t1\t1\n";
        // Closing flushes the rows to disk before `def import` reads the file.
        tsv.close();
        const CliRun made = cli({"def", "import", "scaled.tsv", "-o", "scaled.DEF"});
        // A failed import stops the test here, before any case runs against a missing scaled.DEF.
        ASSERT_EQ(made.status, 0) << made.err;
    }
};

TEST_F(TagCliScalings, SetChangesOnlyTheBytesOfThatCell) {
    const auto before = readBytes(dir / "eec4_a9l.bin");
    struct Case {
        const char* tag;
        const char* text;
        std::uint16_t raw;
    };
    // Cell (row 2, column 3) of the grid is tag cell (1, 2): word 8 of the table.
    for (const Case& c : {Case{"volts", "2.5", 511}, Case{"hundredths", "-1.5", 0xFF6A}}) {
        const CliRun run = cli(
            {"tag", "set", "eec4_a9l.bin", "scaled.DEF", c.tag, "2", "3", c.text, "-o", "out.bin"});
        ASSERT_EQ(run.status, 0) << run.err;
        // Each run starts from the untouched input image, so the expected image is the original
        // with only this cell's two bytes replaced.
        auto expected = before;
        // The low byte goes at the lower address, so the image holds the word little-endian.
        expected[0x7488 + 16] = static_cast<std::uint8_t>(c.raw & 0xFF);
        expected[0x7488 + 17] = static_cast<std::uint8_t>(c.raw >> 8);
        EXPECT_TRUE(readBytes(dir / "out.bin") == expected) << c.tag;
    }
}

TEST_F(TagCliScalings, RefusedTextsAndTagsWriteNothing) {
    struct Case {
        std::vector<std::string> words;
        const char* says;
    };
    // A decimal comma ("6,5e3") and plain letters are refused as cell texts. The "96MAF"
    // multiplier reads as 0, and both set and edit refuse that tag.
    const Case cases[] = {
        {{"tag", "set", "eec4_a9l.bin", "scaled.DEF", "volts", "1", "1", "6,5e3", "-o", "o.bin"},
         "\"6,5e3\" is not a number"},
        {{"tag", "set", "eec4_a9l.bin", "scaled.DEF", "volts", "1", "1", "abc", "-o", "o.bin"},
         "\"abc\" is not a number"},
        {{"tag", "set", "eec4_a9l.bin", "scaled.DEF", "named", "1", "1", "5", "-o", "o.bin"},
         "named: its multiplier XMULT reads 0"},
        {{"tag", "edit", "eec4_a9l.bin", "scaled.DEF", "named", "fill", "--sel", "1,1,2,2",
          "--amount", "3", "-o", "o.bin"},
         "named: its multiplier XMULT reads 0"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.words);
        EXPECT_EQ(run.status, 1) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // No case may leave o.bin, whether it was refused for its text or for its tag.
        EXPECT_FALSE(std::filesystem::exists(dir / "o.bin")) << c.says;
    }
}

} // namespace
} // namespace calvane
