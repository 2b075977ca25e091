/*
 * Logs PIDs from the cable to standard output and, with --out, to a CSV file or a log workbook.
 * runLog reads the PID list, ticks every named row, opens the cable and prints its status, then
 * runs the sampling loop. The loop's callback prints each complete sample, appends it to the
 * stream and decides when to stop. While the loop runs, SIGINT and SIGTERM only set g_stop, which
 * the callback reads. An interrupted log therefore still closes the cable and saves its file.
 */
#include "CliArgs.h"
#include "CliDevices.h"
#include "Commands.h"

#include "datalog/CsvLogStream.h"
#include "datalog/DataLog.h"
#include "datalog/PidList.h"
#include "datalog/TDatalog.h"
#include "util/Format.h"
#include "xls/DatalogFiles.h"

#include <climits>
#include <csignal>
#include <filesystem>
#include <iostream>

namespace calvane::cli {

namespace {

using namespace calvane::datalog;

// Written by the signal handler and read by the sampling callback, so it is a volatile
// sig_atomic_t.
volatile std::sig_atomic_t g_stop = 0;

void onInterrupt(int) {
    g_stop = 1;
}

enum class OutKind { None, Csv, Log };

OutKind outKindOf(const std::optional<std::string>& out) {
    if (!out)
        return OutKind::None;
    const std::string name = toLower(*out);
    // The size check refuses a bare ".csv" or ".log" with no name before it; any other extension
    // is a usage error.
    if (name.size() > 4 && name.ends_with(".csv"))
        return OutKind::Csv;
    if (name.size() > 4 && name.ends_with(".log"))
        return OutKind::Log;
    throw UsageError{"--out takes a FILE.csv or a FILE.log"};
}

// What the STATUS page shows, one label a line.
void printStatus(const CableStatus& status) {
    std::cout << "ComPort: " << status.port << "\n"
              << "Cable Model Number:  " << status.model << "\n"
              << "Cable Serial Number:  " << status.serial << "\n"
              << "Cable Firmware Version:  " << status.firmware << "\n"
              << "Device Connected To PC:  " << status.connectedToPc << "\n"
              << "Device Connected to Vehicle:  " << status.connectedToVehicle << "\n"
              << "Vehicle Vin Number: " << status.vin << "\n"
              << "OBD Vehicle Design:" << status.obdDesign << "\n"
              << "O2 Sensor Configuration: " << status.oxygenSensors << "\n";
}

void printSample(const DataLog& log) {
    // Time in seconds with three decimals, e.g. a sample time of 1234 ms prints 1.234.
    std::cout << strprintf("%.3f", static_cast<double>(log.sampleTimeMs()) / 1000.0);
    for (int c = 0; c < log.grid().colCount(); ++c) {
        const std::string& value = log.grid().cell(log.row(), c);
        // Leading spaces are dropped; a cell of only spaces gives npos, which std::min turns into
        // size(), so an empty string is printed.
        std::cout << '\t' << value.substr(std::min(value.find_first_not_of(' '), value.size()));
    }
    std::cout << std::endl;
}

// A workbook is written whole, so its samples are streamed to CSV beside it first and the
// workbook made from them when the log ends; a log that is killed leaves that CSV file.
std::filesystem::path journalFor(const std::string& workbook) {
    return workbook + ".csv";
}

// Stops the log on an interrupt or a termination request; the samples taken are kept.
class StopSignals {
public:
    StopSignals() {
        // Cleared before the handlers are installed, so a stop left over from an earlier log in
        // this process does not end this one at once.
        g_stop = 0;
        struct sigaction stop {};
        stop.sa_handler = onInterrupt;
        // The previous actions are saved so the destructor can put them back when the log ends.
        sigaction(SIGINT, &stop, &m_interrupt);
        sigaction(SIGTERM, &stop, &m_terminate);
    }
    ~StopSignals() {
        sigaction(SIGINT, &m_interrupt, nullptr);
        sigaction(SIGTERM, &m_terminate, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction m_interrupt {};
    struct sigaction m_terminate {};
};

} // namespace

int runLog(const Words& words) {
    CliArgs args(words, {"--pids", "--port", "--samples", "--out"});
    args.expectPositional(0);
    const std::string pids = args.requireOption("--pids");
    std::optional<int> port;
    if (const auto name = args.option("--port")) {
        port = portIndexFromName(*name);
        if (!port)
            throw UsageError{"--port takes a port name such as COM3"};
    }
    // 0 means no limit: the callback only counts samples when this is above 0.
    const long samples = args.wholeOption("--samples", 1, LONG_MAX).value_or(0);
    const std::optional<std::string> out = args.option("--out");
    const OutKind outKind = outKindOf(out);
    if (out)
        if (const Status folder = checkLogFolder(*out); !folder)
            return fail(folder.message());

    TextGrid list = makePidGrid();
    if (const Status loaded = xls::loadPidList(pids, list); !loaded)
        return fail(loaded.message());
    // A PID list file keeps no LOG ticks: every named row is logged.
    removeUnnamedRows(list);
    for (int r = 1; r < list.rowCount(); ++r)
        list.setCell(r, kColLog, kTicked);
    std::vector<PidRecord> records = buildPidRecords(list);
    if (const Status startable = checkLogStart(records); !startable)
        return fail(pids + ": " + startable.message());

    CliDeviceSession session;
    TDatalog cable(session.links, session.clock);
    if (!(port ? cable.open_com(*port) : cable.open_com()))
        return fail("Device Not Found.  Check Connections.");
    printStatus(readCableStatus(cable));

    // A workbook's samples go to its journal CSV; a .csv output is streamed to directly. With no
    // --out the path is empty and never opened.
    const std::filesystem::path streamedFile =
        outKind == OutKind::Log ? journalFor(*out) : std::filesystem::path(out.value_or(""));
    std::unique_ptr<CsvLogStream> stream;
    if (out) {
        Result<std::unique_ptr<CsvLogStream>> opened = CsvLogStream::open(streamedFile, records);
        if (!opened)
            return fail(opened.message());
        stream = std::move(*opened);
    }

    DataLog log(records);
    std::cout << "Time [s]";
    for (int c = 0; c < log.grid().colCount(); ++c)
        std::cout << '\t' << log.grid().cell(0, c);
    std::cout << std::endl;

    Status streamed = Status::success();
    Status logged = Status::success();
    {
        const StopSignals signals;
        // Returning true stops the log. An incomplete sample only checks g_stop. A failed append
        // stops with its status kept in streamed. Otherwise the log stops on a signal or once the
        // sample count is reached.
        logged = datalog::runLog(cable, log, session.clock, [&](const DataLog& l) {
            if (!l.sampleComplete())
                return g_stop != 0;
            printSample(l);
            if (stream && !(streamed = stream->append(l.currentSample())))
                return true;
            return g_stop != 0 || (samples > 0 && l.samples() >= samples);
        });
    }
    cable.close();
    stream.reset();

    // What was logged is kept even when the cable stopped answering.
    if (outKind == OutKind::Log) {
        // If the workbook cannot be made, the journal is kept and named in the message; it is only
        // removed after a successful save.
        if (const Status saved = xls::saveStreamedLog(*out, records, streamedFile); !saved)
            return fail(saved.message() + " (every sample is in " + streamedFile.string() + ")");
        std::error_code ignored;
        std::filesystem::remove(streamedFile, ignored);
    }
    // Both failures are reported only after the output file has been dealt with; a stream failure
    // is reported before a log failure.
    if (!streamed)
        return fail(streamed.message());
    if (!logged)
        return fail(logged.message());
    return kExitOk;
}

} // namespace calvane::cli
