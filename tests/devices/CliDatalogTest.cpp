// calvane-cli log against the simulated OBD-II cable on a pseudo-terminal: the bundled
// ford.pid logged from a serial and a USB cable, kept as CSV and as a workbook, and a cable
// that goes quiet.

#include "support/CliDeviceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvane::test {
namespace {

// The PID list shipped with the sources; every test below logs its six rows, in its order.
const std::string kFordPid = std::string(CALVANE_SOURCE_DIR) + "/examples/ford.pid";
// One sample as sampleValues returns it, with the time column cut off: six tab-separated values in
// the header's column order. The last value has no decimals where the others have two.
const std::string kValues = "1726.00\t30.20\t122.00\t77.00\t14.90\t37";

// Splits at '\n' and drops one trailing '\r', so CRLF and LF output compare alike. A last line
// without a newline is still kept.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string fileText(const std::filesystem::path& file) {
    // Read in binary so any '\r' reaches linesOf unchanged and is stripped there.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sample lines of the output: those after the "Time [s]" header, without their times.
std::vector<std::string> sampleValues(const std::string& out) {
    std::vector<std::string> values;
    // Set only after the line that matched, so the "Time [s]" header itself is never collected.
    bool header = false;
    for (const std::string& line : linesOf(out)) {
        if (header)
            values.push_back(line.substr(line.find('\t') + 1));
        // rfind at position 0 tests whether the line starts with the header text.
        header = header || line.rfind("Time [s]\t", 0) == 0;
    }
    return values;
}

// attach, cli, path, dir and sims all come from CliDeviceTest.
class CliDatalogTest : public CliDeviceTest {};

TEST_F(CliDatalogTest, SerialCableLogsTheFordListIntoCsv) {
    // The dump folder lets the test read the simulator's state after the run.
    ASSERT_TRUE(attach("cable-serial", {"--dump", path("dump")}).started());
    const CliRun run = cli({"log", "--pids", kFordPid, "--samples", "3", "--out", path("run.csv")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_GE(lines.size(), 4u);
    // lines[2] is not checked.
    EXPECT_EQ(lines[0], "ComPort: COM1");
    EXPECT_EQ(lines[1], "Cable Model Number:  LDV6S");
    EXPECT_EQ(lines[3], "Cable Firmware Version:  2.1.7");
    EXPECT_NE(run.out.find("Vehicle Vin Number: Not Available\n"), std::string::npos);
    EXPECT_NE(run.out.find("Time [s]\tENGINE SPEED[RPM]\tLOAD[%]\tCOOLANT TEMP[F]\tINTAKE AIR "
                           "TEMP[F]\tTHROTTLE[%]\tVEHICLE SPEED[MPH]\n"),
              std::string::npos);
    EXPECT_EQ(sampleValues(run.out), std::vector<std::string>(3, kValues));

    const std::vector<std::string> csv = linesOf(fileText(dir / "run.csv"));
    // One header line plus the three samples asked for.
    ASSERT_EQ(csv.size(), 4u);
    EXPECT_EQ(csv[0], "Time [s],ENGINE SPEED [RPM],LOAD [%],COOLANT TEMP [F],INTAKE AIR TEMP "
                      "[F],THROTTLE [%],VEHICLE SPEED [MPH]");
    for (std::size_t i = 1; i < csv.size(); ++i)
        EXPECT_EQ(csv[i].substr(csv[i].find(',') + 1), "1726.00,30.20,122.00,77.00,14.90,37");

    // The cable was found at 19200 baud and moved to 115200.
    ASSERT_TRUE(sims.front()->dump(dir / "dump"));
    EXPECT_NE(fileText(dir / "dump" / "state.txt").find("speed 115200\n"), std::string::npos);
}

TEST_F(CliDatalogTest, UsbCableReportsTheVehicleAndKeepsAWorkbook) {
    ASSERT_TRUE(attach("cable-usb").started());
    const CliRun run = cli(
        {"log", "--pids", kFordPid, "--port", "COM1", "--samples", "2", "--out", path("run.LOG")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Device Connected to Vehicle:  Yes\n"), std::string::npos);
    EXPECT_NE(run.out.find("Vehicle Vin Number: 1FAFP42X8WF123456\n"), std::string::npos);
    EXPECT_NE(run.out.find("OBD Vehicle Design:OBD-II (California ARB)\n"), std::string::npos);
    EXPECT_NE(run.out.find("O2 Sensor Configuration: B1S1=Present  B2S1=Present  \n"),
              std::string::npos);
    EXPECT_EQ(sampleValues(run.out), std::vector<std::string>(2, kValues));

    // Reads the workbook back through the CLI itself. Three rows are the header plus the two
    // samples.
    const CliRun dump = cli({"xls", "dump", path("run.LOG")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::vector<std::string> rows = linesOf(dump.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "ENGINE SPEED[RPM]\tLOAD[%]\tCOOLANT TEMP[F]\tINTAKE AIR "
                       "TEMP[F]\tTHROTTLE[%]\tVEHICLE SPEED[MPH]");
    // Each value except the last is right-aligned in ten characters: "   1726.00" is three spaces
    // and seven characters.
    EXPECT_EQ(rows[1], "   1726.00\t     30.20\t    122.00\t     77.00\t     14.90\t37");
    EXPECT_EQ(rows[2], rows[1]);
    // The samples went to a CSV file beside the workbook as they came; the workbook holds them
    // now, so that file is gone.
    EXPECT_FALSE(std::filesystem::exists(dir / "run.LOG.csv"));
}

TEST_F(CliDatalogTest, ThreeThousandSamplesAllReachTheFile) {
    ASSERT_TRUE(attach("cable-usb").started());
    const CliRun run =
        cli({"log", "--pids", kFordPid, "--samples", "3000", "--out", path("long.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> csv = linesOf(fileText(dir / "long.csv"));
    // 3001 lines are the header plus 3000 samples. The last one is checked so that no sample was
    // lost at the end of the run.
    ASSERT_EQ(csv.size(), 3001u);
    EXPECT_EQ(csv[3000].substr(csv[3000].find(',') + 1), "1726.00,30.20,122.00,77.00,14.90,37");
}

TEST_F(CliDatalogTest, OutFolderIsCheckedBeforeTheCableIsSought) {
    ASSERT_TRUE(attach("cable-usb").started());
    // Both a CSV name and a workbook name fail the same way when their folder is absent.
    for (const std::string& out : {path("missing/run.csv"), path("missing/run.log")}) {
        const CliRun run = cli({"log", "--pids", kFordPid, "--samples", "1", "--out", out});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  "calvane-cli: " + out + ": the folder " + path("missing") + " does not exist\n");
        EXPECT_EQ(run.out, ""); // no cable was asked
    }
}

TEST_F(CliDatalogTest, CableGoingQuietEndsTheLogWithAMessage) {
    // One whole sample and the engine speed of the second are answered.
    ASSERT_TRUE(attach("cable-serial", {"--fault", "quiet-after=7"}).started());
    // Without --samples the log runs until the cable stops answering.
    const CliRun run = cli({"log", "--pids", kFordPid, "--out", path("run.csv")});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.err,
              "calvane-cli: The cable on COM1 (" + path("port1") +
                  ") stopped answering (no value for \"LOAD\"): the log was stopped after 1 "
                  "samples.\n");
    EXPECT_EQ(sampleValues(run.out), std::vector<std::string>{kValues});
    // What came before is kept.
    EXPECT_EQ(linesOf(fileText(dir / "run.csv")).size(), 2u);
}

TEST_F(CliDatalogTest, NoCableAndWrongUse) {
    // A varno2 simulator is attached, and the log still reports no device found.
    attach("varno2");
    const CliRun none = cli({"log", "--pids", kFordPid, "--samples", "1"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "calvane-cli: Device Not Found.  Check Connections.\n");

    // Exit status 2 for each of these argument combinations: a .txt output name, --port USB, and
    // no --pids. A run that fails, as below, exits with 1.
    EXPECT_EQ(cli({"log", "--pids", kFordPid, "--out", path("run.txt")}).status, 2);
    EXPECT_EQ(cli({"log", "--pids", kFordPid, "--port", "USB"}).status, 2);
    EXPECT_EQ(cli({"log", "--samples", "3"}).status, 2);

    // A list file that does not exist is reported by its path, with status 1.
    const CliRun missing = cli({"log", "--pids", path("missing.pid")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "calvane-cli: " + path("missing.pid") + ": no such file\n");
}

} // namespace
} // namespace calvane::test
