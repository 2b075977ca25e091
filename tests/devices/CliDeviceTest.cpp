// calvane-cli against simulated devices on pseudo-terminals: the bytes really cross a serial
// line, and the emulator's memory is checked in the simulator's dumps.

#include "support/CliDeviceFixture.h"
#include "support/MessageLines.h"

#include "image/BinImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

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
    // The simulator counts the line's bytes: per command "VV" and its 3-byte answer, then
    // one bank selection (4 bytes, 1 back); a persistent bank query and setting (4 + 4, 1 + 1).
    EXPECT_EQ(slurp(dir / "dump" / "state.txt"), "rw-bank 3\npersistent-bank 8\nwrite-frames 0\n"
                                                 "bytes-received 16\nbytes-sent 9\n");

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
    // There is nothing to click here: the bank utilities say what to run.
    const std::string none = "No VARNO answered on any port. Check connections; calvane-cli "
                             "devices lists the devices that answer.";
    const Case cases[] = {
        {{"emu", "enable", bin}, "VARNO Device Not Found.  Please check connections"},
        {{"emu", "load", bin}, "VARNO Device Not Found.  Please check connections"},
        {{"emu", "set-static-bank", "1"}, none},
        {{"emu", "read-bank", "1", "-o", path("b.bin")}, none},
        {{"emu", "init-bank", "ford"}, none},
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
    // The failure: last line reported and the stderr line; PORT stands for "COM1 (device)".
    const char* message;
};

// The message with PORT replaced by the port as the user knows it.
std::string withPort(std::string message, const std::string& device) {
    const std::size_t at = message.find("PORT");
    if (at != std::string::npos)
        message.replace(at, 4, "COM1 (" + device + ")");
    return message;
}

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
    const std::string message = withPort(GetParam().message, path("port1"));
    const CliRun run = cli(words);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.err, "calvane-cli: " + message + "\n") << run.out;
    const std::vector<std::string> lines = messageTexts(run.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), message), lines.end()) << run.out;
    // Nothing follows the line of a device that went away.
    if (message.rfind("Lost", 0) == 0) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), message) << run.out;
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "You are now in REAL TIME editing mode!"), 0);
    EXPECT_EQ(readBytes(bin), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CliFaultTest,
    ::testing::Values(
        FaultCase{"silent",
                  {"set-static-bank", "3"},
                  "The emulator on PORT did not answer 1 of its commands: the static bank may "
                  "not be set."},
        FaultCase{"short",
                  {"enable", "BIN"},
                  "Verify failed on PORT: bank 0 address 2000 could not be read back"},
        FaultCase{"bad-checksum",
                  {"enable", "BIN"},
                  "Verify failed on PORT: bank 0 address 2000 could not be read back"},
        FaultCase{"die-after=5000",
                  {"enable", "BIN"},
                  "Lost the emulator on PORT: the operation was stopped."},
        FaultCase{"die-after=5000",
                  {"load", "BIN"},
                  "Lost the emulator on PORT: the operation was stopped."},
        FaultCase{"refuse-block=3",
                  {"enable", "BIN"},
                  "The emulator on PORT did not answer 1 of its commands: the image is not "
                  "loaded and real-time editing is off."}),
    [](const auto& param) {
        std::string name = std::string(param.param.fault) + "_" + param.param.command[0];
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Time-outs as they come (no shortened delays): a device that stops answering still ends the
// command within seconds, naming its port, and the bin is left alone.
struct SilenceCase {
    const char* fault;
    std::vector<std::string> command; // after "emu"; BIN stands for the bin
    const char* message;              // PORT stands for "COM1 (device)"
};

class CliSilenceTest : public CliDeviceTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(CliSilenceTest, EndsWithinSecondsNamingThePort) {
    const std::string bin = kExamples + "eec5_four_bank.bin";
    const std::vector<unsigned char> before = readBytes(bin);
    ASSERT_TRUE(attach("varno2", {"--fault", GetParam().fault}).started());
    std::vector<std::string> words = {"emu"};
    for (const std::string& w : GetParam().command)
        words.push_back(w == "BIN" ? bin : w == "OUT" ? path("bank.bin") : w);

    const auto start = std::chrono::steady_clock::now();
    const CliRun run = cli(words);
    const auto took = std::chrono::steady_clock::now() - start;

    const std::string message = withPort(GetParam().message, path("port1"));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.err, "calvane-cli: " + message + "\n") << run.out;
    ASSERT_FALSE(messageTexts(run.out).empty());
    EXPECT_EQ(messageTexts(run.out).back(), message) << run.out;
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(readBytes(bin), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "bank.bin"));
}

INSTANTIATE_TEST_SUITE_P(
    Silence, CliSilenceTest,
    ::testing::Values(
        SilenceCase{"silent",
                    {"load", "BIN"},
                    "The emulator on PORT stopped answering: the operation was stopped."},
        SilenceCase{"silent-after=50",
                    {"load", "BIN"},
                    "The emulator on PORT stopped answering: the operation was stopped."},
        SilenceCase{"short",
                    {"read-bank", "3", "-o", "OUT"},
                    "Bank read stopped at address 2000: the emulator on PORT did not send the "
                    "block whole. Nothing was written."}),
    [](const auto& param) {
        std::string name = param.param.fault;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(CliDeviceTest, APortHeldByAnotherProgramIsReportedInUse) {
    ASSERT_TRUE(attach("varno2").started());
    // Another program holds the port, as a second calvane-cli would.
    const int held = ::open(path("port1").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    const CliRun run = cli({"emu", "enable", kExamples + "eec4_a9l.bin"});
    ::close(held);

    const std::string message = "COM1 (" + path("port1") + ") is in use by another program";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(messageTexts(run.out), std::vector<std::string>{message});
    EXPECT_EQ(run.err, "calvane-cli: " + message + "\n");

    // Let go, the same command finds the emulator.
    EXPECT_EQ(cli({"emu", "enable", kExamples + "eec4_a9l.bin"}).status, 0);
}

// An Australian NGIC9 bin, its banks placed by position: each 64 KB block of the file (banks 0,
// 1, 8, 9) reaches the emulator bank the four-bank map gives it, and nothing is left behind.
TEST_F(CliDeviceTest, EnableLoadsTheFourBanksOfAnAustralianBin) {
    const std::string bin = std::string(CALVANE_REALDATA_DIR) + "/12AF_NGIC9A5.256k.bin";
    if (!std::filesystem::exists(bin))
        GTEST_SKIP() << bin << " not available";
    SimProcess& sim = attach("varno2", {"--dump", path("dump")});
    ASSERT_TRUE(sim.started());
    const CliRun enable = cli({"emu", "enable", bin});
    ASSERT_EQ(enable.status, 0) << enable.out << enable.err;
    const std::vector<std::string> lines = messageTexts(enable.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "You are now in REAL TIME editing mode!");
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("Warning", 0), std::string::npos) << line;

    ASSERT_TRUE(sim.dump(dir / "dump"));
    const std::vector<unsigned char> file = readBytes(bin);
    ASSERT_EQ(file.size(), 0x40000u);
    for (const auto& [bank, block] : {std::pair{4, 0}, {5, 1}, {6, 2}, {7, 3}}) {
        const std::vector<unsigned char> held =
            readBytes(dir / "dump" / ("bank" + std::to_string(bank) + ".bin"));
        ASSERT_EQ(held.size(), 0x10000u);
        EXPECT_TRUE(
            std::equal(held.begin() + 0x2000, held.end(), file.begin() + block * 0x10000 + 0x2000))
            << "emulator bank " << bank << " does not hold file block " << block;
    }
}

TEST_F(CliDeviceTest, ALoadThatLeavesPartOfTheFileBehindWarnsFirst) {
    ASSERT_TRUE(attach("varno2").started());
    // 256 KB in which no bank layout is recognised: only its first 56 KB reach bank 7.
    std::vector<unsigned char> bytes(0x40000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    const std::string bin = path("odd.bin");
    writeBytes(bin, bytes);
    auto image = BinImage::load(bin, 1);
    ASSERT_TRUE(image) << image.message();
    ASSERT_FALSE(image->banksRecognised());

    const CliRun run = cli({"emu", "enable", bin});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> lines = messageTexts(run.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Warning: 204800 of the 262144 bytes of the file are not sent to the "
                        "emulator (the load holds 57344 of them).");
    EXPECT_EQ(lines[1], "Writing bank 8 to device");
}

} // namespace
} // namespace calvane::test
