// A bin whose values are not all its own (a file shorter than its layout, banks that no rule
// recognised) is said to be so on stderr by every command that reads it as the editor does,
// and on the first line of every report about it.

#include "../core/support/SyntheticBin.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace calvane {
namespace {

using test::CliRun;

const std::filesystem::path kExamples = CALVANE_SOURCE_DIR "/examples";

class BinWarningCli : public test::CliFolderTest {
protected:
    void SetUp() override {
        // Every run sees the settings of its own folder, never the user's.
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        std::filesystem::copy_file(kExamples / "definitions" / "A9L.def", dir / "A9L.def");
        std::filesystem::create_directory(dir / "tunes");
    }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    // The commands that read BIN as the editor holds it; none fails on a bin of any length.
    static std::vector<std::vector<std::string>> commandsOn(const std::string& bin) {
        return {
            {"layout", bin},
            {"image", bin, "-o", "image.out"},
            {"burn", bin, "--tunes", "tunes"},
            {"checksum", bin},
            {"tag", "list", bin, "A9L.def"},
            {"tag", "show", bin, "A9L.def", "spark_base_table"},
            {"pointers", bin},
            {"report", "gear", bin},
        };
    }
};

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST_F(BinWarningCli, EveryCommandReadingTheBinWarnsOnStderrAndReportsStartWithIt) {
    struct Case {
        const char* file;
        Bytes bytes;
        std::string warning;
    };
    // Four banks by their head words and length, but no bank signature.
    Bytes unrecognised = test::makeFile(0x38000);
    test::putBytes(unrecognised, 0, {0xFF, 0xFA, 0x27, 0xFE});
    const std::vector<Case> cases = {
        {"empty.bin", {}, "the file holds 0 bytes: every value shown comes from padding"},
        {"tiny.bin", test::makeFile(0x100),
         "the file holds 256 bytes: values from image offset 0100 to DFFF come from padding"},
        {"odd.bin", unrecognised, "banks not recognised: the file is shown as read"},
    };
    for (const Case& c : cases) {
        test::writeBytes(dir / c.file, c.bytes);
        for (const auto& words : commandsOn(c.file)) {
            SCOPED_TRACE(std::string(c.file) + ": " + words[0] + " " + words[1]);
            const CliRun run = cli(words);
            // pointers of a bin without a pointer table fails, after the warning.
            EXPECT_TRUE(run.status == 0 || words[0] == "pointers") << run.err;
            // The path as the command names the bin: as given, or made absolute.
            const std::string line = firstLine(run.err);
            const std::string tail = std::string(c.file) + ": " + c.warning;
            EXPECT_TRUE(line.size() >= tail.size() &&
                        line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), run.status == 0 ? 1 : 2)
                << run.err;
        }
        EXPECT_EQ(firstLine(test::slurp(dir / "gear.txt")), c.warning);
    }
}

TEST_F(BinWarningCli, AWholeBinGivesNoWarning) {
    std::filesystem::copy_file(kExamples / "bins" / "eec4_a9l.bin", dir / "a9l.bin");
    for (const auto& words : commandsOn("a9l.bin")) {
        const CliRun run = cli(words);
        EXPECT_EQ(run.status, 0) << words[0] << ": " << run.err;
        EXPECT_EQ(run.err, "") << words[0];
    }
    const std::string gear = test::slurp(dir / "gear.txt");
    EXPECT_EQ(gear.find("padding"), std::string::npos) << firstLine(gear);
    EXPECT_EQ(gear.find("not recognised"), std::string::npos) << firstLine(gear);
}

// A report made from a text file alone says nothing about the bin.
TEST_F(BinWarningCli, ReportsOfATextFileCarryNoWarningOfTheBin) {
    test::writeBytes(dir / "empty.bin", {});
    const std::string listing = "3C20: a1 b2 ldw R34,[RF4+12]\n";
    test::writeBytes(dir / "a.lst", Bytes(listing.begin(), listing.end()));
    const CliRun run = cli({"report", "txt-f4", "empty.bin", "--input", "a.lst"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::slurp(dir / "reg_f4.txt").find("padding"), std::string::npos);
}

} // namespace
} // namespace calvane
