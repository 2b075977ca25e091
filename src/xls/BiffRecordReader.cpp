/*
 * Walks a stream of BIFF records. peek frames the record at the current position without moving,
 * and next moves past it. Both return nullopt at the end, at a zero id and length pair, or at a
 * malformed header; only the malformed case sets m_error. A failed peek leaves the position
 * unchanged.
 */
#include "BiffRecordReader.h"

#include "BiffRecords.h"
#include "util/Format.h"

#include <cstring>

namespace calvane::xls {

// Assembles 8 little-endian bytes from the last byte down, then copies the bits into a double.
double BiffRecord::f64(std::size_t at) const {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | data[at + std::size_t(i)];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::optional<BiffRecord> BiffRecordReader::next() {
    std::optional<BiffRecord> record = peek();
    if (record)
        m_position = record->offset + 4 + record->size();
    return record;
}

std::optional<BiffRecord> BiffRecordReader::peek() {
    const std::size_t left = m_stream.size() - m_position;
    if (left == 0)
        return std::nullopt;
    if (left < 4) {
        m_error = strprintf("a record header at offset %zu is cut off", m_position);
        return std::nullopt;
    }
    BiffRecord record;
    record.offset = m_position;
    record.id = std::uint16_t(m_stream[m_position] | m_stream[m_position + 1] << 8);
    const std::size_t length = m_stream[m_position + 2] | m_stream[m_position + 3] << 8;
    // A zero id with zero length is read as the end of data, so zero padding after the last record
    // is not an error.
    if (record.id == 0 && length == 0)
        return std::nullopt;
    if (length > biff::kMaxRecordData) {
        m_error = strprintf("the record at offset %zu is longer than a record may be (%zu bytes)",
                            m_position, length);
        return std::nullopt;
    }
    if (length > left - 4) {
        m_error = strprintf("the record at offset %zu is cut off", m_position);
        return std::nullopt;
    }
    record.data = m_stream.subspan(m_position + 4, length);
    return record;
}

} // namespace calvane::xls
