/*
 * Reads and writes workbook files through the BIFF stream held in the compound file. Reading
 * unpacks that stream and scans its records for sheet names, texts and sizes. It then repacks only
 * the checked prefix so that FreeXL can produce each sheet's cell texts, and merges both results
 * by sheet index. Writing builds a stream and packs it. putSheet first reads the whole file as a
 * gate, then splices the sheet into the unpacked stream and repacks it.
 */
#include "Workbook.h"

#include "BiffScan.h"
#include "BiffWriter.h"
#include "FreeXlCells.h"
#include "OleContainer.h"
#include "SheetSplice.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane::xls {

namespace {

// Only the message is kept: the failure is rebuilt with the file name in front of it.
Status named(const std::string& name, const Status& status) {
    return Status::failure(name + ": " + status.message());
}

} // namespace

Result<Workbook> readWorkbookBytes(std::span<const std::uint8_t> bytes, const std::string& name) {
    Result<Bytes> stream = unpackWorkbookStream(bytes);
    if (!stream)
        return named(name, stream.status());
    Result<ScannedBook> scanned = scanWorkbookStream(*stream);
    if (!scanned)
        return named(name, scanned.status());
    // FreeXL reads the checked records only, from a compound file written here, so neither
    // its container reader nor its record reader meets anything this file did not pass.
    const auto checked = std::span<const std::uint8_t>(*stream).first(scanned->checkedLength);
    Result<Bytes> clean = packWorkbookStream(checked);
    if (!clean)
        return named(name, clean.status());
    Result<std::vector<CellTexts>> texts = readCellTexts(*clean);
    if (!texts)
        return named(name, texts.status());
    // The two readers are paired by sheet index, so differing counts would attach cells to the
    // wrong names.
    if (texts->size() != scanned->sheets.size())
        return named(name, Status::failure("the sheet list cannot be read"));

    Workbook book;
    for (std::size_t i = 0; i < texts->size(); ++i) {
        ScannedSheet& found = scanned->sheets[i];
        Sheet sheet;
        sheet.name = std::move(found.name);
        sheet.cells = std::move((*texts)[i]);
        // Texts the scanner found replace FreeXL's at the same row and column; a position outside
        // FreeXL's grid is dropped rather than growing the grid.
        for (auto& [at, text] : found.texts)
            if (at.first < sheet.cells.size() && at.second < sheet.cells[at.first].size())
                sheet.cells[at.first][at.second] = std::move(text);
        sheet.columnWidths = std::move(found.columnWidths);
        sheet.rowHeights = std::move(found.rowHeights);
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

Result<Workbook> readWorkbook(const std::filesystem::path& file) {
    Result<Bytes> bytes = readFileBytes(file);
    if (!bytes)
        return bytes.status();
    return readWorkbookBytes(*bytes, file.string());
}

Result<Bytes> workbookBytes(const Workbook& book) {
    Result<Bytes> stream = workbookStream(book);
    if (!stream)
        return stream.status();
    return packWorkbookStream(*stream);
}

Status writeWorkbook(const std::filesystem::path& file, const Workbook& book) {
    Result<Bytes> bytes = workbookBytes(book);
    if (!bytes)
        return named(file.string(), bytes.status());
    return writeFileAtomic(file, *bytes);
}

Status putSheet(const std::filesystem::path& file, const Sheet& sheet) {
    // With no file there is nothing to splice into, so the sheet is written as a workbook of its
    // own.
    if (!fileExists(file))
        return writeWorkbook(file, Workbook{{sheet}});
    Result<Bytes> bytes = readFileBytes(file);
    if (!bytes)
        return bytes.status();
    // Only a workbook the reader accepts is changed.
    if (Result<Workbook> readable = readWorkbookBytes(*bytes, file.string()); !readable)
        return readable.status();
    // The gate's result is thrown away; the splice works on the raw stream, which is unpacked a
    // second time here.
    Result<Bytes> stream = unpackWorkbookStream(*bytes);
    if (!stream)
        return named(file.string(), stream.status());
    Result<Bytes> spliced = spliceSheet(*stream, sheet);
    if (!spliced)
        return named(file.string(), spliced.status());
    Result<Bytes> packed = packWorkbookStream(*spliced);
    if (!packed)
        return named(file.string(), packed.status());
    return writeFileAtomic(file, *packed);
}

} // namespace calvane::xls
