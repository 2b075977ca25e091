#pragma once

// The pieces of BIFF8 writing that a whole new workbook and a sheet put into an existing one
// share: records, the shared strings, a sheet's records and the one cell format written cells
// use.

#include "Workbook.h"
#include "util/FileIO.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace calvane::xls {

// Little-endian record data.
class RecordData {
public:
    RecordData() = default;
    explicit RecordData(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes.begin(), bytes.end()) {}
    RecordData& u8(std::uint8_t v) {
        m_bytes.push_back(v);
        return *this;
    }
    RecordData& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    RecordData& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    RecordData& units(std::u16string_view text) {
        for (char16_t c : text)
            u16(c);
        return *this;
    }
    RecordData& raw(std::initializer_list<std::uint8_t> bytes) {
        m_bytes.insert(m_bytes.end(), bytes);
        return *this;
    }
    void patch16(std::size_t at, std::uint16_t v) {
        m_bytes[at] = v & 0xFF;
        m_bytes[at + 1] = v >> 8;
    }
    void patch32(std::size_t at, std::uint32_t v) {
        patch16(at, v & 0xFFFF);
        patch16(at + 2, v >> 16);
    }
    std::size_t size() const { return m_bytes.size(); }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

class RecordStream {
public:
    // Returns the stream position of the record's first data byte.
    std::size_t record(std::uint16_t id, const RecordData& data);
    // Bytes already in record form, copied as they are.
    void append(std::span<const std::uint8_t> bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    std::size_t size() const { return m_bytes.size(); }
    Bytes take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

// Shared strings: each distinct text once, numbered in order of first use from a first number.
struct StringTable {
    explicit StringTable(std::uint32_t firstNumber = 0) : first(firstNumber) {}
    std::uint32_t first;
    std::vector<std::u16string> texts;
    std::unordered_map<std::string, std::uint32_t> index;
    std::uint32_t uses = 0;
};

// A sheet's name, size and texts within what the format holds, with a message naming it.
// `others` are the names of the workbook's other sheets.
Status checkSheet(const Sheet& sheet, const std::vector<std::string>& others);
// Adds the sheet's texts that the table lacks; refuses a text longer than a cell holds.
Status addSheetStrings(const Sheet& sheet, StringTable& table);

// Where a string starts: record (of the list given) and offset in its data.
using StringStart = std::pair<std::size_t, std::size_t>;
// Packs the texts behind the data of `records` (the last one may be partly full), opening a
// record where one is full. A string's characters may continue in the next record, which then
// starts with the string's flag byte again; a surrogate pair is never split, a string's header
// never is, and no string crosses more than one record boundary.
std::vector<StringStart> packStrings(std::vector<RecordData>& records,
                                     const std::vector<std::u16string>& texts);
// The EXTSST bucket size for this many strings.
std::uint16_t extSstBucket(std::size_t strings);
// EXTSST over the stream positions of every string's start (data position of its record and
// offset in it).
RecordData extSstData(std::uint16_t bucket,
                      const std::vector<std::pair<std::size_t, std::size_t>>& starts);

// The cell format record every written cell uses: Normal's font and format, locked.
RecordData cellXfData();
// BOUNDSHEET of a visible worksheet, its offset 0 for now; the offset is the first 4 bytes.
RecordData boundSheetData(const std::string& name);

// BOF to EOF of one sheet, its texts from `strings`, its cells and sizes in format `cellXf`.
void writeSheetRecords(RecordStream& out, const Sheet& sheet, bool selected,
                       const StringTable& strings, std::uint16_t cellXf);

} // namespace calvane::xls
