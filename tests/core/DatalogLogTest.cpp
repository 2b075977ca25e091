// The PID list's records, the value of a logged parameter, the data grid's history ring and
// the logging loop against the simulated cable.

#include "datalog/CsvLog.h"
#include "datalog/DataLog.h"
#include "datalog/LogStep.h"
#include "datalog/PidList.h"
#include "datalog/TDatalog.h"

#include "support/CableRig.h"
#include "support/PidRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvane::datalog {
namespace {

using devsim::CableFault;
using devsim::CableModel;

// A reply of the cable to a mode 1 request with the value bytes at 9 (and 10).
Bytes replyWith(std::initializer_list<std::uint8_t> value) {
    Bytes reply = {0x01, 0x01, 0xC0, 0x07, 0x48, 0x6B, 0x10, 0x41, 0x0C};
    reply.insert(reply.end(), value.begin(), value.end());
    reply.push_back(0x00); // checksum, not looked at
    return reply;
}

TEST(DatalogPid, EngineSpeedRowLogs1726) {
    const PidRecord record = pidRecordOf(test::engineSpeedRow());
    EXPECT_EQ(record.transmit.size(), 10u);
    EXPECT_EQ(record.transmit.back(), 0x10);
    EXPECT_EQ(record.transmit, (Bytes{0x01, 0x01, 0x40, 0x05, 0x61, 0x6A, 0xF1, 0x01, 0x0C, 0x10}));
    EXPECT_EQ(record.num2Snd, 10);
    EXPECT_EQ(record.num2Rcv, 12);
    EXPECT_EQ(record.delayB4Rd, 125);
    EXPECT_EQ(record.paramId, 0x0Cu);

    // The two value bytes are read high byte first, 0x1A × 256 + 0xF8 = 6656 + 248 = 6904, and the
    // row's scaling turns that into 1726, the same quarter that turns raw 4 × 800 into 800.00 in
    // the quiet-cable test.
    const std::optional<unsigned> raw = rawValue(record, replyWith({0x1A, 0xF8}));
    ASSERT_TRUE(raw);
    EXPECT_EQ(*raw, 6904u);
    // Without a format the value is printed with two decimals and padded on the left to ten
    // characters.
    EXPECT_EQ(formatValue(record, engineeringValue(record, *raw)), "   1726.00");
}

TEST(DatalogPid, FahrenheitFormula) {
    const PidRecord record =
        pidRecordOf(test::pidRow("COOLANT TEMP", "05", 1, 11, 0, "1", "F", "", "(X-40)1.8+32"));
    // 0x5A is 90, and (90 − 40) × 1.8 + 32 = 122.
    const std::optional<unsigned> raw = rawValue(record, replyWith({0x5A}));
    ASSERT_TRUE(raw);
    EXPECT_EQ(formatValue(record, engineeringValue(record, *raw)), "    122.00");
}

TEST(DatalogPid, FirstFormulaKeywordWinsInItsOrder) {
    struct Case {
        const char* formula;
        float value;
        float expected;
    };
    // A keyword counts wherever it appears in the text, as "deg C: X-40" shows, and case matters.
    // Text that holds none of the keywords, including the empty formula and "x-40", leaves the
    // value unchanged. Worked: "(X/128)-100" with 16000 gives 125 − 100 = 25, and "X-128" with 100
    // gives −28.
    const Case cases[] = {
        {"X-64", 100.0f, 36.0f},
        {"X-128", 100.0f, -28.0f},
        {"(X/128)-100", 16000.0f, 25.0f},
        {"(X-40)1.8+32", 90.0f, 122.0f},
        {"X-40", 90.0f, 50.0f},
        {"deg C: X-40", 65.0f, 25.0f},
        // "X-64" is looked for before "X-40" whatever the order in the text.
        {"X-40 or X-64", 100.0f, 36.0f},
        {"", 12.5f, 12.5f},
        {"x-40", 12.5f, 12.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(applyFormula(c.formula, c.value), c.expected) << c.formula;
}

TEST(DatalogPid, ScalingAndFormats) {
    PidRecord record = pidRecordOf(test::pidRow("MAF", "10", 2, 12, 10, "0.7", "lb/min"));
    // Binary point 10, multiplier 0.7: 0x2C00 is 11 × 0.7.
    EXPECT_EQ(formatValue(record, engineeringValue(record, 0x2C00)), "      7.70");
    record.format = "INT";
    // "INT" drops the fraction toward zero, so −3.7 shows as "-3", and the integer text is not
    // padded.
    EXPECT_EQ(formatValue(record, 7.7f), "7");
    EXPECT_EQ(formatValue(record, -3.7f), "-3");
    record.format = "int"; // only a capital I asks for an integer
    EXPECT_EQ(formatValue(record, -3.7f), "     -3.70");
    // The value lies at 9 and 10: a reply of ten bytes does not hold it.
    EXPECT_FALSE(rawValue(record, Bytes(10, 0)));
    EXPECT_TRUE(rawValue(record, Bytes(11, 0)));
}

TEST(DatalogPid, RecordsComeFromTickedRowsInOrder) {
    TextGrid grid = test::fordPidGrid();
    // Row 2 holds LOAD, so unticking it moves COOLANT TEMP up to records[1]. The junk row is
    // ticked, so it becomes the sixth record.
    grid.setCell(2, kColLog, kUnticked);
    TextGrid::Row junk = newPidRow();
    junk[kColLog] = kTicked;
    junk[kColParamName] = "JUNK";
    junk[kColXlateByte] = "nine";
    junk[kColConv] = "1,5";
    junk[kColXmit] = "0G1";
    grid.appendRow(junk);

    const std::vector<PidRecord> records = buildPidRecords(grid);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].name, "ENGINE SPEED");
    EXPECT_EQ(records[1].name, "COOLANT TEMP");
    EXPECT_EQ(records[4].name, "VEHICLE SPEED");
    EXPECT_EQ(dataTitle(records[4]), "VEHICLE SPEED[MPH]");
    // "VEHICLE SPEED[MPH]" has 18 characters, so the width is 8 per character plus 2, which is
    // 146.
    EXPECT_EQ(dataTitleWidth(dataTitle(records[4])), 8 * 18 + 2);
    // Cells that are not numbers read as 0; "1,5" reads as far as it is a number.
    EXPECT_EQ(records[5].xlateByte, 0);
    EXPECT_FLOAT_EQ(records[5].conv, 1.0f);
    EXPECT_EQ(records[5].transmit, (Bytes{0x00, 0x00}));

    // A record with no unit gets its name alone, with no brackets.
    PidRecord plain;
    plain.name = "SPARK";
    EXPECT_EQ(dataTitle(plain), "SPARK");
}

TEST(DatalogPid, TransmitBytesStopAt127) {
    // Four hundred digits are cut to 128 bytes. The last byte is pinned at 127 × 0xFF kept to
    // eight bits: 32385 mod 256 = 129.
    const std::string xmit(400, 'F');
    const Bytes bytes = transmitBytes(xmit);
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(bytes.back(), static_cast<std::uint8_t>(127 * 0xFF));
    // Three digits still give two bytes, and both are 0x61.
    EXPECT_EQ(transmitBytes("616"), (Bytes{0x61, 0x61}));
}

TEST(DatalogPid, RemoveUnnamedRowsKeepsTheHeader) {
    TextGrid grid = test::fordPidGrid();
    // The grid goes from seven rows to nine here, so the Ford grid is a header plus six rows. Both
    // blank rows are removed, and LOAD is back on row 2.
    grid.insertRow(2, newPidRow());
    grid.appendRow(newPidRow());
    removeUnnamedRows(grid);
    EXPECT_EQ(grid.rowCount(), 7);
    EXPECT_EQ(grid.cell(0, kColParamName), "PARAM_NAME");
    EXPECT_EQ(grid.cell(2, kColParamName), "LOAD");
}

TEST(DatalogRing, The2500thSampleGoesToRow2) {
    DataLog log(buildPidRecords(test::fordPidGrid()));
    EXPECT_EQ(log.grid().rowCount(), kLogGridRows);
    EXPECT_EQ(log.grid().cell(0, 0), "ENGINE SPEED[RPM]");
    // Sample n is stamped at n × 100 ms. Samples 1 to 2499 fill rows 1 to 2499 in turn. After that
    // the history ring of rows 2 to 2499 (2498 rows) wraps, so sample 2500 overwrites sample 2 on
    // row 2, while row 1 always shows the latest value.
    for (int sample = 1; sample <= 2500; ++sample) {
        log.beginSample(sample * 100);
        log.put(0, std::to_string(sample));
    }
    EXPECT_EQ(log.row(), 2);
    EXPECT_EQ(log.grid().cell(2, 0), "2500");
    EXPECT_EQ(log.grid().cell(1, 0), "2500");
    EXPECT_EQ(log.grid().cell(2499, 0), "2499");
    EXPECT_EQ(log.grid().cell(3, 0), "3");

    log.finish();
    // The ring has turned: every history row is kept.
    EXPECT_EQ(log.grid().rowCount(), 2500);
    // Samples 1 and 2 are gone by now: row 1 was taken over by later values and row 2 by sample
    // 2500. So the oldest kept sample is 3, stamped at 300 ms.
    const std::vector<DataLog::Sample> history = log.history();
    ASSERT_EQ(history.size(), 2498u);
    EXPECT_EQ(history.front().values[0], "3");
    EXPECT_EQ(history.front().elapsedMs, 300);
    EXPECT_EQ(history.back().values[0], "2500");
}

TEST(DatalogRing, StopBeforeTheRingTurnsKeepsTheRowsWritten) {
    DataLog log(buildPidRecords(test::fordPidGrid()));
    for (int sample = 1; sample <= 4; ++sample) {
        log.beginSample(sample);
        log.put(0, std::to_string(sample));
    }
    // Before the ring turns, finish keeps the header and the four rows written. Sample 1 is still
    // returned first even though row 1 now shows the latest value.
    log.finish();
    EXPECT_EQ(log.grid().rowCount(), 5);
    EXPECT_EQ(log.grid().cell(1, 0), "4"); // the latest value
    const std::vector<DataLog::Sample> history = log.history();
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[0].values[0], "1"); // the first sample, which row 1 held at first
    EXPECT_EQ(history[0].elapsedMs, 1);
    EXPECT_EQ(history[3].values[0], "4");
}

struct LogRig : test::CableRig {
    explicit LogRig(CableFault fault = {}) : test::CableRig(CableModel::Usb, 0, 19200, fault) {}
};

// Stops once the given number of samples is complete.
AfterParameter stopAfter(int samples) {
    // The callback can be asked before a sample has all its values. It stops the log only when the
    // count has reached the target and that sample is complete, so a stop never cuts a sample in
    // half.
    return
        [samples](const DataLog& log) { return log.samples() == samples && log.sampleComplete(); };
}

TEST(DatalogRun, LogsTheFordParametersFromTheCable) {
    LogRig rig;
    ASSERT_TRUE(rig.driver.open_com());
    // Clearing the bus after opening leaves only the logging requests in the frames counted below.
    rig.bus.clearEvents();
    DataLog log(buildPidRecords(test::fordPidGrid()));

    const Status status = runLog(rig.driver, log, rig.clock, stopAfter(3));
    ASSERT_TRUE(status) << status.message();
    EXPECT_EQ(log.samples(), 3);
    EXPECT_EQ(log.grid().rowCount(), 4);
    const std::vector<std::string> expected = {"   1726.00", "     30.20", "    122.00",
                                               "     77.00", "     14.90", "37"};
    for (int r : {1, 2, 3})
        EXPECT_EQ(log.grid().row(r), expected) << r;
    // Every request went out as its row's transmit bytes.
    const std::vector<Bytes> frames = rig.bus.frames(0);
    // Six ticked records times three samples give 18 requests in record order: the first is record
    // 0's and the last is record 5's.
    ASSERT_EQ(frames.size(), 18u);
    EXPECT_EQ(frames[0], log.records()[0].transmit);
    EXPECT_EQ(frames[17], log.records()[5].transmit);
}

TEST(DatalogRun, CableGoingQuietEndsTheLogWithoutStaleValues) {
    // Two whole samples and the engine speed of a third are answered.
    LogRig rig(CableFault{2 * 6 + 1});
    ASSERT_TRUE(rig.driver.open_com());
    rig.cable.vehicle().engineSpeed = 4 * 800;
    DataLog log(buildPidRecords(test::fordPidGrid()));

    // With no stop callback the log runs until the cable fails.
    const Status status = runLog(rig.driver, log, rig.clock, {});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.message(), "The cable on COM1 stopped answering (no value for \"LOAD\"): the "
                                "log was stopped after 2 samples.");
    EXPECT_EQ(log.samples(), 2);
    // The header plus the two complete samples: the third, partial sample keeps no history row.
    EXPECT_EQ(log.grid().rowCount(), 3);
    EXPECT_EQ(log.history().size(), 2u);
    EXPECT_EQ(log.grid().cell(2, 5), "37");
    // The one value of the third sample that came is the latest engine speed; its history row
    // was taken back.
    EXPECT_EQ(log.grid().cell(1, 0), "    800.00");
}

TEST(DatalogRun, CableUnpluggedEndsTheLog) {
    LogRig rig;
    ASSERT_TRUE(rig.driver.open_com());
    // A sample takes six requests, so the port vanishing after seven more writes leaves the log
    // with one whole sample.
    rig.bus.port(0).goneAfterWrites = rig.bus.port(0).writes + 7;
    DataLog log(buildPidRecords(test::fordPidGrid()));

    const Status status = runLog(rig.driver, log, rig.clock, {});
    ASSERT_FALSE(status);
    EXPECT_NE(status.message().find("stopped after 1 samples"), std::string::npos);
    EXPECT_TRUE(rig.driver.gone());
}

TEST(DatalogRun, NothingTickedDoesNotStart) {
    LogRig rig;
    ASSERT_TRUE(rig.driver.open_com());
    rig.bus.clearEvents();
    TextGrid grid = test::fordPidGrid();
    // Row 0 is the header, so unticking rows 1 onward leaves nothing to log.
    for (int r = 1; r < grid.rowCount(); ++r)
        grid.setCell(r, kColLog, kUnticked);
    DataLog log(buildPidRecords(grid));

    const Status status = runLog(rig.driver, log, rig.clock, stopAfter(1));
    EXPECT_EQ(status.message(), kNothingToLog);
    // When nothing is ticked, no request reaches the bus.
    EXPECT_TRUE(rig.bus.events().empty());
    EXPECT_EQ(checkLogStart({}).message(), kNothingToLog);
}

TEST(DatalogRun, ValueOutsideTheReplyIsRefusedBeforeStarting) {
    TextGrid grid = test::fordPidGrid();
    // Ten reply bytes end at index 9, so the second value byte at index 10 is missing. Eleven is
    // the smallest count checkLogStart accepts.
    grid.setCell(1, kColNum2Rcv, "10"); // engine speed lies at 9 and 10
    const Status status = checkLogStart(buildPidRecords(grid));
    EXPECT_EQ(status.message(),
              "\"ENGINE SPEED\" takes its value from reply byte 9 (XLATE_BYTE, XLATE_SIZE) but "
              "reads only 10 reply bytes (NUM2RCV): the log was not started.");
    grid.setCell(1, kColNum2Rcv, "11");
    EXPECT_TRUE(checkLogStart(buildPidRecords(grid)));
}

TEST(DatalogCsv, TimeFirstThenOneColumnPerParameter) {
    TextGrid grid = test::fordPidGrid();
    // A comma in the name puts the whole header field, unit included, in quotes.
    grid.setCell(3, kColParamName, "COOLANT, ECT");
    DataLog log(buildPidRecords(grid));
    for (int sample = 1; sample <= 2; ++sample) {
        // The time column is elapsedMs / 1000 with three decimals, so 1250 ms prints as 1.250.
        // Values are written unpadded, and the unit follows the name after a space, unlike the
        // grid title.
        log.beginSample((sample - 1) * 1250);
        for (std::size_t i = 0; i < log.records().size(); ++i)
            log.put(i, sample == 1 ? "   1726.00" : "   1800.50");
    }
    log.finish();
    EXPECT_EQ(csvLogText(log),
              "Time [s],ENGINE SPEED [RPM],LOAD [%],\"COOLANT, ECT [F]\",INTAKE AIR TEMP [F],"
              "THROTTLE [%],VEHICLE SPEED [MPH]\r\n"
              "0.000,1726.00,1726.00,1726.00,1726.00,1726.00,1726.00\r\n"
              "1.250,1800.50,1800.50,1800.50,1800.50,1800.50,1800.50\r\n");
}

} // namespace
} // namespace calvane::datalog
