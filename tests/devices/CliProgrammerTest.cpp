// calvane-cli's programmer commands against the simulated ZELT1 on a pseudo-terminal: the
// simulator takes its frames from the same workbook as the commands, and the chip is checked
// in the simulator's dump.

#include "support/CliDeviceFixture.h"
#include "support/MessageLines.h"

#include "image/BinImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace calvane::test {
namespace {

const std::string kExamples = std::string(CALVANE_SOURCE_DIR) + "/examples/bins/";

// The bundled table: a 27C512-class chip holding one EEC-IV bank (chip 0x2000-0xFFFF is
// image 0-0xDFFF), with a grey READ row to the disk that must be passed over.
const std::string kExampleTable = std::string(CALVANE_SOURCE_DIR) + "/examples/zelt1_config.xls";

class CliProgrammerTest : public CliDeviceTest {
protected:
    // A 64 KB chip on COM1 that takes its frames from the table.
    SimProcess& attachProgrammer(const std::string& table) {
        return attach("zelt1",
                      {"--table", table, "--chip-size", "0x10000", "--dump", path("dump")});
    }
};

TEST_F(CliProgrammerTest, WriteReadAndEraseGoThroughTheChip) {
    const std::string& table = kExampleTable;
    ASSERT_TRUE(attachProgrammer(table).started());
    const std::string bin = kExamples + "eec4_a9l.bin";
    auto image = BinImage::load(bin, 1);
    ASSERT_TRUE(image) << image.message();
    const auto imageBytes = image->imageBytes();

    const CliRun write = cli({"prog", "write", bin, "--table", table});
    ASSERT_EQ(write.status, 0) << write.out << write.err;
    const std::vector<std::string> lines = messageTexts(write.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "Writing 57344 Bytes to 02000 SST27SF512...");
    EXPECT_EQ(lines.back(), "Verify OK: the chip holds the image");
    ASSERT_TRUE(sims.front()->dump(dir / "dump"));
    const std::vector<unsigned char> chip = readBytes(dir / "dump" / "chip.bin");
    ASSERT_EQ(chip.size(), 0x10000u);
    EXPECT_TRUE(std::all_of(chip.begin(), chip.begin() + 0x2000, [](auto b) { return b == 0xFF; }));
    EXPECT_TRUE(std::equal(chip.begin() + 0x2000, chip.end(), imageBytes.begin()));

    // The command line has no editor: the bytes go to the named file.
    const CliRun read = cli({"prog", "read", path("chip.bin"), "--table", table});
    ASSERT_EQ(read.status, 0) << read.out << read.err;
    EXPECT_EQ(messageTexts(read.out).front(), "Reading 57344 Bytes from SST27SF512...");
    EXPECT_EQ(messageTexts(read.out).back(), "Saved As: chip.bin");
    const std::vector<unsigned char> file = readBytes(dir / "chip.bin");
    ASSERT_EQ(file.size(), 0xE000u);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), imageBytes.begin()));

    const CliRun erase = cli({"prog", "erase", "--table", table});
    ASSERT_EQ(erase.status, 0) << erase.out << erase.err;
    const std::vector<std::string> erased = messageTexts(erase.out);
    ASSERT_EQ(erased.size(), 3u);
    EXPECT_EQ(erased[0], "Erasing 1 Banks from SST27SF512...");
    EXPECT_EQ(erased[1].rfind("Bank 0 Erased in ", 0), 0u) << erased[1];
    EXPECT_EQ(erased[2].rfind("Erase Execution Time was ", 0), 0u) << erased[2];
    ASSERT_TRUE(sims.front()->dump(dir / "dump"));
    const std::vector<unsigned char> blank = readBytes(dir / "dump" / "chip.bin");
    EXPECT_TRUE(std::all_of(blank.begin(), blank.end(), [](auto b) { return b == 0xFF; }));
}

TEST_F(CliProgrammerTest, TablesThatCannotWorkSendNothing) {
    // No table in the program folder: an empty table, and the operation says what is missing.
    ::setenv("CALVANE_HOME", dir.path().c_str(), 1);
    ::setenv("CALVANE_PORTS", path("nothing-here").c_str(), 1);
    CliRun run = cli({"prog", "read", path("out.bin")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no usable READ row"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));

    // A table named on the command line must exist.
    run = cli({"prog", "erase", "--table", path("missing.xls")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "calvane-cli: " + path("missing.xls") + ": no such command table\n");

    // A usable table but no programmer on any port.
    run = cli({"prog", "erase", "--table", kExampleTable});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(messageTexts(run.out),
              std::vector<std::string>{"ZELT1 Device Not Found.  Check connections."});
    ::unsetenv("CALVANE_HOME");
}

// A programmer that vanishes in the middle of an operation (the simulator ends once it has
// received so many bytes, "VV" included) is reported at once, and nothing follows the report.
struct VanishCase {
    const char* name;
    std::vector<std::string> command; // after "prog"; BIN and OUT stand for files
    const char* dieAfter;             // bytes received before it goes
};

class CliProgrammerVanishTest : public CliProgrammerTest,
                                public ::testing::WithParamInterface<VanishCase> {};

TEST_P(CliProgrammerVanishTest, IsReportedLostWithinTwoSeconds) {
    ASSERT_TRUE(attach("zelt1", {"--table", kExampleTable, "--chip-size", "0x10000", "--fault",
                                 std::string("die-after=") + GetParam().dieAfter})
                    .started());
    std::vector<std::string> words = {"prog"};
    for (const std::string& w : GetParam().command)
        words.push_back(w == "BIN"   ? kExamples + "eec4_a9l.bin"
                        : w == "OUT" ? path("chip.bin")
                                     : w);
    words.insert(words.end(), {"--table", kExampleTable});

    const auto start = std::chrono::steady_clock::now();
    const CliRun run = cli(words);
    const auto took = std::chrono::steady_clock::now() - start;

    const std::string lost =
        "Lost the programmer on COM1 (" + path("port1") + "): the operation was stopped.";
    EXPECT_EQ(run.status, 1);
    ASSERT_FALSE(messageTexts(run.out).empty());
    EXPECT_EQ(messageTexts(run.out).back(), lost) << run.out;
    EXPECT_EQ(run.err, "calvane-cli: " + lost + "\n");
    // Waiting out the 3 s reply wait and the read time-out would take 3.3 s or more.
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    EXPECT_FALSE(std::filesystem::exists(dir / "chip.bin"));
}

INSTANTIATE_TEST_SUITE_P(Vanish, CliProgrammerVanishTest,
                         ::testing::Values(VanishCase{"mid_read", {"read", "OUT"}, "300"},
                                           VanishCase{"mid_write", {"write", "BIN"}, "5000"},
                                           VanishCase{"mid_erase", {"erase"}, "4"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CliProgrammerTest, ARefusedEraseIsReported) {
    ASSERT_TRUE(attach("zelt1", {"--table", kExampleTable, "--chip-size", "0x10000", "--fault",
                                 "refuse-erase"})
                    .started());
    const CliRun run = cli({"prog", "erase", "--table", kExampleTable});
    const std::string refused =
        "Unable to Erase Bank: 0 on COM1 (" + path("port1") + "). Please Try again.";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(messageTexts(run.out),
              (std::vector<std::string>{"Erasing 1 Banks from SST27SF512...", refused}));
    EXPECT_EQ(run.err, "calvane-cli: " + refused + "\n");
}

} // namespace
} // namespace calvane::test
