// calvane-cli against simulated devices on pseudo-terminals: the bytes really cross a serial
// line, and the emulator's memory is checked in the simulator's dumps.

#include "support/CliDeviceFixture.h"
#include "support/MessageLines.h"

#include "image/BinImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace calvane::test {
namespace {

const std::string kExamples = std::string(CALVANE_SOURCE_DIR) + "/examples/bins/";

TEST_F(CliDeviceTest, DevicesListsEveryDeviceInSearchOrderAndStoresTheirPorts) {
    attach("varno2");
    attach("zelt1");
    attach("trel1");
    // Left at 115200 baud: found in the second pass and moved to 921600.
    attach("varno", {"--speed", "115200"});
    for (const auto& sim : sims)
        ASSERT_TRUE(sim->started());

    const std::string expected = "VARNO 2.0 COM1\nZELT1 COM2\nTREL1 COM3\nVARNO COM4\n";
    const CliRun first = cli({"devices"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, expected);
    for (const auto& [value, port] :
         {std::pair{"DevicePortVARNO2.0", "COM1\n"}, std::pair{"DevicePortZELT1", "COM2\n"},
          std::pair{"DevicePortTREL1", "COM3\n"}, std::pair{"DevicePortVARNO", "COM4\n"}})
        EXPECT_EQ(cli({"settings", "get", value}).out, port) << value;

    // The search left the VARNO at 921600, where the next search finds it in the first pass.
    EXPECT_EQ(cli({"devices"}).out, expected);
}

TEST_F(CliDeviceTest, DevicesWithNothingAttachedFails) {
    ::setenv("CALVANE_PORTS", path("nothing-here").c_str(), 1);
    const CliRun run = cli({"devices"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "calvane-cli: No devices were found\n");
}

struct LoadCase {
    const char* bin;
    // Emulator bank and the image offset of the slot it must hold.
    std::vector<std::pair<int, std::uint32_t>> banks;
};

class CliEmulatorLoadTest : public CliDeviceTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(CliEmulatorLoadTest, EnablePutsEveryImageSlotInItsEmulatorBank) {
    SimProcess& sim = attach("varno2", {"--dump", path("dump")});
    ASSERT_TRUE(sim.started());
    const std::string bin = kExamples + GetParam().bin;
    const std::vector<unsigned char> before = readBytes(bin);
    auto image = BinImage::load(bin, 1);
    ASSERT_TRUE(image) << image.message();

    const CliRun enable = cli({"emu", "enable", bin});
    ASSERT_EQ(enable.status, 0) << enable.out << enable.err;
    const std::vector<std::string> lines = messageTexts(enable.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "You are now in REAL TIME editing mode!");

    ASSERT_TRUE(sim.dump(dir / "dump"));
    const Bytes& working = image->working();
    for (const auto& [bank, offset] : GetParam().banks) {
        const std::vector<unsigned char> held =
            readBytes(dir / "dump" / ("bank" + std::to_string(bank) + ".bin"));
        ASSERT_EQ(held.size(), 0x10000u);
        ASSERT_LE(offset + 0xE000u, working.size());
        EXPECT_TRUE(std::equal(held.begin() + 0x2000, held.end(), working.begin() + offset))
            << "emulator bank " << bank << " does not hold the slot at " << std::hex << offset;
    }

    // A bank read through the command line gives the same bytes behind 8 KB of 0xFF.
    const auto [firstBank, firstOffset] = GetParam().banks.front();
    const CliRun read = cli({"emu", "read-bank", std::to_string(firstBank), "-o", path("b.bin")});
    ASSERT_EQ(read.status, 0) << read.out << read.err;
    const std::vector<unsigned char> file = readBytes(dir / "b.bin");
    ASSERT_EQ(file.size(), 0x10000u);
    EXPECT_TRUE(std::all_of(file.begin(), file.begin() + 0x2000, [](auto b) { return b == 0xFF; }));
    EXPECT_TRUE(std::equal(file.begin() + 0x2000, file.end(), working.begin() + firstOffset));

    const CliRun disable = cli({"emu", "disable"});
    EXPECT_EQ(disable.status, 0) << disable.err;
    EXPECT_EQ(disable.out, "");
    EXPECT_EQ(readBytes(bin), before);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CliEmulatorLoadTest,
    ::testing::Values(LoadCase{"eec5_four_bank.bin",
                               {{4, 0x1C000}, {5, 0x0E000}, {6, 0x00000}, {7, 0x2A000}}},
                      LoadCase{"eec5_two_bank.bin", {{5, 0x0E000}, {6, 0x00000}}},
                      LoadCase{"eec4_a9l.bin", {{7, 0x00000}}}),
    [](const auto& param) {
        std::string name = param.param.bin;
        return name.substr(0, name.find('.'));
    });

TEST_F(CliDeviceTest, BankUtilitiesChangeTheEmulatorsBanks) {
    SimProcess& sim = attach("varno", {"--dump", path("dump")});
    ASSERT_TRUE(sim.started());

    CliRun run = cli({"emu", "set-static-bank", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(messageTexts(run.out),
              (std::vector<std::string>{"Set Static bank to 3", "Set bank 3 done"}));
    run = cli({"emu", "init-bank", "ford"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(messageTexts(run.out), std::vector<std::string>{"Persistent Bank Set to 8"});
    ASSERT_TRUE(sim.dump(dir / "dump"));
    EXPECT_EQ(slurp(dir / "dump" / "state.txt"), "rw-bank 3\npersistent-bank 8\nwrite-frames 0\n");

    run = cli({"emu", "init-bank", "honda"});
    EXPECT_EQ(messageTexts(run.out), std::vector<std::string>{"Persistent Bank Set to 0"});

    // An EEC-IV image into static bank 2.
    const std::string bin = kExamples + "eec4_a9l.bin";
    run = cli({"emu", "static-bank", "eec4", "2", bin});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_TRUE(sim.dump(dir / "dump"));
    auto image = BinImage::load(bin, 1);
    ASSERT_TRUE(image);
    const std::vector<unsigned char> bank2 = readBytes(dir / "dump" / "bank2.bin");
    EXPECT_TRUE(std::equal(bank2.begin() + 0x2000, bank2.end(), image->working().begin()));

    // The menu's rule: no EEC-V item for a one-bank image.
    run = cli({"emu", "static-bank", "eec5", "0", bin});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
}

TEST_F(CliDeviceTest, WithoutAnEmulatorEveryCommandFailsWithItsMessage) {
    attach("zelt1");
    const std::string bin = kExamples + "eec5_four_bank.bin";
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    const Case cases[] = {
        {{"emu", "enable", bin}, "VARNO Device Not Found.  Please check connections"},
        {{"emu", "load", bin}, "VARNO Device Not Found.  Please check connections"},
        {{"emu", "set-static-bank", "1"}, "Varno Not Enabled.  Click Enable."},
        {{"emu", "read-bank", "1", "-o", path("b.bin")}, "Varno Not Enabled.  Click Enable."},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.words);
        EXPECT_EQ(run.status, 1) << c.words[1];
        EXPECT_EQ(messageTexts(run.out).back(), c.message) << c.words[1];
        EXPECT_EQ(run.err, "calvane-cli: " + c.message + "\n") << c.words[1];
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "b.bin"));
}

struct FaultCase {
    const char* fault;
    std::vector<std::string> command; // after "emu"; BIN stands for the example bin
    const char* message;              // the failure: last line reported and the stderr line
};

class CliFaultTest : public CliDeviceTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CliFaultTest, EndsWithItsMessageAndLeavesTheBinAlone) {
    const std::string bin = kExamples + "eec5_four_bank.bin";
    const std::vector<unsigned char> before = readBytes(bin);
    SimProcess& sim = attach("varno2", {"--fault", GetParam().fault});
    ASSERT_TRUE(sim.started());
    // Short time-outs: a missing reply costs its time-out, a broken block read 21 of them.
    setting("ReadDelay", "1");
    setting("device:Configuration/WriteDelay", "20");

    std::vector<std::string> words = {"emu"};
    for (const std::string& w : GetParam().command)
        words.push_back(w == "BIN" ? bin : w);
    const CliRun run = cli(words);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.err, std::string("calvane-cli: ") + GetParam().message + "\n") << run.out;
    const std::vector<std::string> lines = messageTexts(run.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), GetParam().message), lines.end()) << run.out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "You are now in REAL TIME editing mode!"), 0);
    EXPECT_EQ(readBytes(bin), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CliFaultTest,
    ::testing::Values(
        FaultCase{"silent",
                  {"set-static-bank", "3"},
                  "The emulator did not answer 1 of its commands: the static bank may not be set."},
        FaultCase{"short",
                  {"enable", "BIN"},
                  "Verify failed: bank 0 address 2000 could not be read back"},
        FaultCase{"bad-checksum",
                  {"enable", "BIN"},
                  "Verify failed: bank 0 address 2000 could not be read back"},
        FaultCase{"die-after=5000",
                  {"enable", "BIN"},
                  "Lost the emulator on COM1: the operation was stopped."},
        FaultCase{"refuse-block=3",
                  {"enable", "BIN"},
                  "The emulator did not answer 1 of its commands: the image is not loaded and "
                  "real-time editing is off."}),
    [](const auto& param) {
        std::string name = param.param.fault;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
} // namespace calvane::test
