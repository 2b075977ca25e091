/*
 * Keeps a log's data grid and runs the loop that fills it. beginSample picks the sample's row and
 * stamps its time, put writes each value to row 1 and to that row, abandonSample clears a sample
 * that could not be finished, and finish trims the grid. The first sample shares row 1 with the
 * latest values, so m_firstSample keeps a copy for history. runLog checks the records, then loops
 * over them through the cable, calling the caller back after every value.
 */
#include "datalog/DataLog.h"

#include "datalog/LogStep.h"
#include "datalog/TDatalog.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane::datalog {

namespace {

// A reply is read into a buffer of NUM2RCV bytes; a larger count than any cable reply is
// taken as this.
constexpr int kMaxReplyBytes = 4096;

// A negative count gives an empty buffer and a larger one is cut: NUM2RCV 10000 reads 4096 bytes.
std::size_t replySize(const PidRecord& record) {
    return static_cast<std::size_t>(std::clamp(record.num2Rcv, 0, kMaxReplyBytes));
}

} // namespace

Status checkLogStart(const std::vector<PidRecord>& records) {
    if (records.empty())
        return Status::failure(kNothingToLog);
    // XLATE_BYTE 9 with XLATE_SIZE 2 needs 11 bytes, so NUM2RCV 10 is refused before anything is
    // sent.
    for (const PidRecord& record : records)
        if (record.xlateByte < 0 || valueEnd(record) > static_cast<int>(replySize(record)))
            return Status::failure(strprintf(
                "\"%s\" takes its value from reply byte %d (XLATE_BYTE, XLATE_SIZE) but reads "
                "only %d reply bytes (NUM2RCV): the log was not started.",
                record.name.c_str(), record.xlateByte, record.num2Rcv));
    return Status::success();
}

TextGrid makeDataGrid(const std::vector<PidRecord>& records) {
    TextGrid grid(1, static_cast<int>(records.size()), 1, 0);
    for (std::size_t i = 0; i < records.size(); ++i)
        grid.setCell(0, static_cast<int>(i), dataTitle(records[i]));
    return grid;
}

DataLog::DataLog(std::vector<PidRecord> records)
    : m_records(std::move(records)), m_grid(makeDataGrid(m_records)),
      m_times(static_cast<std::size_t>(kLastHistoryRow) + 1, 0), m_firstSample(m_records.size()) {
    // The full grid size is set before the first sample, so setCell can reach any history row.
    m_grid.resize(kLogGridRows, static_cast<int>(m_records.size()));
}

void DataLog::beginSample(std::int64_t elapsedMs) {
    // The first sample stays in row 1, because m_row starts there; each later sample moves down
    // one row. Sample 2500 lands in row 2499 and sample 2501 wraps to row 2.
    if (m_samples > 0)
        ++m_row;
    if (m_row > kLastHistoryRow) {
        m_row = kFirstHistoryRow;
        m_wrapped = true;
    }
    ++m_samples;
    m_filled = 0;
    m_times[static_cast<std::size_t>(m_row)] = elapsedMs;
}

void DataLog::put(std::size_t record, const std::string& text) {
    // An index beyond the records is ignored.
    if (record >= m_records.size())
        return;
    m_grid.setCell(1, static_cast<int>(record), text);
    m_grid.setCell(m_row, static_cast<int>(record), text);
    // Counts the highest record put so far, so the sample is complete once runLog has put its last
    // record.
    m_filled = std::max(m_filled, record + 1);
    if (m_samples == 1)
        m_firstSample[record] = text;
}

void DataLog::abandonSample() {
    if (m_samples == 0)
        return;
    for (int c = 0; c < m_grid.colCount(); ++c)
        m_grid.setCell(m_row, c, {});
    // Only the first sample's copy is reset; later samples never wrote to it.
    if (m_samples == 1)
        m_firstSample.assign(m_records.size(), {});
    --m_samples;
    m_filled = m_records.size();
    // The row steps back so that the next beginSample, which advances when samples remain, lands
    // on the cleared row again; with no samples left, m_row stays 1 and the next sample is written
    // there.
    if (m_samples > 0)
        --m_row;
}

void DataLog::finish() {
    // Once the ring has turned, every history row holds a sample worth keeping.
    const int rows = m_wrapped ? kLastHistoryRow + 1 : m_row + 1;
    m_grid.resize(std::min(rows, m_grid.rowCount()), m_grid.colCount());
}

std::vector<DataLog::Sample> DataLog::history() const {
    std::vector<int> rows;
    if (m_samples == 0)
        return {};
    if (m_wrapped) {
        // Wrapped at row 10, the oldest sample is in row 11: rows 11 to 2499 come first, then 2 to
        // 10. Row 1 is then left out, since its sample has been overwritten.
        for (int r = m_row + 1; r <= kLastHistoryRow; ++r)
            rows.push_back(r);
        for (int r = kFirstHistoryRow; r <= m_row; ++r)
            rows.push_back(r);
    } else {
        for (int r = 1; r <= m_row; ++r)
            rows.push_back(r);
    }
    std::vector<Sample> samples;
    for (int r : rows) {
        Sample sample{m_times[static_cast<std::size_t>(r)], {}};
        bool empty = true;
        for (int c = 0; c < m_grid.colCount(); ++c) {
            // Row 1 in the grid holds the latest values, so the first sample is read from its own
            // copy.
            sample.values.push_back(r == 1 ? m_firstSample[static_cast<std::size_t>(c)]
                                           : m_grid.cell(r, c));
            empty = empty && sample.values.back().empty();
        }
        // A row cleared by an abandoned sample holds none.
        if (!empty)
            samples.push_back(std::move(sample));
    }
    return samples;
}

DataLog::Sample DataLog::currentSample() const {
    return {sampleTimeMs(), m_grid.row(m_row)};
}

Status runLog(TDatalog& cable, DataLog& log, DeviceClock& clock, const AfterParameter& after) {
    Status checked = checkLogStart(log.records());
    if (!checked)
        return checked;
    // Bytes left from before the log would otherwise be read as the first reply.
    cable.purge();
    const std::int64_t start = clock.nowMs();
    std::vector<std::uint8_t> reply;
    for (;;) {
        log.beginSample(clock.nowMs() - start);
        for (std::size_t i = 0; i < log.records().size(); ++i) {
            const PidRecord& record = log.records()[i];
            // The count sent is NUM2SND, but never more than the transmit bytes: NUM2SND 5 with 6
            // transmit bytes sends the first 5.
            const std::size_t sendCount = std::min(
                record.transmit.size(), static_cast<std::size_t>(std::max(record.num2Snd, 0)));
            reply.assign(replySize(record), 0);
            const std::size_t received = cable.exchange(std::span(record.transmit).first(sendCount),
                                                        reply, record.delayB4Rd);
            // Only the bytes actually received are looked at, so the zero filling of the buffer is
            // never taken for a value.
            const std::optional<unsigned> raw = rawValue(record, std::span(reply).first(received));
            if (!raw) {
                // The partial sample is dropped, so samples() in the message counts finished
                // samples only.
                log.abandonSample();
                log.finish();
                return Status::failure(strprintf(
                    "The cable on %s stopped answering (no value for \"%s\"): the log was "
                    "stopped after %d samples.",
                    cable.portLabel().c_str(), record.name.c_str(), log.samples()));
            }
            log.put(i, formatValue(record, engineeringValue(record, *raw)));
            // The callback runs after each parameter, so a stop can come mid-sample; that partial
            // sample stays in the grid.
            if (after && after(log)) {
                log.finish();
                return Status::success();
            }
        }
    }
}

} // namespace calvane::datalog
