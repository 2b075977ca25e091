#include "BiffWriter.h"

#include "BiffRecords.h"
#include "SizeUnits.h"
#include "Utf16.h"
#include "util/Format.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace calvane::xls {

namespace {

using namespace biff;

// Little-endian record data.
class Data {
public:
    Data& u8(std::uint8_t v) {
        m_bytes.push_back(v);
        return *this;
    }
    Data& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Data& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Data& units(std::u16string_view text) {
        for (char16_t c : text)
            u16(c);
        return *this;
    }
    Data& raw(std::initializer_list<std::uint8_t> bytes) {
        m_bytes.insert(m_bytes.end(), bytes);
        return *this;
    }
    std::size_t size() const { return m_bytes.size(); }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

class Stream {
public:
    // Returns the stream position of the record's first data byte.
    std::size_t record(std::uint16_t id, const Data& data) {
        put16(id);
        put16(static_cast<std::uint16_t>(data.size()));
        const std::size_t start = m_bytes.size();
        m_bytes.insert(m_bytes.end(), data.bytes().begin(), data.bytes().end());
        return start;
    }
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    std::size_t size() const { return m_bytes.size(); }
    Bytes take() { return std::move(m_bytes); }

private:
    void put16(std::uint16_t v) {
        m_bytes.push_back(v & 0xFF);
        m_bytes.push_back(v >> 8);
    }
    Bytes m_bytes;
};

std::size_t widthOf(const Sheet& sheet) {
    std::size_t width = 0;
    for (const auto& row : sheet.cells)
        width = std::max(width, row.size());
    return width;
}

Status checkSheets(const Workbook& book) {
    if (book.sheets.empty())
        return Status::failure("a workbook needs at least one sheet");
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        const Sheet& sheet = book.sheets[i];
        const std::u16string name = toUtf16(sheet.name);
        if (name.empty() || name.size() > kMaxSheetNameUnits)
            return Status::failure("the sheet name \"" + sheet.name +
                                   "\" must have 1 to 31 characters");
        if (sheet.name.find_first_of("[]:*?/\\") != std::string::npos)
            return Status::failure("the sheet name \"" + sheet.name +
                                   "\" may not hold any of []:*?/\\");
        for (std::size_t j = 0; j < i; ++j)
            if (equalsNoCase(book.sheets[j].name, sheet.name))
                return Status::failure("two sheets are named \"" + sheet.name + "\"");
        if (sheet.cells.size() > kMaxRows || sheet.rowHeights.size() > kMaxRows)
            return Status::failure(
                strprintf("the sheet \"%s\" has more than %u rows", sheet.name.c_str(), kMaxRows));
        if (widthOf(sheet) > kMaxColumns || sheet.columnWidths.size() > kMaxColumns)
            return Status::failure(strprintf("the sheet \"%s\" has more than %u columns",
                                             sheet.name.c_str(), kMaxColumns));
    }
    return Status::success();
}

// The shared strings: each distinct text once, in order of first use.
struct StringTable {
    std::vector<std::u16string> texts;
    std::unordered_map<std::string, std::uint32_t> index;
    std::uint32_t uses = 0;
};

Result<StringTable> collectStrings(const Workbook& book) {
    StringTable table;
    for (const Sheet& sheet : book.sheets)
        for (const auto& row : sheet.cells)
            for (const std::string& text : row) {
                if (text.empty())
                    continue;
                ++table.uses;
                if (table.index.count(text))
                    continue;
                std::u16string units = toUtf16(text);
                if (units.size() > kMaxTextUnits)
                    return Status::failure(
                        strprintf("a cell of the sheet \"%s\" holds more than %zu characters",
                                  sheet.name.c_str(), kMaxTextUnits));
                table.index.emplace(text, static_cast<std::uint32_t>(table.texts.size()));
                table.texts.push_back(std::move(units));
            }
    return table;
}

void writeFixedGlobals(Stream& out) {
    out.record(
        kBof,
        Data().u16(kBiff8Version).u16(kBofGlobals).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x00000006));
    out.record(kCodePage, Data().u16(1200));
    // Window position and size, flags (horizontal and vertical scroll bars, tabs), the
    // selected tab 0, the first tab shown 0, one tab selected, the tab bar ratio.
    out.record(
        kWindow1,
        Data().u16(0).u16(0).u16(0x3A5C).u16(0x23BE).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258));
    for (int i = 0; i < 4; ++i) {
        // 10 points, no attributes, automatic colour, normal weight, "Arial".
        const std::u16string arial = u"Arial";
        out.record(kFont, Data()
                              .u16(200)
                              .u16(0)
                              .u16(0x7FFF)
                              .u16(400)
                              .u16(0)
                              .raw({0, 0, 0, 0})
                              .u8(static_cast<std::uint8_t>(arial.size()))
                              .u8(1)
                              .units(arial));
    }
    // Fifteen style XFs (the first is Normal), then the cell XF every cell uses.
    for (int i = 0; i < 15; ++i)
        out.record(kXf, Data()
                            .u16(i == 0 ? 0 : 1)
                            .u16(0)
                            .u16(0xFFF5)
                            .raw({0x20, 0, 0, std::uint8_t(i == 0 ? 0 : 0xF4)})
                            .u32(0)
                            .u32(0)
                            .u16(0x20C0));
    out.record(kXf,
               Data().u16(0).u16(0).u16(0x0001).raw({0x20, 0, 0, 0}).u32(0).u32(0).u16(0x20C0));
    // The built-in style Normal on XF 0.
    out.record(kStyle, Data().u16(0x8000).u8(0).u8(0xFF));
}

// Where one shared string starts, for EXTSST.
struct StringStart {
    std::uint32_t streamPosition;
    std::uint16_t offsetInRecord;
};

// SST and its CONTINUE records. A string's characters may continue in the next record;
// that record then starts with the string's flag byte again. A surrogate pair is never
// split, a string's header never is, and no string crosses more than one record boundary.
void writeStrings(Stream& out, const StringTable& strings, std::uint32_t bucketSize) {
    std::vector<Data> records(1);
    records[0].u32(strings.uses).u32(static_cast<std::uint32_t>(strings.texts.size()));
    std::vector<std::pair<std::size_t, std::size_t>> starts; // record, offset in its data
    constexpr std::uint8_t kUtf16Flag = 0x01;
    for (std::size_t s = 0; s < strings.texts.size(); ++s) {
        const std::u16string& text = strings.texts[s];
        // Readers take a string over one record boundary at most: one that would cross two
        // starts in a record of its own (one unit spare for an unsplit surrogate pair).
        const std::size_t room = kMaxRecordData - records.back().size();
        const std::size_t firstUnits = room >= 5 ? (room - 3) / 2 : 0;
        if (room < 5 ||
            (text.size() > firstUnits && (text.size() - firstUnits + 1) * 2 + 1 > kMaxRecordData))
            records.emplace_back();
        if (s % bucketSize == 0)
            starts.emplace_back(records.size() - 1, records.back().size());
        records.back().u16(static_cast<std::uint16_t>(text.size())).u8(kUtf16Flag);
        std::size_t done = 0;
        while (done < text.size()) {
            const std::size_t space = (kMaxRecordData - records.back().size()) / 2;
            std::size_t n = std::min(space, text.size() - done);
            if (n < text.size() - done && n > 0 && text[done + n - 1] >= 0xD800 &&
                text[done + n - 1] <= 0xDBFF)
                --n;
            if (n == 0) {
                records.emplace_back();
                records.back().u8(kUtf16Flag);
                continue;
            }
            records.back().units(std::u16string_view(text).substr(done, n));
            done += n;
        }
    }
    std::vector<std::size_t> recordStarts;
    for (std::size_t i = 0; i < records.size(); ++i)
        recordStarts.push_back(out.record(i == 0 ? kSst : kContinue, records[i]));
    Data extsst;
    extsst.u16(static_cast<std::uint16_t>(bucketSize));
    for (const auto& [record, offset] : starts)
        extsst.u32(static_cast<std::uint32_t>(recordStarts[record] + offset))
            .u16(static_cast<std::uint16_t>(offset + 4))
            .u16(0);
    out.record(kExtSst, extsst);
}

bool rowHasText(const std::vector<std::string>& row) {
    return std::any_of(row.begin(), row.end(), [](const std::string& t) { return !t.empty(); });
}

void writeRowRecord(Stream& out, const Sheet& sheet, std::size_t r) {
    std::uint16_t first = 0, last = 0;
    if (r < sheet.cells.size() && rowHasText(sheet.cells[r])) {
        const auto& row = sheet.cells[r];
        const auto filled = [](const std::string& t) { return !t.empty(); };
        first =
            static_cast<std::uint16_t>(std::find_if(row.begin(), row.end(), filled) - row.begin());
        last =
            static_cast<std::uint16_t>(row.rend() - std::find_if(row.rbegin(), row.rend(), filled));
    }
    constexpr std::uint16_t kAlwaysSet = 0x0100, kHeightSet = 0x0040, kHidden = 0x0020;
    std::uint16_t twips = rowTwipsFromPixels(kDefaultRowPixels);
    std::uint16_t flags = kAlwaysSet;
    if (r < sheet.rowHeights.size()) {
        twips = rowTwipsFromPixels(sheet.rowHeights[r]);
        flags |= kHeightSet | (twips == 0 ? kHidden : 0);
    }
    out.record(kRow, Data()
                         .u16(static_cast<std::uint16_t>(r))
                         .u16(first)
                         .u16(last)
                         .u16(twips)
                         .u16(0)
                         .u16(0)
                         .u16(flags)
                         .u16(kCellXf));
}

void writeSheet(Stream& out, const Sheet& sheet, bool selected, const StringTable& strings) {
    out.record(kBof,
               Data().u16(kBiff8Version).u16(kBofWorksheet).u16(0x0DBB).u16(0x07CC).u32(0).u32(6));
    for (std::size_t c = 0; c < sheet.columnWidths.size(); ++c) {
        const std::uint16_t units = columnUnitsFromPixels(sheet.columnWidths[c]);
        constexpr std::uint16_t kHidden = 0x0001;
        out.record(kColInfo, Data()
                                 .u16(static_cast<std::uint16_t>(c))
                                 .u16(static_cast<std::uint16_t>(c))
                                 .u16(units)
                                 .u16(kCellXf)
                                 .u16(units == 0 ? kHidden : 0)
                                 .u16(0));
    }
    const std::size_t rows = sheet.cells.size();
    const std::size_t cols = widthOf(sheet);
    out.record(kDimensions, Data()
                                .u32(0)
                                .u32(static_cast<std::uint32_t>(rows))
                                .u16(0)
                                .u16(static_cast<std::uint16_t>(cols))
                                .u16(0));
    // Rows in blocks of 32, each block's ROW records before its cells, as spreadsheets do.
    const std::size_t rowRecords = std::max(rows, sheet.rowHeights.size());
    for (std::size_t block = 0; block < rowRecords; block += 32) {
        const std::size_t end = std::min(block + 32, rowRecords);
        for (std::size_t r = block; r < end; ++r)
            if (r < sheet.rowHeights.size() || (r < rows && rowHasText(sheet.cells[r])))
                writeRowRecord(out, sheet, r);
        for (std::size_t r = block; r < std::min(end, rows); ++r)
            for (std::size_t c = 0; c < sheet.cells[r].size(); ++c) {
                const std::string& text = sheet.cells[r][c];
                if (text.empty())
                    continue;
                out.record(kLabelSst, Data()
                                          .u16(static_cast<std::uint16_t>(r))
                                          .u16(static_cast<std::uint16_t>(c))
                                          .u16(kCellXf)
                                          .u32(strings.index.at(text)));
            }
    }
    // Grid lines, headers, zeros, automatic grid colour, outline symbols; the first sheet
    // is the selected and shown one.
    const std::uint16_t flags = selected ? 0x06B6 : 0x00B6;
    out.record(kWindow2, Data().u16(flags).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0));
    out.record(kEof, Data());
}

} // namespace

Result<Bytes> workbookStream(const Workbook& book) {
    if (Status checked = checkSheets(book); !checked)
        return checked;
    Result<StringTable> strings = collectStrings(book);
    if (!strings)
        return strings.status();

    Stream out;
    writeFixedGlobals(out);
    std::vector<std::size_t> sheetOffsetFields;
    for (const Sheet& sheet : book.sheets) {
        const std::u16string name = toUtf16(sheet.name);
        sheetOffsetFields.push_back(out.record(kBoundSheet, Data()
                                                                .u32(0)
                                                                .u8(0) // visible
                                                                .u8(0) // worksheet
                                                                .u8(std::uint8_t(name.size()))
                                                                .u8(1) // UTF-16
                                                                .units(name)));
    }
    const auto unique = static_cast<std::uint32_t>(strings->texts.size());
    writeStrings(out, *strings, std::max<std::uint32_t>(8, (unique + 127) / 128));
    out.record(kEof, Data());

    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        out.patch32(sheetOffsetFields[i], static_cast<std::uint32_t>(out.size()));
        writeSheet(out, book.sheets[i], i == 0, *strings);
    }
    return out.take();
}

} // namespace calvane::xls
