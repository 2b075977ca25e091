/*
 * Builds BIFF8 records, each framed by RecordStream with a four-byte id and length header.
 * checkSheet validates a sheet against the format's limits, and addSheetStrings numbers its
 * distinct texts in a shared StringTable. packStrings lays those texts into records, extSstBucket
 * and extSstData index where they start, and writeSheetRecords emits one sheet from BOF to EOF. It
 * looks each cell's text up in the same table, so a sheet's strings must be added before its
 * records are written. All cells, rows and columns written here use the one cellXf format index
 * passed in.
 */
#include "BiffOutput.h"

#include "BiffRecords.h"
#include "SizeUnits.h"
#include "Utf16.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane::xls {

using namespace biff;

// The header holds the id, then the low 16 bits of the data size, both little-endian. The return
// value points past the header; for example, the first record in an empty stream returns 4.
std::size_t RecordStream::record(std::uint16_t id, const RecordData& data) {
    const std::uint8_t header[4] = {std::uint8_t(id & 0xFF), std::uint8_t(id >> 8),
                                    std::uint8_t(data.size() & 0xFF),
                                    std::uint8_t(data.size() >> 8)};
    append(header);
    const std::size_t start = m_bytes.size();
    append(data.bytes());
    return start;
}

namespace {

// Rows may be ragged, so the sheet's width is the length of its longest row.
std::size_t widthOf(const Sheet& sheet) {
    std::size_t width = 0;
    for (const auto& row : sheet.cells)
        width = std::max(width, row.size());
    return width;
}

bool rowHasText(const std::vector<std::string>& row) {
    return std::any_of(row.begin(), row.end(), [](const std::string& t) { return !t.empty(); });
}

// first is the index of the first non-empty cell and last is one past the last one. For the row
// {"", "a", "", "b", ""}, first is 1 and last is 4. Rows past the cells, or with no text, keep 0
// and 0.
void writeRowRecord(RecordStream& out, const Sheet& sheet, std::size_t r, std::uint16_t cellXf) {
    std::uint16_t first = 0, last = 0;
    if (r < sheet.cells.size() && rowHasText(sheet.cells[r])) {
        const auto& row = sheet.cells[r];
        const auto filled = [](const std::string& t) { return !t.empty(); };
        first =
            static_cast<std::uint16_t>(std::find_if(row.begin(), row.end(), filled) - row.begin());
        last =
            static_cast<std::uint16_t>(row.rend() - std::find_if(row.rbegin(), row.rend(), filled));
    }
    // A row without a listed height gets the default pixel height and only kAlwaysSet. A listed
    // height also sets kHeightSet, and one that converts to 0 twips hides the row.
    constexpr std::uint16_t kAlwaysSet = 0x0100, kHeightSet = 0x0040, kHidden = 0x0020;
    std::uint16_t twips = rowTwipsFromPixels(kDefaultRowPixels);
    std::uint16_t flags = kAlwaysSet;
    if (r < sheet.rowHeights.size()) {
        twips = rowTwipsFromPixels(sheet.rowHeights[r]);
        flags |= kHeightSet | (twips == 0 ? kHidden : 0);
    }
    out.record(kRow, RecordData()
                         .u16(static_cast<std::uint16_t>(r))
                         .u16(first)
                         .u16(last)
                         .u16(twips)
                         .u16(0)
                         .u16(0)
                         .u16(flags)
                         .u16(cellXf));
}

} // namespace

// The name is measured in UTF-16 units and checked for forbidden characters and for
// case-insensitive clashes with the other sheets. Then row and column counts are checked against
// the format's maxima, counting both cells and listed sizes.
Status checkSheet(const Sheet& sheet, const std::vector<std::string>& others) {
    const std::u16string name = toUtf16(sheet.name);
    if (name.empty() || name.size() > kMaxSheetNameUnits)
        return Status::failure("the sheet name \"" + sheet.name +
                               "\" must have 1 to 31 characters");
    if (sheet.name.find_first_of("[]:*?/\\") != std::string::npos)
        return Status::failure("the sheet name \"" + sheet.name +
                               "\" may not hold any of []:*?/\\");
    for (const std::string& other : others)
        if (equalsNoCase(other, sheet.name))
            return Status::failure("two sheets are named \"" + sheet.name + "\"");
    if (sheet.cells.size() > kMaxRows || sheet.rowHeights.size() > kMaxRows)
        return Status::failure(
            strprintf("the sheet \"%s\" has more than %u rows", sheet.name.c_str(), kMaxRows));
    if (widthOf(sheet) > kMaxColumns || sheet.columnWidths.size() > kMaxColumns)
        return Status::failure(strprintf("the sheet \"%s\" has more than %u columns",
                                         sheet.name.c_str(), kMaxColumns));
    return Status::success();
}

// uses counts every non-empty cell, repeats included. A new text gets first plus its place in
// texts, so with first 5 the third distinct text is 7. A text that is too long fails after earlier
// texts of the sheet were already added.
Status addSheetStrings(const Sheet& sheet, StringTable& table) {
    for (const auto& row : sheet.cells)
        for (const std::string& text : row) {
            if (text.empty())
                continue;
            ++table.uses;
            // Repeats are matched on the UTF-8 text, so each distinct text is converted and
            // measured only once.
            if (table.index.count(text))
                continue;
            std::u16string units = toUtf16(text);
            if (units.size() > kMaxTextUnits)
                return Status::failure(
                    strprintf("a cell of the sheet \"%s\" holds more than %zu characters",
                              sheet.name.c_str(), kMaxTextUnits));
            table.index.emplace(text, table.first + static_cast<std::uint32_t>(table.texts.size()));
            table.texts.push_back(std::move(units));
        }
    return Status::success();
}

std::vector<StringStart> packStrings(std::vector<RecordData>& records,
                                     const std::vector<std::u16string>& texts) {
    if (records.empty())
        records.emplace_back();
    std::vector<StringStart> starts;
    constexpr std::uint8_t kUtf16Flag = 0x01;
    for (const std::u16string& text : texts) {
        // Readers take a string over one record boundary at most: one that would cross two
        // starts in a record of its own (one unit spare for an unsplit surrogate pair).
        const std::size_t room = kMaxRecordData - records.back().size();
        // room is the bytes left in the current record, and a string's header takes 3 bytes (u16
        // count plus flag). With room 11, (11-3)/2 gives 4 units in this record. A fresh record is
        // opened when less than a header plus one unit fits, or when the remainder plus one unit
        // and its flag byte would not fit in one whole following record.
        const std::size_t firstUnits = room >= 5 ? (room - 3) / 2 : 0;
        if (room < 5 ||
            (text.size() > firstUnits && (text.size() - firstUnits + 1) * 2 + 1 > kMaxRecordData))
            records.emplace_back();
        // The start is taken before the header, as the record index and the offset of the count
        // field in its data.
        starts.emplace_back(records.size() - 1, records.back().size());
        records.back().u16(static_cast<std::uint16_t>(text.size())).u8(kUtf16Flag);
        std::size_t done = 0;
        while (done < text.size()) {
            // space is counted in UTF-16 units. n drops a trailing high surrogate when more units
            // remain, so the pair moves to the next record together.
            const std::size_t space = (kMaxRecordData - records.back().size()) / 2;
            std::size_t n = std::min(space, text.size() - done);
            if (n < text.size() - done && n > 0 && text[done + n - 1] >= 0xD800 &&
                text[done + n - 1] <= 0xDBFF)
                --n;
            // Nothing fits here, so a new record opens with the flag byte that a continued string
            // needs, and the loop retries.
            if (n == 0) {
                records.emplace_back();
                records.back().u8(kUtf16Flag);
                continue;
            }
            records.back().units(std::u16string_view(text).substr(done, n));
            done += n;
        }
    }
    return starts;
}

// Gives at least 8 strings per EXTSST entry. 1000 strings give (1000+127)/128 = 8, and 2000 give
// 2127/128 = 16.
std::uint16_t extSstBucket(std::size_t strings) {
    return static_cast<std::uint16_t>(std::max<std::size_t>(8, (strings + 127) / 128));
}

// Only every bucket-th string gets an entry. It holds the string's absolute stream position (its
// record's data position plus offset), its offset counted from the record header (+4), and a zero.
RecordData extSstData(std::uint16_t bucket,
                      const std::vector<std::pair<std::size_t, std::size_t>>& starts) {
    RecordData extsst;
    extsst.u16(bucket);
    for (std::size_t s = 0; s < starts.size(); s += bucket)
        extsst.u32(static_cast<std::uint32_t>(starts[s].first + starts[s].second))
            .u16(static_cast<std::uint16_t>(starts[s].second + 4))
            .u16(0);
    return extsst;
}

RecordData cellXfData() {
    return RecordData().u16(0).u16(0).u16(0x0001).raw({0x20, 0, 0, 0}).u32(0).u32(0).u16(0x20C0);
}

// The length byte takes the UTF-16 unit count, which checkSheet keeps within kMaxSheetNameUnits.
RecordData boundSheetData(const std::string& name) {
    const std::u16string units = toUtf16(name);
    return RecordData()
        .u32(0)
        .u8(0) // visible
        .u8(0) // worksheet
        .u8(std::uint8_t(units.size()))
        .u8(1) // UTF-16
        .units(units);
}

// Order is BOF, then a COLINFO for each listed column width (width 0 hides the column),
// DIMENSIONS, the row blocks, WINDOW2 and EOF. strings.index.at throws for a cell text the table
// lacks, so addSheetStrings must have seen this sheet.
void writeSheetRecords(RecordStream& out, const Sheet& sheet, bool selected,
                       const StringTable& strings, std::uint16_t cellXf) {
    out.record(
        kBof,
        RecordData().u16(kBiff8Version).u16(kBofWorksheet).u16(0x0DBB).u16(0x07CC).u32(0).u32(6));
    for (std::size_t c = 0; c < sheet.columnWidths.size(); ++c) {
        const std::uint16_t units = columnUnitsFromPixels(sheet.columnWidths[c]);
        constexpr std::uint16_t kHidden = 0x0001;
        out.record(kColInfo, RecordData()
                                 .u16(static_cast<std::uint16_t>(c))
                                 .u16(static_cast<std::uint16_t>(c))
                                 .u16(units)
                                 .u16(cellXf)
                                 .u16(units == 0 ? kHidden : 0)
                                 .u16(0));
    }
    const std::size_t rows = sheet.cells.size();
    const std::size_t cols = widthOf(sheet);
    // The row and column ends are exclusive: 3 rows with the widest holding 5 cells give rows 0 to
    // 3 and columns 0 to 5.
    out.record(kDimensions, RecordData()
                                .u32(0)
                                .u32(static_cast<std::uint32_t>(rows))
                                .u16(0)
                                .u16(static_cast<std::uint16_t>(cols))
                                .u16(0));
    // Rows in blocks of 32, each block's ROW records before its cells, as spreadsheets do.
    const std::size_t rowRecords = std::max(rows, sheet.rowHeights.size());
    // rowRecords also covers rows that have a listed height beyond the last row of cells. With 40
    // cell rows, the block 32 to 63 writes its ROW records first, then the cells of rows 32 to 39.
    for (std::size_t block = 0; block < rowRecords; block += 32) {
        const std::size_t end = std::min(block + 32, rowRecords);
        for (std::size_t r = block; r < end; ++r)
            if (r < sheet.rowHeights.size() || (r < rows && rowHasText(sheet.cells[r])))
                writeRowRecord(out, sheet, r, cellXf);
        for (std::size_t r = block; r < std::min(end, rows); ++r)
            for (std::size_t c = 0; c < sheet.cells[r].size(); ++c) {
                const std::string& text = sheet.cells[r][c];
                if (text.empty())
                    continue;
                out.record(kLabelSst, RecordData()
                                          .u16(static_cast<std::uint16_t>(r))
                                          .u16(static_cast<std::uint16_t>(c))
                                          .u16(cellXf)
                                          .u32(strings.index.at(text)));
            }
    }
    // Grid lines, headers, zeros, automatic grid colour, outline symbols; a selected sheet
    // is the one shown.
    const std::uint16_t flags = selected ? 0x06B6 : 0x00B6;
    out.record(kWindow2, RecordData().u16(flags).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0));
    out.record(kEof, RecordData());
}

} // namespace calvane::xls
