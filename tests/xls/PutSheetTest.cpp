// Putting one sheet into a workbook file: the sheet of that name is emptied and filled, or
// the sheet goes in before the first; the other sheets keep their contents.

#include "../core/support/TempDir.h"
#include "BiffRecords.h"
#include "BiffStrings.h"
#include "CommandTableFile.h"
#include "OleContainer.h"
#include "support/XlsTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <span>

namespace calvane::xls {
namespace {

using calvane::test::TempDir;
using test::makeSheet;

// The first sheet carries its own column widths and row height, so the tests can check that sizes
// the put does not touch survive it.
Workbook threeSheets() {
    return {{makeSheet("Notes", {{"kept", "as is"}, {"", "12"}}, {100, 50}, {30}),
             makeSheet("Config", {{"A", "B", "C"}, {"1", "2", "3"}, {"4", "5", "6"}}),
             makeSheet("Log", {{"rpm", "load"}, {"850", "0.21"}})}};
}

// If the read fails, this records a test failure and returns an empty Workbook, so the caller's
// size assertion then stops the test.
Workbook readBack(const std::filesystem::path& file) {
    Result<Workbook> book = readWorkbook(file);
    EXPECT_TRUE(book.ok()) << book.message();
    return book.ok() ? *book : Workbook();
}

// "config" matches the existing "Config". That sheet keeps its stored name but takes all its
// contents and sizes from the new sheet, and sheets 0 and 2 come back unchanged.
TEST(PutSheet, ReplacesTheSheetOfThatNameWithoutRegardToCaseAndKeepsTheOthers) {
    TempDir dir;
    const auto file = dir / "book.xls";
    const Workbook before = threeSheets();
    ASSERT_TRUE(writeWorkbook(file, before).ok());

    // One cell, one width and one height replace a 3×3 sheet, so any leftover old row or column
    // would make the comparison fail.
    const Sheet shorter = makeSheet("config", {{"X"}}, {40}, {25});
    ASSERT_TRUE(putSheet(file, shorter).ok());

    const Workbook after = readBack(file);
    ASSERT_EQ(after.sheets.size(), 3u);
    EXPECT_EQ(after.sheets[1].name, "Config");
    EXPECT_EQ(after.sheets[1].cells, shorter.cells); // nothing of the old, larger sheet is left
    EXPECT_EQ(after.sheets[1].columnWidths, shorter.columnWidths);
    EXPECT_EQ(after.sheets[1].rowHeights, shorter.rowHeights);
    for (std::size_t i : {0u, 2u}) {
        EXPECT_EQ(after.sheets[i].name, before.sheets[i].name);
        EXPECT_EQ(after.sheets[i].cells, before.sheets[i].cells);
        EXPECT_EQ(after.sheets[i].columnWidths, before.sheets[i].columnWidths);
        EXPECT_EQ(after.sheets[i].rowHeights, before.sheets[i].rowHeights);
    }
}

// With no sheet named "pid", the new sheet becomes sheet 0, and the three old sheets follow in
// their old order with the same cells.
TEST(PutSheet, InsertsBeforeTheFirstSheetWhenNoneHasTheName) {
    TempDir dir;
    const auto file = dir / "book.xls";
    const Workbook before = threeSheets();
    ASSERT_TRUE(writeWorkbook(file, before).ok());

    ASSERT_TRUE(putSheet(file, makeSheet("pid", {{"PARAM_ID", "0x1100"}})).ok());

    const Workbook after = readBack(file);
    ASSERT_EQ(after.sheets.size(), 4u);
    EXPECT_EQ(after.sheets[0].name, "pid");
    EXPECT_EQ(after.sheets[0].cells,
              (std::vector<std::vector<std::string>>{{"PARAM_ID", "0x1100"}}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(after.sheets[i + 1].cells, before.sheets[i].cells) << before.sheets[i].name;
}

// The records of every sheet of a workbook file, BOF to EOF, by sheet name.
std::map<std::string, Bytes> sheetRecords(const std::filesystem::path& file) {
    // For each BOUNDSHEET record, the u32 at offset 0 is the stream position of the sheet's BOF.
    // The records from there through EOF are copied, keyed by the sheet name, whose length is the
    // byte at offset 6 and whose characters start at offset 7.
    std::map<std::string, Bytes> sheets;
    Result<Bytes> stream = unpackWorkbookStream(calvane::test::readBytes(file));
    EXPECT_TRUE(stream.ok()) << stream.message();
    if (!stream)
        return sheets;
    for (const BiffRecord& entry : test::recordsOf(*stream, biff::kBoundSheet)) {
        // The reader walks a span that starts at the BOF, so after the loop its position is the
        // length of the sheet's records including EOF. If no EOF is found, it runs to the end of
        // the stream.
        BiffRecordReader reader(std::span<const std::uint8_t>(*stream).subspan(entry.u32(0)));
        while (auto record = reader.next())
            if (record->id == biff::kEof)
                break;
        const auto start = stream->begin() + entry.u32(0);
        // Only the bytes are stored, not their offset, so a sheet compares equal after being moved
        // elsewhere in the stream.
        sheets[*recordString(entry, 7, entry.u8(6))] = Bytes(start, start + reader.position());
    }
    return sheets;
}

// The sheet numbers that the references to this workbook's own sheets name (EXTERNSHEET).
std::vector<std::uint16_t> referencedSheets(const std::filesystem::path& file) {
    Result<Bytes> stream = unpackWorkbookStream(calvane::test::readBytes(file));
    std::vector<std::uint16_t> tabs;
    // An EXTERNSHEET record holds a 2-byte count followed by 6-byte entries. The loop walks the
    // entries by the record's size and takes each entry's u16 at +2, the first sheet it names.
    for (const BiffRecord& refs : test::recordsOf(*stream, 0x0017))
        for (std::size_t at = 2; at + 6 <= refs.size(); at += 6)
            tabs.push_back(refs.u16(at + 2));
    return tabs;
}

// Replaces a sheet, then inserts one, in a workbook written by xlwt. Each time, the other sheet's
// BOF-to-EOF records must stay byte for byte the same.
TEST(PutSheet, OtherSheetsOfAnotherWritersWorkbookKeepTheirRecordsByteForByte) {
    TempDir dir;
    const auto file = dir / "book.xls";
    std::filesystem::copy_file(
        std::filesystem::path(CALVANE_SOURCE_DIR) / "tests/data/xls/xlwt-typed-cells.xls", file);
    const std::map<std::string, Bytes> before = sheetRecords(file);
    ASSERT_EQ(before.size(), 2u);
    // The formula Config!B1+1 refers to the first sheet; xlwt also writes a reference to no
    // sheet (0xFFFE), which stays as it is.
    ASSERT_EQ(referencedSheets(file), (std::vector<std::uint16_t>{0xFFFE, 0}));

    // "CONFIG" matches the stored "Config" without regard to case. The cell text holds a tab to
    // check that it is written as text.
    ASSERT_TRUE(putSheet(file, makeSheet("CONFIG", {{"replaced", "tab\there"}})).ok());
    std::map<std::string, Bytes> after = sheetRecords(file);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after.at("Values"), before.at("Values"));
    // Only the replaced sheet's records change.
    EXPECT_NE(after.at("Config"), before.at("Config"));

    // No sheet is named "pid", so this inserts a third sheet before the first.
    ASSERT_TRUE(putSheet(file, makeSheet("pid", {{"PARAM_ID"}})).ok());
    after = sheetRecords(file);
    ASSERT_EQ(after.size(), 3u);
    // Values matches even though a new sheet now comes ahead of it, because sheetRecords compares
    // bytes without their positions.
    EXPECT_EQ(after.at("Values"), before.at("Values"));
    // Config is now the second sheet, and the formula still reaches it.
    EXPECT_EQ(referencedSheets(file), (std::vector<std::uint16_t>{0xFFFE, 1}));

    Result<Workbook> book = readWorkbook(file);
    ASSERT_TRUE(book.ok()) << book.message();
    EXPECT_EQ(book->sheets[0].cells, (std::vector<std::vector<std::string>>{{"PARAM_ID"}}));
    EXPECT_EQ(book->sheets[1].cells,
              (std::vector<std::vector<std::string>>{{"replaced", "tab\there"}}));
    // Values is now sheet 2. readWorkbook gives its number and boolean cells as texts, such as
    // "1.8" and "TRUE".
    EXPECT_EQ(book->sheets[2].cells[0], (std::vector<std::string>{"mult", "1.8"}));
    EXPECT_EQ(book->sheets[2].cells[2], (std::vector<std::string>{"active", "TRUE"}));
    EXPECT_EQ(book->sheets[2].cells[4], (std::vector<std::string>{"built", "2024-03-01"}));
}

// Putting a sheet into a file that does not exist creates a one-sheet workbook. A file that cannot
// be read as a workbook is refused with its name in the message, and its bytes are left as they
// were.
TEST(PutSheet, MissingFileBecomesAWorkbookOfThatSheetAndADamagedOneIsLeftAlone) {
    TempDir dir;
    ASSERT_TRUE(putSheet(dir / "new.xls", makeSheet("config", {{"a"}})).ok());
    const Workbook created = readBack(dir / "new.xls");
    ASSERT_EQ(created.sheets.size(), 1u);
    EXPECT_EQ(created.sheets[0].name, "config");

    const std::vector<unsigned char> damaged = {'n', 'o', 't', ' ', 'x', 'l', 's'};
    calvane::test::writeBytes(dir / "damaged.xls", damaged);
    const Status put = putSheet(dir / "damaged.xls", makeSheet("config", {{"a"}}));
    EXPECT_FALSE(put.ok());
    EXPECT_NE(put.message().find("damaged.xls"), std::string::npos) << put.message();
    EXPECT_EQ(calvane::test::readBytes(dir / "damaged.xls"), damaged);
}

// The file starts with only "other". Since it has no "config" sheet, the first save puts "config"
// before it, which makes it the first sheet the load reads. The second save replaces that sheet in
// place.
TEST(CommandTableFile, SaveAfterDeletingRowsThenLoadGivesTheShorterTable) {
    TempDir dir;
    const auto file = dir / kCommandTableFileName;
    // Another sheet first: the load reads the first sheet, so "config" must come before it.
    ASSERT_TRUE(writeWorkbook(file, {{makeSheet("other", {{"left", "alone"}})}}).ok());

    CommandTable table;
    TextGrid& grid = table.grid();
    const std::vector<std::vector<std::string>> rows = {
        {"YES", "ZELT1", "AT29C256", "READ", "R", "40", "YES", "00", "YES", "80", "YES", "00",
         "8000", "0", "7FFF", "SAVE_TO_EDITOR"},
        {"YES", "ZELT1", "AT29C256", "WRITE", "W", "40", "YES", "00", "YES", "80", "YES", "00",
         "8000", "0", "7FFF", "OK"},
        {"NO", "VARNO", "4 BANKS (229,376 Bytes", "ERASE", "E", "0123", "NO", "", "NO", "", "NO",
         "", "", "", "", ""},
    };
    // appendRow adds the rows below the table's header row, which becomes grid row 0.
    for (const auto& row : rows)
        grid.appendRow(row);
    // Sixteen widths, one for each column of the rows above. The four heights cover the header and
    // three command rows.
    table.columnWidths() = {87, 192, 87, 78, 107, 27, 82, 54, 72, 44, 68, 40, 61, 105, 89, 42};
    table.rowHeights() = {20, 18, 18, 18};
    ASSERT_TRUE(saveCommandTable(file, table).ok());

    // After this, only the first command row is left, and the saved heights shrink to match: {20,
    // 18}.
    table.deleteRows(2, 3);
    ASSERT_EQ(table.commandRowCount(), 1);
    ASSERT_TRUE(saveCommandTable(file, table).ok());

    CommandTable loaded;
    Result<bool> found = loadCommandTable(file, loaded);
    ASSERT_TRUE(found.ok()) << found.message();
    EXPECT_TRUE(*found);
    EXPECT_EQ(loaded.grid().rowCount(), 2);
    EXPECT_EQ(loaded.grid().fixedRows(), 1);
    EXPECT_EQ(loaded.grid().row(0), table.grid().row(0));
    EXPECT_EQ(loaded.grid().row(1), rows[0]);
    EXPECT_EQ(loaded.columnWidths(), table.columnWidths());
    EXPECT_EQ(loaded.rowHeights(), (std::vector<int>{20, 18}));

    const Workbook book = readBack(file);
    ASSERT_EQ(book.sheets.size(), 2u);
    // Both saves left "other" untouched as the second sheet.
    EXPECT_EQ(book.sheets[1].cells, (std::vector<std::vector<std::string>>{{"left", "alone"}}));
}

// A missing file loads as ok with false and leaves the table alone. An existing file loads from
// its first sheet even when a later sheet is named "config", and the grid takes that sheet's 5
// columns.
TEST(CommandTableFile, LoadTakesTheFirstSheetWhateverItsNameAndAMissingFileChangesNothing) {
    TempDir dir;
    const auto file = dir / kCommandTableFileName;
    CommandTable table;
    const TextGrid before = table.grid();
    Result<bool> missing = loadCommandTable(file, table);
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(*missing);
    EXPECT_EQ(table.grid(), before);

    ASSERT_TRUE(
        writeWorkbook(file,
                      {{makeSheet("Tabelle1", {{"USE_DEVICE", "DEVICE", "TYPE", "COMMAND", "NOTES"},
                                               {"YES", "ZELT1", "", "READ", "x"}}),
                        makeSheet("config", {{"not", "this"}})}})
            .ok());
    ASSERT_TRUE(loadCommandTable(file, table).ok());
    EXPECT_EQ(table.grid().rowCount(), 2);
    EXPECT_EQ(table.grid().colCount(), 5);
    EXPECT_EQ(table.grid().cell(1, 4), "x");

    // A four-byte file fails with an error rather than false, and the grid keeps what the previous
    // load gave.
    calvane::test::writeBytes(file, {0xD0, 0xCF, 0x11, 0xE0});
    const TextGrid loaded = table.grid();
    Result<bool> damaged = loadCommandTable(file, table);
    EXPECT_FALSE(damaged.ok());
    EXPECT_EQ(table.grid(), loaded);
}

} // namespace
} // namespace calvane::xls
