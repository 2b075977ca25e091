// Every number given on the command line is checked before anything is read or written: a
// text that is not the number the option takes stops the command with exit 2 and one line
// naming the option and the text, where it used to read as 0 or be cut to a limit.

#include "support/CliRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace calvane {
namespace {

using test::CliRun;

// CALVANE_SOURCE_DIR is joined to "/examples" by string-literal concatenation, so it has to expand
// to a string literal; SetUp copies its bin and definition from this folder.
const std::filesystem::path kExamples = CALVANE_SOURCE_DIR "/examples";

// Each test works in its own folder holding copies of the A9L example bin and definition under the
// short names a9l.bin and A9L.def, which are the names every case below passes to the CLI.
class NumericOptionsCli : public test::CliFolderTest {
protected:
    void SetUp() override {
        // Every run sees the settings of its own folder, never the user's.
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        std::filesystem::copy_file(kExamples / "bins" / "eec4_a9l.bin", dir / "a9l.bin");
        std::filesystem::copy_file(kExamples / "definitions" / "A9L.def", dir / "A9L.def");
    }
    // Unsetting here keeps later tests in the same process from reading settings out of this
    // test's folder.
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
};

// Each case must stop with exit 2, must name its expected text on stderr, and must quote the
// refused text after ", not \"". It must print nothing to stdout and must leave no out.bin behind.
TEST_F(NumericOptionsCli, ATextThatIsNotTheNumberIsAUsageErrorNamingOptionAndText) {
    struct Case {
        std::vector<std::string> words;
        std::string says; // besides the text itself
    };
    // These word lists are the shared start of the tag cases; `with` appends each case's cell and
    // option words to them.
    const std::vector<std::string> tagSet = {"tag", "set", "a9l.bin", "A9L.def",
                                             "spark_base_table"};
    const std::vector<std::string> tagEdit = {
        "tag", "edit", "a9l.bin", "A9L.def", "spark_base_table", "fill"};
    // The prefix is taken by value, so each call copies it and tagSet and tagEdit stay as they are
    // for the next case.
    auto with = [](std::vector<std::string> words, const std::vector<std::string>& more) {
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    // The cases sit on range edges. "100000000" is nine hex digits, one past FFFFFFFF. "32768" is
    // one past 32767, "65" is one past 64, and "0x7160" is refused for its prefix. "1e999"
    // overflows to infinity and is refused like "inf", "nan" and the empty text. Some cases match
    // only the start of the message, so they hold whatever range text follows.
    const std::vector<Case> cases = {
        {{"explore", "a9l.bin", "--addr", "ZZZ"}, "--addr must be hexadecimal digits"},
        {{"explore", "a9l.bin", "--addr", "-10"}, "--addr must be hexadecimal digits"},
        {{"explore", "a9l.bin", "--addr", "0x7160"}, "--addr must be hexadecimal digits"},
        {{"explore", "a9l.bin", "--addr", "100000000"},
         "--addr must be hexadecimal from 0 to "
         "FFFFFFFF"},
        {{"explore", "a9l.bin", "--rows", "-3"}, "--rows must be a whole number from 1 to 32767"},
        {{"explore", "a9l.bin", "--rows", "0"}, "--rows must be a whole number from 1 to 32767"},
        {{"explore", "a9l.bin", "--rows", "32768"}, "--rows must be a whole number"},
        {{"explore", "a9l.bin", "--rows", "3x"}, "--rows must be a whole number"},
        {{"explore", "a9l.bin", "--cols", "abc"}, "--cols must be a whole number"},
        {{"explore", "a9l.bin", "--cols", "2.5"}, "--cols must be a whole number"},
        {{"explore", "a9l.bin", "--xbp", "65"}, "--xbp must be a whole number from -64 to 64"},
        {{"explore", "a9l.bin", "--ybp", "one"}, "--ybp must be a whole number from -64 to 64"},
        {{"explore", "a9l.bin", "--mult", "abc"}, "--mult must be a number"},
        {{"explore", "a9l.bin", "--mult", "nan"}, "--mult must be a number"},
        {{"explore", "a9l.bin", "--mult", "inf"}, "--mult must be a number"},
        {{"explore", "a9l.bin", "--mult", "1e999"}, "--mult must be a number"},
        {{"explore", "a9l.bin", "--mult", "0.5kg"}, "--mult must be a number"},
        {{"explore", "a9l.bin", "--mult", ""}, "--mult must be a number"},
        {{"log", "--pids", "ford.pid", "--samples", "5abc"},
         "--samples must be a whole number of at least 1"},
        {{"log", "--pids", "ford.pid", "--samples", "0"},
         "--samples must be a whole number of at least 1"},
        {{"fit", "--degree", "abc"}, "--degree must be a whole number from 0 to 10"},
        {{"fit", "--degree", "-1"}, "--degree must be a whole number from 0 to 10"},
        {with(tagSet, {"x", "1", "5", "-o", "out.bin"}), "ROW must be a whole number"},
        {with(tagSet, {"1", "-1", "5", "-o", "out.bin"}), "COL must be a whole number"},
        {with(tagSet, {"1", "1.5", "5", "-o", "out.bin"}), "COL must be a whole number"},
        {with(tagEdit, {"--sel", "1,1,a,1", "-o", "out.bin"}), "--sel must be a whole number"},
        {with(tagEdit, {"--sel", "1,1,2,2", "--amount", "abc", "-o", "out.bin"}),
         "--amount must be a number"},
        {with(tagEdit, {"--sel", "1,1,2,2", "--amount", "nan", "-o", "out.bin"}),
         "--amount must be a number"},
        {{"hex", "tip", "a9l.bin", "12G"}, "OFFSET must be hexadecimal digits"},
        {{"emu", "read-bank", "8", "-o", "out.bin"},
         "the bank N must be a whole number from 0 to 7"},
        {{"emu", "set-static-bank", "abc"}, "the bank N must be a whole number from 0 to 7"},
        {{"emu", "static-bank", "eec4", "9", "a9l.bin"}, "the bank N must be a whole number"},
        {{"settings", "set", "main:ByteConfig", "abc"}, "ByteConfig must be a whole number"},
        {{"settings", "set", "device:WriteDelay", "5ms"},
         "device:WriteDelay must be a whole number"},
        {{"settings", "set", "KeepChecksum", "2"},
         "KeepChecksum must be a whole number from 0 to 1"},
    };
    for (const Case& c : cases) {
        // Many cases share a first word, so the trace adds the expected text to tell a failing
        // case apart.
        SCOPED_TRACE(c.words[0] + " " + c.says);
        const CliRun run = cli(c.words);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(", not \""), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        // out.bin is never deleted between cases, so a file written by any earlier case would also
        // fail this check for every later one.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
    }
    // Nothing of the refused values was stored.
    EXPECT_EQ(cli({"settings", "get", "main:ByteConfig"}).out, "1\n");
    // The expected "1" is what `get` reports while no `set` in this test has succeeded. A refused
    // value that was stored anyway would show here in place of the 1.
    EXPECT_EQ(cli({"settings", "get", "KeepChecksum"}).out, "1\n");
}

TEST_F(NumericOptionsCli, TheNumbersTheOptionsTakeStillWork) {
    // These are the accepted edges. They cover a leading "+" (--rows +2), the top of --cols
    // (32767), both ends of the bp range (-64 and 64), lowercase hex (dfff), and the "1e-3" and
    // "-.5" forms of a real number.
    const std::vector<std::vector<std::string>> accepted = {
        {"explore", "a9l.bin", "--addr", "7160", "--rows", "+2", "--cols", "32767", "--xbp", "-64",
         "--ybp", "64", "--mult", "1e-3"},
        {"explore", "a9l.bin", "--addr", "dfff", "--rows", "1", "--mult", "-.5"},
        {"settings", "set", "main:ByteConfig", "0"},
        {"settings", "set", "KeepChecksum", "0"},
        {"tag", "edit", "a9l.bin", "A9L.def", "spark_base_table", "add", "--sel", "1,1,2,2",
         "--amount", "+1.5", "-o", "out.bin"},
    };
    // Several lines start with "explore", so the failure message also prints the second word.
    for (const auto& words : accepted) {
        const CliRun run = cli(words);
        EXPECT_EQ(run.status, 0) << words[0] << " " << words[1] << ": " << run.err;
    }
    // Unlike the refused sets in the test above, this successful set of 0 is stored and read back.
    EXPECT_EQ(cli({"settings", "get", "main:ByteConfig"}).out, "0\n");
    // Only the `tag edit ... add` line names -o out.bin, so this file shows that the edit with
    // "+1.5" ran to the end.
    EXPECT_TRUE(std::filesystem::exists(dir / "out.bin"));
}

// The flows and volts of a file to convert are checked as the options are: a field that is
// no number fails the command (exit 1, one line naming the file and the row), and no output
// is written, where the editor's reading would have made it 0.
TEST_F(NumericOptionsCli, MafConvertRefusesAFileWithAFieldThatIsNoNumber) {
    // Each case holds a file name, the text written into it, and a piece of the single error line
    // it must produce.
    struct Case {
        const char* file;
        std::string text;
        std::string says;
    };
    // In flows.eec the fault is in the second parenthesised pair, and the message quotes the text
    // from that pair to the end of the line. In calc.txt the faulty line is the third of the text
    // but is reported as row 2, so the count starts after the header line. The line of blanks
    // before it passes.
    const std::vector<Case> cases = {
        {"flows.eec", "MAF_FUNCTION  #\n( 0.5 , 2.0 ) ( 1.0 , abc ) ( 2.0 , 40.0 )\n",
         "flows.eec: group 2 \"( 1.0 , abc ) ( 2.0 , 40.0 )\": the flow is not a number"},
        {"volts.eec", "MAF_FUNCTION  #\n( abc , 2.0 )\n", "volts.eec: group 1"},
        {"nan.eec", "MAF_FUNCTION  #\n( 1.0 , nan )\n", "the flow is not a number"},
        {"calc.txt",
         "Volts    Stock    New    APROX\n0.20" + std::string(26, ' ') +
             "1.5\n0.40 1.0 abc 3.0 4.0\n",
         "calc.txt: row 2 \"0.40 1.0 abc 3.0 4.0\": not 5 numbers"},
    };
    for (const Case& c : cases) {
        // Binary mode writes the "\n" line ends exactly as given.
        std::ofstream(dir / c.file, std::ios::binary) << c.text;
        // Each input is tried with both output names, and both must fail the same way with no file
        // left behind.
        for (const char* out : {"out.maf", "out.eec"}) {
            const CliRun run = cli({"maf", "convert", c.file, out});
            EXPECT_EQ(run.status, 1) << c.file;
            // rfind(..., 0) == 0 is a starts-with test: the line must begin with the program name
            // and then the input file.
            EXPECT_EQ(run.err.rfind(std::string("calvane-cli: ") + c.file + ": ", 0), 0u)
                << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            // Exactly one newline means the failure is reported on one line.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_FALSE(std::filesystem::exists(dir / out)) << c.file;
        }
    }
}

} // namespace
} // namespace calvane
