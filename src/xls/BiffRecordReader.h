#pragma once

// Walks the records of a BIFF8 stream: a 2-byte number, a 2-byte length, the data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace calvane::xls {

struct BiffRecord {
    std::uint16_t id = 0;
    std::size_t offset = 0; // of the record's header in the stream
    std::span<const std::uint8_t> data;

    std::size_t size() const { return data.size(); }
    std::uint8_t u8(std::size_t at) const { return data[at]; }
    std::uint16_t u16(std::size_t at) const { return std::uint16_t(data[at] | data[at + 1] << 8); }
    std::uint32_t u32(std::size_t at) const {
        return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16;
    }
    double f64(std::size_t at) const;
};

class BiffRecordReader {
public:
    explicit BiffRecordReader(std::span<const std::uint8_t> stream) : m_stream(stream) {}

    // The next record; nothing at the end of the stream, at a zero record (number and length
    // 0, which readers take as the end), or when the stream is damaged (error() says how).
    std::optional<BiffRecord> next();
    // The record after the last one next() gave, without taking it.
    std::optional<BiffRecord> peek();
    const std::string& error() const { return m_error; }
    std::size_t position() const { return m_position; }
    std::size_t size() const { return m_stream.size(); }

private:
    std::span<const std::uint8_t> m_stream;
    std::size_t m_position = 0;
    std::string m_error;
};

} // namespace calvane::xls
