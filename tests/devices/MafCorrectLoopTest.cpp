// The whole MAF correction loop on the shared real A9L bin: a simulated engine whose MAF sensor
// is off, 2,000 samples logged through calvane-cli log, maf correct, and a second pass with
// the corrected bin in the engine.

#include "support/CliDeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace calvane::test {
namespace {

const std::string kTrimsPid = std::string(CALVANE_SOURCE_DIR) + "/examples/maf_trims.pid";
const std::filesystem::path kA9l = std::filesystem::path(CALVANE_REALDATA_DIR) / "A9L.BIN";
// Where the A9L's signature puts its table, and its flow unit.
constexpr std::size_t kTableOffset = 0x6DE2;
constexpr double kRawPerKgHr = 3.1496427;

using Bytes = std::vector<std::uint8_t>;

Bytes fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

unsigned wordAt(const Bytes& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

// One printed row: volts, samples, correction %, old and new kg/hr, and its note.
struct PrintedRow {
    double volts = 0, samples = 0, percent = 0, oldFlow = 0, newFlow = 0;
    std::string note;
};

std::vector<PrintedRow> printedRows(const std::string& out) {
    std::vector<PrintedRow> rows;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        PrintedRow row;
        if (!(fields >> row.volts >> row.samples >> row.percent >> row.oldFlow >> row.newFlow))
            break;
        std::getline(fields >> std::ws, row.note);
        rows.push_back(row);
    }
    return rows;
}

// The y word of the table row printed at these volts, found by its x word.
std::size_t yWordAt(const Bytes& bin, double volts) {
    for (std::size_t at = kTableOffset; at < kTableOffset + 120; at += 4)
        if (std::fabs(wordAt(bin, at) / 4096.0 - volts) < 0.00006)
            return at + 2;
    ADD_FAILURE() << "no row at " << volts << " V";
    return kTableOffset + 2;
}

// The A9L checksum: the words from CPU 0x2000 to 0x9FFF add up to 0.
unsigned checksumOf(const Bytes& bin) {
    unsigned sum = 0;
    for (std::size_t at = 0; at < 0x8000; at += 2)
        sum += wordAt(bin, at);
    return sum & 0xFFFF;
}

class MafCorrectLoopTest : public CliDeviceTest {
protected:
    void SetUp() override {
        CliDeviceTest::SetUp();
        if (!std::filesystem::exists(kA9l))
            GTEST_SKIP() << "A9L.BIN not available";
    }

    // A fresh engine on the only port, then 2,000 samples of maf_trims.pid into a CSV log.
    void logEngine(const std::vector<std::string>& engine, const std::string& csv) {
        sims.clear();
        ports.clear();
        ASSERT_TRUE(attach("cable-usb", engine).started());
        const CliRun run = cli({"log", "--pids", kTrimsPid, "--samples", "2000", "--out", csv});
        ASSERT_EQ(run.status, 0) << run.err;
    }

    // maf correct BIN with the log into OUT: the printed rows, with bytes checked: only the
    // table's flow words and the checksum word may differ, and the checksum holds.
    std::vector<PrintedRow> correct(const std::filesystem::path& bin, const std::string& csv,
                                    const std::string& out) {
        const CliRun run = cli({"maf", "correct", bin.string(), "--log", csv, "-o", out});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("\nchecksum OK (2000–9FFF)\n"), std::string::npos) << run.out;
        const Bytes before = fileBytes(bin);
        const Bytes after = fileBytes(out);
        EXPECT_EQ(after.size(), before.size());
        if (after.size() != before.size())
            return {};
        EXPECT_EQ(checksumOf(after), 0u);
        for (std::size_t i = 0; i < before.size(); ++i) {
            const bool flowWord =
                i >= kTableOffset && i < kTableOffset + 120 && (i - kTableOffset) % 4 >= 2;
            const bool checksumWord = i == 0x0A || i == 0x0B;
            if (!flowWord && !checksumWord && after[i] != before[i]) {
                ADD_FAILURE() << "byte " << i << " changed";
                break;
            }
        }
        return printedRows(run.out);
    }

    // Every row with enough samples is within the tolerance of its own true correction (the
    // flow over the sensor's error there) in the new bin, every other row is unchanged.
    void expectRowsCorrected(const std::vector<PrintedRow>& rows, const Bytes& before,
                             const Bytes& after, const std::function<double(double)>& errorAt,
                             double tolerancePercent) {
        int corrected = 0;
        for (const PrintedRow& row : rows) {
            const std::size_t at = yWordAt(before, row.volts);
            const unsigned oldRaw = wordAt(before, at);
            const unsigned newRaw = wordAt(after, at);
            if (row.note == "too few samples") {
                EXPECT_EQ(newRaw, oldRaw) << row.volts << " V";
                continue;
            }
            ++corrected;
            EXPECT_GE(row.samples, 20.0);
            const double wanted = oldRaw / (1.0 + errorAt(row.volts) / 100.0);
            const double off = std::fabs(newRaw - wanted);
            EXPECT_TRUE(off <= wanted * tolerancePercent / 100.0 || off <= 1.0)
                << row.volts << " V: " << newRaw << " raw, the true flow is " << wanted;
            EXPECT_NEAR(row.newFlow, newRaw / kRawPerKgHr, 0.0001);
        }
        // The drive covers idle to motorway cruising.
        EXPECT_GE(corrected, 6);
    }
};

TEST_F(MafCorrectLoopTest, UniformErrorIsCorrectedAndASecondPassHoldsStill) {
    logEngine({"--engine", kA9l.string(), "--maf-error", "8", "--seed", "1"}, path("run.csv"));
    const std::vector<PrintedRow> rows = correct(kA9l, path("run.csv"), path("fixed.bin"));
    ASSERT_EQ(rows.size(), 29u); // every row below the top of the range
    expectRowsCorrected(
        rows, fileBytes(kA9l), fileBytes(path("fixed.bin")), [](double) { return 8.0; }, 1.5);

    // The same sensor in front of the corrected computer.
    logEngine({"--engine", path("fixed.bin"), "--maf-sensor", kA9l.string(), "--maf-error", "8",
               "--seed", "1"},
              path("again.csv"));
    const std::vector<PrintedRow> again =
        correct(path("fixed.bin"), path("again.csv"), path("again.bin"));
    ASSERT_EQ(again.size(), 29u);
    for (const PrintedRow& row : again)
        EXPECT_LE(std::fabs(row.percent), 1.0) << row.volts << " V";
}

TEST_F(MafCorrectLoopTest, ErrorCurveIsCorrectedRowByRow) {
    logEngine({"--engine", kA9l.string(), "--maf-error-curve", "2:10,3.5:-6", "--seed", "1"},
              path("curve.csv"));
    const std::vector<PrintedRow> rows = correct(kA9l, path("curve.csv"), path("fixed.bin"));
    ASSERT_EQ(rows.size(), 29u);
    const auto errorAt = [](double volts) {
        return volts <= 2.0 ? 10.0 : volts >= 3.5 ? -6.0 : 10.0 - 16.0 * (volts - 2.0) / 1.5;
    };
    expectRowsCorrected(rows, fileBytes(kA9l), fileBytes(path("fixed.bin")), errorAt, 2.0);
}

} // namespace
} // namespace calvane::test
