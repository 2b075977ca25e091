// A log streamed to its CSV file: every sample is on disk before the next is asked for, a
// log far longer than the data grid's ring keeps every sample, the folder is checked first,
// and the file reads back.

#include "../core/support/TempDir.h"
#include "datalog/CsvLog.h"
#include "datalog/CsvLogStream.h"
#include "datalog/DataLog.h"
#include "datalog/LogStep.h"

#include "support/CableRig.h"
#include "support/PidRows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace calvane::datalog {
namespace {

using test::TempDir;

// Counts the lines as getline splits them at '\n'. Binary mode keeps each '\r' on its line without
// changing the count.
std::size_t linesIn(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

TEST(DatalogStream, ThreeThousandSamplesAreAllOnDiskAsTheyAreTaken) {
    test::CableRig rig(devsim::CableModel::Usb, 0);
    ASSERT_TRUE(rig.driver.open_com());
    TempDir dir;
    const std::vector<PidRecord> records = buildPidRecords(test::fordPidGrid());
    Result<std::unique_ptr<CsvLogStream>> stream = CsvLogStream::open(dir / "run.csv", records);
    ASSERT_TRUE(stream.ok()) << stream.message();
    DataLog log(records);

    std::vector<std::size_t> linesSeen;
    Status appended = Status::success();
    // The callback appends only complete samples. It returns true to end the log once an append
    // fails or 3000 samples are in, and false to go on.
    const Status status = runLog(rig.driver, log, rig.clock, [&](const DataLog& l) {
        if (!l.sampleComplete())
            return false;
        appended = (*stream)->append(l.currentSample());
        // Before the next sample is asked for, the file holds this one.
        if (l.samples() == 1 || l.samples() == 2499 || l.samples() == 2500)
            linesSeen.push_back(linesIn(dir / "run.csv"));
        return !appended || l.samples() == 3000;
    });
    ASSERT_TRUE(status) << status.message();
    ASSERT_TRUE(appended) << appended.message();
    // The file holds a header plus one line per sample: 2 after the first sample, then 2500 and
    // 2501 on either side of the 2500th, where the grid's ring turns.
    EXPECT_EQ(linesSeen, (std::vector<std::size_t>{2, 2500, 2501}));
    EXPECT_EQ((*stream)->samples(), 3000);
    // The grid kept its ring; the file kept everything.
    EXPECT_EQ(log.history().size(), 2498u);
    // 3000 sample lines plus the header.
    EXPECT_EQ(linesIn(dir / "run.csv"), 3001u);

    Result<std::vector<std::vector<std::string>>> values = readCsvLogValues(dir / "run.csv");
    ASSERT_TRUE(values.ok()) << values.message();
    // readCsvLogValues drops the header and the time column and returns each value unpadded.
    ASSERT_EQ(values->size(), 3000u);
    const std::vector<std::string> expected = {"1726.00", "30.20", "122.00",
                                               "77.00",   "14.90", "37"};
    EXPECT_EQ(values->front(), expected);
    EXPECT_EQ(values->back(), expected);
}

TEST(DatalogStream, TheFolderIsCheckedBeforeTheLogStarts) {
    TempDir dir;
    // A plain file stands where a folder is expected. "locked" has mode 0500: its owner may read
    // and search it but not write to it.
    std::ofstream(dir / "plain") << "x";
    std::filesystem::create_directory(dir / "locked");
    ::chmod((dir / "locked").c_str(), 0500);
    struct Case {
        std::filesystem::path file;
        std::string message;
    };
    const Case cases[] = {
        {dir / "missing" / "run.csv", (dir / "missing" / "run.csv").string() + ": the folder " +
                                          (dir / "missing").string() + " does not exist"},
        {dir / "plain" / "run.csv", (dir / "plain" / "run.csv").string() + ": " +
                                        (dir / "plain").string() + " is not a folder"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkLogFolder(c.file).message(), c.message);
        // open runs the same folder check and returns the same message.
        EXPECT_EQ(CsvLogStream::open(c.file, {}).message(), c.message);
    }
    // Root may write anywhere; the check is then for everyone else.
    if (::geteuid() != 0)
        EXPECT_NE(checkLogFolder(dir / "locked" / "run.csv").message().find("may not be written"),
                  std::string::npos);
    ::chmod((dir / "locked").c_str(), 0700);
    // A file that does not exist yet, in an existing writable folder, passes.
    EXPECT_TRUE(checkLogFolder(dir / "run.csv"));
}

TEST(DatalogCsv, ValuesReadBackAndADamagedLineIsNamed) {
    TempDir dir;
    // Quoted fields may hold commas and doubled quotes, and the last line ends with a bare '\n'.
    // The time column is left out of the values.
    std::ofstream(dir / "ok.csv", std::ios::binary)
        << "Time [s],\"A, B [x]\",C\r\n0.000,1.50,\"say \"\"hi\"\"\"\r\n0.125,2,3\n";
    Result<std::vector<std::vector<std::string>>> values = readCsvLogValues(dir / "ok.csv");
    ASSERT_TRUE(values.ok()) << values.message();
    EXPECT_EQ(*values, (std::vector<std::vector<std::string>>{{"1.50", "say \"hi\""}, {"2", "3"}}));

    std::ofstream(dir / "short.csv", std::ios::binary) << "Time [s],A,B\r\n0,1,2\r\n0.1,1\r\n";
    EXPECT_EQ(readCsvLogValues(dir / "short.csv").message(),
              (dir / "short.csv").string() + ": line 3 does not hold 3 fields");
    std::ofstream(dir / "other.csv", std::ios::binary) << "a,b\r\n";
    EXPECT_EQ(readCsvLogValues(dir / "other.csv").message(),
              (dir / "other.csv").string() + ": not a log of comma-separated values");
}

TEST(DatalogPid, GridTextComesBackFromTheUnpaddedValue) {
    PidRecord fixed;
    PidRecord integer;
    integer.format = "I";
    // The values include a negative fraction and numbers too large for the ten-character width,
    // each tried with both the default format and "I".
    for (const float value : {0.0f, 1726.0f, -40.5f, 123456789.0f, 1e12f}) {
        for (const PidRecord* record : {&fixed, &integer}) {
            const std::string shown = formatValue(*record, value);
            const std::string unpadded = shown.substr(shown.find_first_not_of(' '));
            EXPECT_EQ(gridValueText(*record, unpadded), shown) << shown;
        }
    }
}

} // namespace
} // namespace calvane::datalog
