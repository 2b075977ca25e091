#pragma once

// What the workbook tests share: sheets from rows of texts, the bytes of a written workbook's
// stream, and finding a record in it to damage.

#include "BiffRecordReader.h"
#include "BiffWriter.h"
#include "Workbook.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvane::xls::test {

inline Sheet makeSheet(std::string name, std::vector<std::vector<std::string>> cells,
                       std::vector<int> widths = {}, std::vector<int> heights = {}) {
    Sheet sheet;
    sheet.name = std::move(name);
    sheet.cells = std::move(cells);
    sheet.columnWidths = std::move(widths);
    sheet.rowHeights = std::move(heights);
    return sheet;
}

inline Bytes streamOf(const Workbook& book) {
    Result<Bytes> stream = workbookStream(book);
    EXPECT_TRUE(stream.ok()) << stream.message();
    return stream.ok() ? *stream : Bytes();
}

// Offsets of the records with this number in a stream.
inline std::vector<BiffRecord> recordsOf(const Bytes& stream, std::uint16_t id) {
    std::vector<BiffRecord> found;
    BiffRecordReader reader(stream);
    while (auto record = reader.next())
        if (record->id == id)
            found.push_back(*record);
    return found;
}

inline void put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = value & 0xFF;
    bytes[at + 1] = value >> 8;
}

inline void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

} // namespace calvane::xls::test
