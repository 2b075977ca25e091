#pragma once

// The data grid of a log and the logging loop: row 0 the titles, row 1 the latest value of
// every parameter, rows 2 to 2499 the history, filled as a ring.

#include "datalog/PidList.h"
#include "devices/DeviceClock.h"
#include "grid/TextGrid.h"
#include "util/Status.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace calvane::datalog {

class TDatalog;

// The grid of a running log has this many rows; history rows run from 2 to 2499.
inline constexpr int kLogGridRows = 25001;
inline constexpr int kFirstHistoryRow = 2;
inline constexpr int kLastHistoryRow = 2499;

// "Start Log" with no row ticked for logging does not start.
inline constexpr const char* kNothingToLog =
    "No parameter is ticked for logging: tick the LOG box of at least one row of the PID list.";
// Starting refuses records that cannot work: the value must lie inside the reply.
Status checkLogStart(const std::vector<PidRecord>& records);

// A data grid with the records' titles in row 0 and nothing else.
TextGrid makeDataGrid(const std::vector<PidRecord>& records);

// The log of one run: the data grid, where the next sample goes, and when each history row
// was taken.
class DataLog {
public:
    explicit DataLog(std::vector<PidRecord> records);

    const std::vector<PidRecord>& records() const { return m_records; }
    const TextGrid& grid() const { return m_grid; }
    // The history row of the sample under way (1 before the first).
    int row() const { return m_row; }
    int samples() const { return m_samples; }
    bool wrapped() const { return m_wrapped; }
    // Whether every record of the sample under way has its value.
    bool sampleComplete() const { return m_filled == m_records.size(); }
    // When the sample under way was started, in milliseconds since the log started.
    std::int64_t sampleTimeMs() const { return m_times[static_cast<std::size_t>(m_row)]; }

    // Starts the next sample: the row moves on, after 2499 back to 2.
    void beginSample(std::int64_t elapsedMs);
    // The text of record i's value goes into row 1 and the sample's row.
    void put(std::size_t record, const std::string& text);
    // Takes back the sample under way: its row is cleared and the next sample goes there.
    void abandonSample();
    // Ends the log: the grid keeps the rows written (every history row once the ring has
    // turned).
    void finish();

    // The samples in the order taken, oldest first: milliseconds since the start and one text
    // per record.
    struct Sample {
        std::int64_t elapsedMs = 0;
        std::vector<std::string> values;
    };
    std::vector<Sample> history() const;
    // The sample under way: its time and the texts its row holds so far.
    Sample currentSample() const;

private:
    std::vector<PidRecord> m_records;
    TextGrid m_grid;
    std::vector<std::int64_t> m_times;
    int m_row = 1;
    int m_samples = 0;
    bool m_wrapped = false;
    std::size_t m_filled = 0;
    // Row 1 holds the first sample only until the second comes; the history keeps it here.
    std::vector<std::string> m_firstSample;
};

// What the loop asks its caller after every parameter: let the window run; true to stop.
using AfterParameter = std::function<bool(const DataLog&)>;

// Logs the records through the open cable until afterParameter asks to stop or the cable stops
// answering: each parameter sends its NUM2SND transmit bytes, reads NUM2RCV bytes with the
// DELAYB4RD time-out and puts the formatted value into the grid. A parameter whose value bytes
// do not come ends the log with a failure naming it (no stale bytes are logged). The log is
// finished either way; the cable stays open.
Status runLog(TDatalog& cable, DataLog& log, DeviceClock& clock, const AfterParameter& after);

} // namespace calvane::datalog
