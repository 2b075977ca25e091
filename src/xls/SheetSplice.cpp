/*
 * Rewrites a BIFF8 Workbook stream with one sheet put in: a sheet whose name matches, ignoring
 * case, is replaced in its place, and otherwise the new sheet goes in first. readGlobals copies
 * the globals records, noting where the BOUNDSHEET, SST and XF records sit. spliceSheet then
 * writes the globals again, adjusting sheet counts and numbers, the active tab and the string
 * table. It then copies each kept sheet's BOF-to-EOF bytes and patches every BOUNDSHEET with its
 * sheet's new position. Old bytes outside the globals and those sheet spans are not carried over.
 */
#include "SheetSplice.h"

#include "BiffOutput.h"
#include "BiffRecordReader.h"
#include "BiffRecords.h"
#include "BiffStrings.h"
#include "util/Format.h"

#include <algorithm>
#include <optional>

namespace calvane::xls {

namespace {

using namespace biff;

// BIFF8 record identifiers for the records whose sheet numbers or positions are adjusted here.
constexpr std::uint16_t kExternSheet = 0x0017;
constexpr std::uint16_t kName = 0x0018;
constexpr std::uint16_t kSupBook = 0x01AE;
constexpr std::uint16_t kIndex = 0x020B;
// The SUPBOOK that stands for this workbook's own sheets.
constexpr std::uint16_t kOwnSheets = 0x0401;
// Sheet numbers at and above this in a reference mean "no sheet" or "deleted".
constexpr std::uint16_t kNoSheet = 0xFFFE;

// What readGlobals learns. `records` holds the globals records, and the other fields give indexes
// into it: each BOUNDSHEET, the SST and the last XF. It also holds the number of CONTINUE records
// after the SST and the number of XF records.
struct Globals {
    std::vector<BiffRecord> records; // up to and with EOF
    std::vector<std::size_t> boundSheets;
    std::optional<std::size_t> sst;
    std::size_t sstContinues = 0;
    std::optional<std::size_t> lastXf;
    std::uint16_t xfCount = 0;
    // The number of an XF record equal to the one written cells use, when there is one.
    std::optional<std::uint16_t> cellXf;
};

Result<Globals> readGlobals(BiffRecordReader& reader) {
    Globals globals;
    const Bytes cellXf = cellXfData().bytes();
    while (auto record = reader.next()) {
        const std::size_t at = globals.records.size();
        globals.records.push_back(*record);
        switch (record->id) {
        case kEof:
            return globals;
        case kBoundSheet:
            globals.boundSheets.push_back(at);
            break;
        case kSst:
            globals.sst = at;
            // The CONTINUE records right after the SST belong to it. They are taken here so
            // sstContinues counts exactly those, and spliceSheet can skip them after rewriting the
            // SST.
            while (auto more = reader.peek()) {
                if (more->id != kContinue)
                    break;
                globals.records.push_back(*reader.next());
                ++globals.sstContinues;
            }
            break;
        case kXf:
            // Its number is the count of XF records before it, so a match found third gets number
            // 2.
            if (!globals.cellXf &&
                std::equal(record->data.begin(), record->data.end(), cellXf.begin(), cellXf.end()))
                globals.cellXf = globals.xfCount;
            globals.lastXf = at;
            ++globals.xfCount;
            break;
        default:
            break;
        }
    }
    // A stream that ends before the globals' EOF cannot be spliced.
    return Status::failure("the workbook globals have no end");
}

std::span<const std::uint8_t> recordBytes(std::span<const std::uint8_t> stream,
                                          const BiffRecord& record) {
    // Four header bytes (identifier and length) plus the data, at the record's offset in the span
    // it was read from.
    return stream.subspan(record.offset, 4 + record.size());
}

// BOF to EOF of the sheet that starts at `offset`.
Result<std::span<const std::uint8_t>> sheetBytes(std::span<const std::uint8_t> stream,
                                                 std::size_t offset) {
    if (offset >= stream.size())
        return Status::failure("a sheet lies past the end of the workbook");
    BiffRecordReader reader(stream.subspan(offset));
    // position() counts from `offset`, so it gives the sheet's length up to and including its EOF.
    while (auto record = reader.next())
        if (record->id == kEof)
            return stream.subspan(offset, reader.position());
    return Status::failure("a sheet has no end");
}

// A copy of a kept sheet at its new place: INDEX records hold stream positions.
void copySheet(RecordStream& out, std::span<const std::uint8_t> bytes, std::size_t oldOffset) {
    // Every record keeps its size, so each position in the sheet shifts by the same amount. For a
    // sheet moved from 5,000 to 5,300, moved is 300 and an INDEX position of 5,800 becomes 6,100;
    // moved can also be negative.
    const std::int64_t moved = std::int64_t(out.size()) - std::int64_t(oldOffset);
    BiffRecordReader reader(bytes);
    while (auto record = reader.next()) {
        // Records other than INDEX, and INDEX records too short to hold a position, are copied
        // byte for byte.
        if (record->id != kIndex || record->size() < 16) {
            out.append(recordBytes(bytes, *record));
            continue;
        }
        RecordData data(record->data);
        // Each four-byte field from offset 12 on is treated as a stream position; a 0 means none
        // and is left as is.
        for (std::size_t at = 12; at + 4 <= record->size(); at += 4)
            if (const std::uint32_t position = record->u32(at); position != 0)
                data.patch32(at, static_cast<std::uint32_t>(position + moved));
        out.record(kIndex, data);
    }
}

// Counts the LABELSST records, each one a use of a shared string that a replaced sheet takes away
// from the table's total.
std::size_t sharedStringUses(std::span<const std::uint8_t> sheet) {
    std::size_t uses = 0;
    BiffRecordReader reader(sheet);
    while (auto record = reader.next())
        uses += record->id == kLabelSst;
    return uses;
}

// The shared strings: the table as it was, its counts brought up to date, the new texts in
// CONTINUE records after it (or a new table when there was none), and EXTSST over them all.
Status writeStrings(RecordStream& out, const Globals& globals, const StringTable& strings,
                    std::size_t droppedUses) {
    // One pair per string, for EXTSST: where the string's record starts in `out` and where the
    // string starts inside that record.
    std::vector<std::pair<std::size_t, std::size_t>> positions;
    std::vector<RecordData> added;
    std::uint32_t uses = strings.uses;
    if (globals.sst) {
        const BiffRecord& sst = globals.records[*globals.sst];
        std::vector<std::span<const std::uint8_t>> parts;
        for (std::size_t i = 0; i <= globals.sstContinues; ++i)
            parts.push_back(globals.records[*globals.sst + i].data);
        Result<std::vector<std::pair<std::size_t, std::size_t>>> starts = sharedStringStarts(parts);
        if (!starts)
            return starts.status();
        // The old total of uses, less those of the replaced sheet and floored at 0, plus the new
        // sheet's uses. The replaced sheet's texts stay in the table; only the counts change.
        uses +=
            static_cast<std::uint32_t>(sst.u32(0) - std::min<std::size_t>(sst.u32(0), droppedUses));
        RecordData head(sst.data);
        head.patch32(0, uses);
        // The unique count is strings.first (the old unique count) plus the new texts, which are
        // numbered after the old ones.
        head.patch32(4, strings.first + static_cast<std::uint32_t>(strings.texts.size()));
        // The old SST and CONTINUE data is written unchanged apart from the two counts, so the old
        // string numbers stay valid.
        std::vector<std::size_t> partStarts{out.record(kSst, head)};
        for (std::size_t i = 1; i < parts.size(); ++i)
            partStarts.push_back(
                out.record(kContinue, RecordData(globals.records[*globals.sst + i].data)));
        for (const auto& [part, offset] : *starts)
            positions.emplace_back(partStarts[part], offset);
    } else if (!strings.texts.empty()) {
        // With no table before, the new texts start a fresh SST whose first record holds the two
        // counts. With neither a table nor texts, nothing is written, not even EXTSST.
        added.emplace_back().u32(uses).u32(static_cast<std::uint32_t>(strings.texts.size()));
    } else {
        return Status::success();
    }
    if (!strings.texts.empty()) {
        const std::vector<StringStart> starts = packStrings(added, strings.texts);
        std::vector<std::size_t> addedStarts;
        for (const RecordData& record : added)
            addedStarts.push_back(
                out.record(!globals.sst && addedStarts.empty() ? kSst : kContinue, record));
        for (const auto& [record, offset] : starts)
            positions.emplace_back(addedStarts[record], offset);
    }
    // EXTSST is rebuilt over every string, old and new, with a bucket size chosen from their
    // count.
    out.record(kExtSst, extSstData(extSstBucket(positions.size()), positions));
    return Status::success();
}

} // namespace

Result<Bytes> spliceSheet(std::span<const std::uint8_t> stream, const Sheet& sheet) {
    BiffRecordReader reader(stream);
    Result<Globals> read = readGlobals(reader);
    if (!read)
        return read.status();
    const Globals& globals = *read;

    std::vector<std::string> names;
    std::vector<std::span<const std::uint8_t>> sheets;
    std::optional<std::size_t> target;
    for (const std::size_t at : globals.boundSheets) {
        const BiffRecord& entry = globals.records[at];
        // The name's character count is the byte at offset 6 and its text starts at 7; the sheet's
        // BOF position is the u32 at offset 0.
        std::optional<std::string> name = recordString(entry, 7, entry.u8(6));
        Result<std::span<const std::uint8_t>> bytes = sheetBytes(stream, entry.u32(0));
        if (!name || !bytes)
            return Status::failure("the sheet list cannot be read");
        // Only the first name equal to the new one, ignoring case, becomes the target. Every other
        // name goes to checkSheet, which can refuse the new sheet against it.
        if (!target && equalsNoCase(*name, sheet.name))
            target = names.size();
        else if (Status distinct = checkSheet(sheet, {*name}); !distinct)
            return distinct;
        names.push_back(std::move(*name));
        sheets.push_back(*bytes);
    }
    // Checked after the loop, which does nothing for an empty sheet list.
    if (globals.boundSheets.empty())
        return Status::failure("no sheet in the workbook");
    if (Status checked = checkSheet(sheet, {}); !checked)
        return checked;
    const bool inserting = !target;

    // New strings are numbered from the old table's unique count.
    StringTable strings(globals.sst ? globals.records[*globals.sst].u32(4) : 0);
    if (Status added = addSheetStrings(sheet, strings); !added)
        return added;
    const std::size_t droppedUses = target ? sharedStringUses(sheets[*target]) : 0;
    // Without a matching XF, the one added after the last XF gets number xfCount.
    const std::uint16_t cellXf = globals.cellXf.value_or(globals.xfCount);

    std::size_t activeTab = 0;
    RecordStream out;
    std::vector<std::size_t> offsetFields;
    std::uint16_t supBooks = 0;
    std::optional<std::uint16_t> ownSheets;
    bool stringsWritten = false;
    for (std::size_t i = 0; i < globals.records.size(); ++i) {
        const BiffRecord& record = globals.records[i];
        RecordData data(record.data);
        switch (record.id) {
        case kBoundSheet:
            // When inserting, the new sheet's BOUNDSHEET goes before the first old one, so the new
            // sheet is number 0 and offsetFields stays in sheet order. Each place out.record
            // reports is patched later with its sheet's start.
            if (inserting && offsetFields.empty())
                offsetFields.push_back(out.record(kBoundSheet, boundSheetData(sheet.name)));
            offsetFields.push_back(out.record(kBoundSheet, data));
            continue;
        case kSst:
            if (Status written = writeStrings(out, globals, strings, droppedUses); !written)
                return written;
            stringsWritten = true;
            // Skips the SST's CONTINUE records, which writeStrings has already written.
            i += globals.sstContinues;
            continue;
        case kExtSst:
            continue; // written again with the strings
        case kXf:
            out.append(recordBytes(stream, record));
            if (i == globals.lastXf && !globals.cellXf)
                out.record(kXf, cellXfData());
            continue;
        case kEof:
            // A workbook without an SST gets its strings just before the globals' EOF.
            if (!stringsWritten)
                if (Status written = writeStrings(out, globals, strings, 0); !written)
                    return written;
            break;
        case kWindow1:
            if (record.size() >= 12) {
                // The active tab moves up by one when a sheet goes in before it, so the same sheet
                // stays active: tab 2 becomes 3. When the replaced sheet is the active one, the
                // new sheet is written selected.
                activeTab = record.u16(10) + (inserting ? 1 : 0);
                data.patch16(10, static_cast<std::uint16_t>(activeTab));
            }
            break;
        case kSupBook:
            // The SUPBOOK for this workbook's own sheets holds their count in its first two bytes,
            // and an inserted sheet adds one. Its place among the SUPBOOKs is what EXTERNSHEET
            // entries refer to.
            if (record.size() >= 4 && record.u16(2) == kOwnSheets) {
                ownSheets = supBooks;
                if (inserting)
                    data.patch16(0, static_cast<std::uint16_t>(record.u16(0) + 1));
            }
            ++supBooks;
            break;
        case kExternSheet:
            // Each of the u16(0) entries is six bytes: a SUPBOOK number, a first sheet and a last
            // sheet. Entries on this workbook's own SUPBOOK get their sheet numbers raised by one
            // unless they mean no sheet. Only a SUPBOOK met earlier in the stream counts.
            if (inserting && ownSheets && record.size() >= 2)
                for (std::size_t at = 2; at + 6 <= record.size() && (at - 2) / 6 < record.u16(0);
                     at += 6)
                    if (record.u16(at) == *ownSheets)
                        for (const std::size_t tab : {at + 2, at + 4})
                            if (record.u16(tab) < kNoSheet)
                                data.patch16(tab, static_cast<std::uint16_t>(record.u16(tab) + 1));
            break;
        case kName:
            // A name local to a sheet holds its number counted from 1.
            if (inserting && record.size() >= 10 && record.u16(8) != 0)
                data.patch16(8, static_cast<std::uint16_t>(record.u16(8) + 1));
            break;
        // Every other record passes through byte for byte.
        default:
            out.append(recordBytes(stream, record));
            continue;
        }
        out.record(record.id, data);
    }

    // The sheets are taken in their new order; j is both the new sheet number and the index into
    // offsetFields.
    const std::size_t count = sheets.size() + (inserting ? 1 : 0);
    for (std::size_t j = 0; j < count; ++j) {
        // The BOUNDSHEET is patched before the sheet's bytes are written, so out.size() here is
        // the sheet's start.
        out.patch32(offsetFields[j], static_cast<std::uint32_t>(out.size()));
        const bool isNew = inserting ? j == 0 : j == *target;
        if (isNew) {
            writeSheetRecords(out, sheet, j == activeTab, strings, cellXf);
            continue;
        }
        // Old sheets sit one place later when the new sheet went in first.
        const std::size_t old = j - (inserting ? 1 : 0);
        copySheet(out, sheets[old], globals.records[globals.boundSheets[old]].u32(0));
    }
    return out.take();
}

} // namespace calvane::xls
