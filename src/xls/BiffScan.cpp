/*
 * Checks a BIFF8 workbook stream record by record and gathers sheet sizes and cell texts along the
 * way. One BiffRecordReader runs through the whole stream. scanGlobals reads from the first BOF to
 * the globals' EOF and keeps the BOUNDSHEET list and the shared string count. scanWorkbookStream
 * then matches each following worksheet BOF to a list entry by its offset, and scanSheet feeds
 * that sheet's records to a SheetScanner up to its EOF. nextRecord refuses records shorter than
 * minimumLength, so later fixed-offset field reads stay inside the data; at the end every listed
 * sheet must have been found.
 */
#include "BiffScan.h"

#include "BiffRecordReader.h"
#include "BiffRecords.h"
#include "BiffStrings.h"
#include "NumberText.h"
#include "SizeUnits.h"
#include "util/Format.h"

#include <algorithm>
#include <optional>

namespace calvane::xls {

namespace {

using namespace biff;

// The floor of the cell limit in scanWorkbookStream, which allows max(this, stream bytes) cells: a
// 40,000-byte stream may still claim 65,536 cells.
constexpr std::uint64_t kSmallStreamCells = 65536;

// One BOUNDSHEET record: offset is where the sheet's BOF should sit in the stream, and type is
// byte 5 of the record, 0 for a worksheet.
struct SheetEntry {
    std::uint32_t offset = 0;
    std::uint8_t type = 0;
    std::string name;
};

// sharedStrings stays 0 when there is no SST, so every LABELSST cell then names a string that does
// not exist and is refused.
struct Globals {
    std::vector<SheetEntry> sheets;
    std::uint32_t sharedStrings = 0;
};

Status tooShort(const BiffRecord& record) {
    return Status::failure(
        strprintf("the record 0x%04X at offset %zu is too short", record.id, record.offset));
}

// Smallest data length of the records FreeXL reads fields from.
std::size_t minimumLength(std::uint16_t id) {
    // Each value is at least the end of the fixed fields read from that record here; for example,
    // LABELSST reads its string index as u32(6), bytes 6 to 9, so it needs 10. Records not listed
    // return 0 and pass at any length. MULRK's 12 guarantees at least one 6-byte entry.
    switch (id) {
    case kBof:
        return 4;
    case kCodePage:
    case kDateMode:
        return 2;
    case kXf:
        return 4;
    case kFormat:
        return 5;
    case kBoundSheet:
        return 8;
    case kDimensions:
        return 14;
    case kNumber:
        return 14;
    case kRk:
        return 10;
    case kMulRk:
        return 12;
    case kLabel:
        return 9;
    case kLabelSst:
        return 10;
    case kBoolErr:
        return 8;
    case kFormula:
        return 20;
    case kColInfo:
        return 10;
    case kRow:
        return 16;
    case kDefaultRowHeight:
        return 4;
    case kString:
        return 3;
    default:
        return 0;
    }
}

// A missing record with no reader error means the stream ended, or met a zero record, before an
// EOF was read; either way the substream is incomplete.
Result<BiffRecord> nextRecord(BiffRecordReader& reader) {
    std::optional<BiffRecord> record = reader.next();
    if (!record)
        return Status::failure(reader.error().empty() ? "the workbook stream ends too early"
                                                      : reader.error());
    if (record->size() < minimumLength(record->id))
        return tooShort(*record);
    return *record;
}

// For worksheets only the id and version are checked here; scanWorkbookStream compares the sheet
// type in bytes 2 and 3 itself, because it needs the sheet's name for its message.
Status checkBof(const BiffRecord& bof, std::uint16_t kind) {
    if (bof.id != kBof)
        return Status::failure(strprintf("a BOF record was expected at offset %zu", bof.offset));
    if (bof.u16(0) != kBiff8Version)
        return Status::failure("not in the Excel 97-2003 format (BIFF8)");
    if (kind == kBofGlobals && bof.u16(2) != kBofGlobals)
        return Status::failure("no workbook globals at the start");
    return Status::success();
}

// Must run first on a fresh reader: it takes the first record as the globals' BOF, and on success
// it leaves the reader just after the globals' EOF.
Result<Globals> scanGlobals(BiffRecordReader& reader) {
    Result<BiffRecord> bof = nextRecord(reader);
    if (!bof)
        return bof.status();
    if (Status checked = checkBof(*bof, kBofGlobals); !checked)
        return checked;
    Globals globals;
    bool sawStrings = false;
    for (;;) {
        Result<BiffRecord> record = nextRecord(reader);
        if (!record)
            return record.status();
        switch (record->id) {
        case kEof:
            return globals;
        case kFilePass:
            return Status::failure("protected with a password");
        case kNumber:
        case kRk:
        case kMulRk:
        case kLabel:
        case kLabelSst:
        case kBoolErr:
        case kDimensions:
            // Cell and DIMENSIONS records belong only in sheet substreams.
            return Status::failure(strprintf("the sheet record at offset %zu lies in the "
                                             "workbook globals",
                                             record->offset));
        // Data layout: the sheet BOF offset as u32 at 0, the type at byte 5, the name length at 6,
        // the name flags at 7, and the characters from 8. With a count of 5 and two-byte
        // characters, the record needs 8 + 10 = 18 bytes.
        case kBoundSheet: {
            SheetEntry entry;
            entry.offset = record->u32(0);
            entry.type = record->u8(5);
            // FreeXL takes any flag byte but 0 as two bytes a character.
            const std::size_t count = record->u8(6);
            const std::size_t width = record->u8(7) == 0 ? 1 : 2;
            if (record->u8(7) > 1 || 8 + count * width > record->size())
                return Status::failure(
                    strprintf("the sheet name at offset %zu is damaged", record->offset));
            // The checks above (flag 0 or 1, characters inside the record) are the ones
            // recordString makes at flagsAt 7, so its result is never empty here.
            entry.name = *recordString(*record, 7, count);
            globals.sheets.push_back(std::move(entry));
            break;
        }
        // Only checked, not kept: the format string's length is at 2 and its flag byte is at 4.
        case kFormat: {
            if (!recordString(*record, 4, record->u16(2)))
                return Status::failure(
                    strprintf("the number format at offset %zu is damaged", record->offset));
            break;
        }
        case kSst: {
            if (sawStrings)
                return Status::failure("holds two shared string tables");
            sawStrings = true;
            // The CONTINUE records that directly follow are taken along with the SST. peek()
            // leaves the first other record for the next loop turn, and next() then returns the
            // same record peek() showed.
            std::vector<std::span<const std::uint8_t>> parts{record->data};
            while (auto more = reader.peek()) {
                if (more->id != kContinue)
                    break;
                parts.push_back(reader.next()->data);
            }
            Result<std::uint32_t> count = checkSharedStrings(parts);
            if (!count)
                return count.status();
            globals.sharedStrings = *count;
            break;
        }
        default:
            break;
        }
    }
}

// The shown text of a formula's cached result; nothing for a string result, which the STRING
// record after it holds.
std::optional<std::string> formulaResult(const BiffRecord& formula, bool& stringFollows) {
    // The 8-byte result at 6 is a double unless bytes 12 and 13 are 0xFFFF. In that case byte 6
    // gives the kind: 0 is a string, 1 is a boolean with its value at byte 8, 2 is an error with
    // its code at byte 8, and anything else gives an empty text.
    stringFollows = false;
    if (formula.u16(12) != 0xFFFF)
        return numberText(formula.f64(6));
    switch (formula.u8(6)) {
    case 0:
        stringFollows = true;
        return std::nullopt;
    case 1:
        return formula.u8(8) ? "TRUE" : "FALSE";
    case 2:
        break;
    default:
        return std::string();
    }
    switch (formula.u8(8)) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    // Any code not listed above shows as "#N/A".
    default:
        return "#N/A";
    }
}

// BOOLERR holds the value at byte 6, and at byte 7 whether that value is an error code.
std::string boolErrText(const BiffRecord& record) {
    if (record.u8(7) == 0)
        return record.u8(6) ? "TRUE" : "FALSE";
    BiffRecord asFormula; // the same error codes as a formula's result
    // These 14 bytes put kind 2 at byte 6, the code at byte 8 and 0xFFFF at bytes 12 and 13, so
    // formulaResult takes its error branch, which always returns a text. The span points at this
    // local array, which lives until the call returns.
    const std::uint8_t bytes[14] = {0, 0, 0, 0, 0, 0, 2, 0, record.u8(6), 0, 0, 0, 0xFF, 0xFF};
    asFormula.data = bytes;
    bool unused = false;
    return *formulaResult(asFormula, unused);
}

// Keeps one sheet's state while its records arrive in stream order. Column widths and row heights
// go into ordered maps because COLINFO and ROW records may come before DIMENSIONS. finish() lays
// them out once the used size is known, filling gaps with the default row height last set by
// DEFAULTROWHEIGHT.
class SheetScanner {
public:
    SheetScanner(ScannedSheet& sheet, std::uint32_t sharedStrings)
        : m_sheet(sheet), m_sharedStrings(sharedStrings) {}

    Status record(const BiffRecord& record, BiffRecordReader& reader);
    Status finish();

private:
    Status cell(const BiffRecord& record, std::uint32_t row, std::uint32_t col);

    ScannedSheet& m_sheet;
    std::uint32_t m_sharedStrings;
    bool m_dimensions = false;
    std::map<std::uint32_t, int> m_widths;
    std::map<std::uint32_t, int> m_heights;
    int m_defaultRowPixels = kDefaultRowPixels;
};

// DIMENSIONS sets rows and cols as one past the last used row and column. So with rows 10, rows 0
// to 9 are accepted and row 10 is refused.
Status SheetScanner::cell(const BiffRecord& record, std::uint32_t row, std::uint32_t col) {
    if (!m_dimensions)
        return Status::failure(strprintf("the sheet \"%s\" has a cell before its DIMENSIONS record",
                                         m_sheet.name.c_str()));
    if (row >= m_sheet.rows || col >= m_sheet.cols)
        return Status::failure(
            strprintf("the cell at offset %zu lies outside the used area of the sheet \"%s\"",
                      record.offset, m_sheet.name.c_str()));
    return Status::success();
}

Status SheetScanner::record(const BiffRecord& record, BiffRecordReader& reader) {
    switch (record.id) {
    // A BOF inside a sheet opens a nested substream.
    case kBof:
        return Status::failure(
            strprintf("the sheet \"%s\" holds an embedded object", m_sheet.name.c_str()));
    case kDimensions: {
        if (m_dimensions)
            return Status::failure(
                strprintf("the sheet \"%s\" has two DIMENSIONS records", m_sheet.name.c_str()));
        m_dimensions = true;
        // The first used row and column (bytes 0 to 3 and 8 to 9) are ignored, so the used area
        // always starts at row 0, column 0.
        m_sheet.rows = record.u32(4);
        m_sheet.cols = record.u16(10);
        if (m_sheet.rows > kMaxRows || m_sheet.cols > kMaxColumns)
            return Status::failure(strprintf("the sheet \"%s\" claims %u rows and %u columns",
                                             m_sheet.name.c_str(), m_sheet.rows, m_sheet.cols));
        return Status::success();
    }
    case kNumber:
    case kRk:
    case kLabelSst:
    case kBoolErr:
    case kFormula:
    case kLabel: {
        // Every cell record handled here keeps its row at 0 and its column at 2.
        if (Status inside = cell(record, record.u16(0), record.u16(2)); !inside)
            return inside;
        const auto at = std::make_pair(std::uint32_t(record.u16(0)), std::uint32_t(record.u16(2)));
        if (record.id == kLabelSst && record.u32(6) >= m_sharedStrings)
            return Status::failure(strprintf("the cell at offset %zu names a shared string "
                                             "that does not exist",
                                             record.offset));
        // LABEL keeps its character count at 6 and its flag byte at 8.
        if (record.id == kLabel && !recordString(record, 8, record.u16(6)))
            return Status::failure(
                strprintf("the text cell at offset %zu is damaged", record.offset));
        // Only BOOLERR and FORMULA cells get a text here; NUMBER, RK, LABEL and LABELSST cells are
        // checked but left out of texts. A later record for the same cell replaces an earlier
        // text.
        if (record.id == kBoolErr)
            m_sheet.texts[at] = boolErrText(record);
        if (record.id == kFormula) {
            bool stringFollows = false;
            std::optional<std::string> text = formulaResult(record, stringFollows);
            // The STRING record must come right after the FORMULA; otherwise text stays empty and
            // the cell gets an empty text. The peeked record has not passed nextRecord's length
            // check, so its size is checked here before its count at 0 and its flags at 2 are
            // read.
            if (stringFollows) {
                std::optional<BiffRecord> next = reader.peek();
                if (next && next->id == kString) {
                    reader.next();
                    text = next->size() >= 3 ? recordString(*next, 2, next->u16(0)) : std::nullopt;
                    if (!text)
                        return Status::failure(
                            strprintf("the formula text at offset %zu is damaged", next->offset));
                }
            }
            m_sheet.texts[at] = text.value_or(std::string());
        }
        return Status::success();
    }
    // MULRK holds the row at 0, the first column at 2, one 6-byte entry per cell, and the last
    // column in the final 2 bytes, so size minus 6 must be a multiple of 6. Size 18 holds two
    // entries: a first column of 3 gives a last column of 4, which the trailing field must repeat.
    // Checking the row and the last column covers every entry.
    case kMulRk: {
        if ((record.size() - 6) % 6 != 0)
            return Status::failure(
                strprintf("the number cells at offset %zu are damaged", record.offset));
        const std::uint32_t last = record.u16(2) + std::uint32_t((record.size() - 6) / 6) - 1;
        if (last != record.u16(record.size() - 2))
            return Status::failure(
                strprintf("the number cells at offset %zu are damaged", record.offset));
        return cell(record, record.u16(0), last);
    }
    // COLINFO keeps the first and last column at 0 and 2, the width at 4 and the options at 8.
    // Clamping last to 255 bounds the loop at 256 columns, and a first column past last writes
    // nothing. Later records overwrite earlier widths for the same column.
    case kColInfo: {
        const std::uint32_t first = record.u16(0);
        const std::uint32_t last = std::min<std::uint32_t>(record.u16(2), kMaxColumns - 1);
        constexpr std::uint16_t kHidden = 0x0001;
        const int pixels = record.u16(8) & kHidden ? 0 : pixelsFromColumnUnits(record.u16(4));
        for (std::uint32_t c = first; c <= last; ++c)
            m_widths[c] = pixels;
        return Status::success();
    }
    case kRow: {
        // Only a height set by hand is the row's own; other rows follow their contents.
        constexpr std::uint16_t kHidden = 0x0020, kHeightSet = 0x0040;
        // ROW keeps the row index at 0, the height in twips at 6 (bit 15 is masked off) and the
        // flags at 12. Rows with neither flag get no entry and take the default height in
        // finish().
        const std::uint16_t flags = record.u16(12);
        if (flags & kHidden)
            m_heights[record.u16(0)] = 0;
        else if (flags & kHeightSet)
            m_heights[record.u16(0)] = pixelsFromRowTwips(record.u16(6) & 0x7FFF);
        return Status::success();
    }
    case kDefaultRowHeight:
        // DEFAULTROWHEIGHT may come anywhere before EOF; only the last one counts, because
        // finish() reads it at the end.
        m_defaultRowPixels = pixelsFromRowTwips(record.u16(2) & 0x7FFF);
        return Status::success();
    default:
        return Status::success();
    }
}

Status SheetScanner::finish() {
    // FreeXL sizes a sheet without one wrongly.
    if (!m_dimensions)
        return Status::failure(
            strprintf("the sheet \"%s\" has no DIMENSIONS record", m_sheet.name.c_str()));
    // The maps run in ascending order, so the first column or row outside the used area ends the
    // loop. The vectors stop at the last sized entry and fill gaps with the defaults. For example,
    // a width for column 2 with cols 5 gives three entries (the default twice, then that width),
    // and a width for column 7 is dropped.
    for (const auto& [col, pixels] : m_widths) {
        if (col >= m_sheet.cols)
            break;
        m_sheet.columnWidths.resize(col + 1, kDefaultColumnPixels);
        m_sheet.columnWidths[col] = pixels;
    }
    for (const auto& [row, pixels] : m_heights) {
        if (row >= m_sheet.rows)
            break;
        m_sheet.rowHeights.resize(row + 1, m_defaultRowPixels);
        m_sheet.rowHeights[row] = pixels;
    }
    return Status::success();
}

// The sheet's EOF ends the loop without reaching the scanner, but it is consumed, so the reader is
// left at the record after it.
Status scanSheet(BiffRecordReader& reader, ScannedSheet& sheet, std::uint32_t sharedStrings) {
    SheetScanner scanner(sheet, sharedStrings);
    for (;;) {
        Result<BiffRecord> record = nextRecord(reader);
        if (!record)
            return record.status();
        if (record->id == kEof)
            break;
        if (Status scanned = scanner.record(*record, reader); !scanned)
            return scanned;
    }
    return scanner.finish();
}

} // namespace

// The sheets vector keeps the BOUNDSHEET order, whatever order their substreams have in the
// stream.
Result<ScannedBook> scanWorkbookStream(std::span<const std::uint8_t> stream) {
    BiffRecordReader reader(stream);
    Result<Globals> globals = scanGlobals(reader);
    if (!globals)
        return globals.status();
    if (globals->sheets.empty())
        return Status::failure("no sheet in the workbook");

    std::vector<ScannedSheet> sheets(globals->sheets.size());
    std::vector<bool> seen(sheets.size(), false);
    std::uint64_t cells = 0;
    // FreeXL reads the sheets in stream order and finds each by its BOF's offset.
    while (auto bof = reader.next()) {
        if (bof->size() < minimumLength(kBof))
            return tooShort(*bof);
        if (Status checked = checkBof(*bof, kBofWorksheet); !checked)
            return checked;
        const auto entry =
            std::find_if(globals->sheets.begin(), globals->sheets.end(),
                         [&](const SheetEntry& e) { return e.offset == bof->offset; });
        if (entry == globals->sheets.end())
            return Status::failure(
                strprintf("the sheet at offset %zu is not in the sheet list", bof->offset));
        const std::size_t index = std::size_t(entry - globals->sheets.begin());
        if (seen[index])
            return Status::failure("two sheets start at the same place");
        seen[index] = true;
        // Both the list entry (type 0) and the BOF (0x0010) must mark the sheet as a worksheet.
        if (entry->type != 0 || bof->u16(2) != kBofWorksheet)
            return Status::failure("the sheet \"" + entry->name +
                                   "\" is not a worksheet; only worksheets can be read");
        ScannedSheet& sheet = sheets[index];
        sheet.name = entry->name;
        if (Status scanned = scanSheet(reader, sheet, globals->sharedStrings); !scanned)
            return scanned;
        // The running total of rows times columns over all sheets so far, in 64 bits. A
        // 1,000,000-byte stream allows 1,000,000 cells, so one sheet claiming 65,536 × 256 =
        // 16,777,216 cells is refused.
        cells += std::uint64_t(sheet.rows) * sheet.cols;
        if (cells > std::max<std::uint64_t>(kSmallStreamCells, stream.size()))
            return Status::failure(
                strprintf("the sheet \"%s\" claims more cells (%u rows, %u columns) than the "
                          "file could hold",
                          sheet.name.c_str(), sheet.rows, sheet.cols));
    }
    if (!reader.error().empty())
        return Status::failure(reader.error());
    // An entry that no BOF matched belongs to a sheet that was never read.
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (!seen[i])
            return Status::failure("the sheet \"" + globals->sheets[i].name + "\" is missing");
    // checkedLength is the reader's position where the walk stopped.
    return ScannedBook{std::move(sheets), reader.position()};
}

} // namespace calvane::xls
