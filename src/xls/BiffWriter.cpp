/*
 * Builds a BIFF8 workbook stream from a Workbook. First the sheets pass their checks and their
 * texts are gathered into one shared string table. Then the globals are written: fixed BOF, code
 * page, window, font, XF and style records, one BOUNDSHEET per sheet, the SST with its CONTINUE
 * records and EXTSST, and EOF. Each sheet substream follows. Just before each one, the matching
 * BOUNDSHEET's offset field is patched with the position where it starts, which is known only once
 * the globals are written.
 */
#include "BiffWriter.h"

#include "BiffOutput.h"
#include "BiffRecords.h"

namespace calvane::xls {

namespace {

using namespace biff;

Status checkSheets(const Workbook& book) {
    if (book.sheets.empty())
        return Status::failure("a workbook needs at least one sheet");
    // Each sheet is checked together with the names of the sheets before it.
    std::vector<std::string> before;
    for (const Sheet& sheet : book.sheets) {
        if (Status checked = checkSheet(sheet, before); !checked)
            return checked;
        before.push_back(sheet.name);
    }
    return Status::success();
}

void writeFixedGlobals(RecordStream& out) {
    out.record(kBof, RecordData()
                         .u16(kBiff8Version)
                         .u16(kBofGlobals)
                         .u16(0x0DBB)
                         .u16(0x07CC)
                         .u32(0)
                         .u32(0x00000006));
    // Code page 1200 marks UTF-16 text.
    out.record(kCodePage, RecordData().u16(1200));
    // Window position and size, flags (horizontal and vertical scroll bars, tabs), the
    // selected tab 0, the first tab shown 0, one tab selected, the tab bar ratio.
    out.record(
        kWindow1,
        RecordData().u16(0).u16(0).u16(0x3A5C).u16(0x23BE).u16(0x0038).u16(0).u16(0).u16(1).u16(
            0x0258));
    // Writes four identical FONT records.
    for (int i = 0; i < 4; ++i) {
        // 10 points, no attributes, automatic colour, normal weight, "Arial".
        const std::u16string arial = u"Arial";
        out.record(kFont, RecordData()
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
        out.record(kXf, RecordData()
                            .u16(i == 0 ? 0 : 1)
                            .u16(0)
                            .u16(0xFFF5)
                            .raw({0x20, 0, 0, std::uint8_t(i == 0 ? 0 : 0xF4)})
                            .u32(0)
                            .u32(0)
                            .u16(0x20C0));
    // Written sixteenth, this is XF 15, the kCellXf index that every written cell names.
    out.record(kXf, cellXfData());
    // The built-in style Normal on XF 0.
    out.record(kStyle, RecordData().u16(0x8000).u8(0).u8(0xFF));
}

// SST and its CONTINUE records, then EXTSST.
void writeStrings(RecordStream& out, const StringTable& strings) {
    // The first record begins with the total uses and the number of distinct strings. packStrings
    // fills the records and gives each string's start as a record index and an offset within that
    // record.
    std::vector<RecordData> records(1);
    records[0].u32(strings.uses).u32(static_cast<std::uint32_t>(strings.texts.size()));
    const std::vector<StringStart> starts = packStrings(records, strings.texts);
    std::vector<std::size_t> recordStarts;
    for (std::size_t i = 0; i < records.size(); ++i)
        recordStarts.push_back(out.record(i == 0 ? kSst : kContinue, records[i]));
    std::vector<std::pair<std::size_t, std::size_t>> positions;
    // Each start is paired with the value out.record returned for its record, and EXTSST is built
    // from these pairs.
    for (const auto& [record, offset] : starts)
        positions.emplace_back(recordStarts[record], offset);
    out.record(kExtSst, extSstData(extSstBucket(strings.texts.size()), positions));
}

} // namespace

Result<Bytes> workbookStream(const Workbook& book) {
    if (Status checked = checkSheets(book); !checked)
        return checked;
    StringTable strings;
    for (const Sheet& sheet : book.sheets)
        if (Status added = addSheetStrings(sheet, strings); !added)
            return added;

    RecordStream out;
    writeFixedGlobals(out);
    std::vector<std::size_t> sheetOffsetFields;
    for (const Sheet& sheet : book.sheets)
        sheetOffsetFields.push_back(out.record(kBoundSheet, boundSheetData(sheet.name)));
    writeStrings(out, strings);
    out.record(kEof, RecordData());

    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        // out.size() is where this sheet's BOF is about to be written, the offset a reader matches
        // against BOUNDSHEET. i == 0 tells writeSheetRecords that it is writing the first sheet.
        out.patch32(sheetOffsetFields[i], static_cast<std::uint32_t>(out.size()));
        writeSheetRecords(out, book.sheets[i], i == 0, strings, kCellXf);
    }
    return out.take();
}

} // namespace calvane::xls
