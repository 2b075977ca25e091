/*
 * Tests for the device command table: a grid whose fixed first row holds the sixteen column
 * headers, with each row below it read as a DeviceCommand. The tests build tables row by row and
 * check several things: reading hex cells, working out a command's start address and N byte,
 * choosing usable READ, WRITE and ERASE rows, and greying rows that are not in use. They also
 * cover row and column edits that never move the header and keep row heights and column widths in
 * step, sorting, grouping, and the choice lists each cell offers.
 */
#include "devices/CommandTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvane {
namespace {

using Cells = std::vector<std::string>;

// A table with the given command rows below its header.
CommandTable tableOf(const std::vector<Cells>& rows) {
    // A new table already holds the header row, so the first given row becomes grid row 1.
    CommandTable table;
    for (const Cells& row : rows)
        table.grid().appendRow(row);
    return table;
}

// clang-format off
// Rows as they stand in real tables: USE_DEVICE, DEVICE, TYPE, COMMAND, COMMAND_STG, N, USE_MMSB,
// MMSB, USE_MSB, MSB, USE_LSB, LSB, NBYTES, BUFFER_START, BUFFER_END, ACK.
const Cells kReadEecV = {"YES", "ZELT1", "RX1/RX2 EEC-V ROM READER", "READ", "R", "FF", "YES", "00", "YES", "20", "NO", "00", "1C000", "0", "", "SAVE_TO_EDITOR"};
const Cells kReadEecIV = {"YES", "ZELT1", "RX1/RX2 EEC-IV ROM READER", "READ", "R", "FF", "NO", "0", "YES", "20", "NO", "00", "E000", "0", "", "SAVE_TO_DISK"};
const Cells kWriteSst = {"YES", "ZELT1", "SST27SF512", "WRITE", "W", "FF", "YES", "0", "YES", "20", "NO", "0", "E000", "0", "", ""};
// USE_DEVICE is NO, so this row is never eligible; its N of 0189 is wider than one byte.
const Cells kEraseOff = {"NO", "ZELT1", "SST27SF512", "ERASE", "E", "0189", "NO", "", "NO", "", "NO", "", "", "", "", ""};
// clang-format on

TEST(CommandTable, NewTableHasTheSixteenHeadersAsAFixedRow) {
    const CommandTable table;
    EXPECT_EQ(table.grid().rowCount(), 1);
    EXPECT_EQ(table.grid().colCount(), kCommandTableColumns);
    EXPECT_EQ(table.grid().fixedRows(), 1);
    EXPECT_EQ(table.grid().fixedCols(), 0);
    EXPECT_EQ(table.commandRowCount(), 0);
    const Cells expected = {"USE_DEVICE", "DEVICE",   "TYPE",   "COMMAND",      "COMMAND_STG",
                            "N",          "USE_MMSB", "MMSB",   "USE_MSB",      "MSB",
                            "USE_LSB",    "LSB",      "NBYTES", "BUFFER_START", "BUFFER_END",
                            "ACK"};
    EXPECT_EQ(table.grid().row(0), expected);
    // The header list ends with NOTES, a name that does not appear among the sixteen grid headers
    // checked above.
    EXPECT_EQ(commandHeaders().back(), "NOTES");
}

struct HexCase {
    const char* text;
    std::optional<std::uint32_t> value;
};

// Accepts either case, a 0x or 0X prefix and spaces around the digits; rejects an empty cell, a
// bare prefix, signs, $ or h markers, inner spaces and anything above 32 bits, since 100000000 is
// 0x1_0000_0000.
TEST(CommandTable, HexCellsReadInEitherCaseWithOptionalPrefix) {
    const HexCase cases[] = {
        {"2000", 0x2000},
        {"1c000", 0x1C000},
        {"1C000", 0x1C000},
        {"0x1E000", 0x1E000},
        {"0XfF", 0xFF},
        {"  20 ", 0x20},
        {"0", 0},
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"0x", std::nullopt},
        {"12G4", std::nullopt},
        {"-20", std::nullopt},
        {"$20", std::nullopt},
        {"20h", std::nullopt},
        {"100000000", std::nullopt},
        {"2 0", std::nullopt},
    };
    for (const HexCase& c : cases)
        EXPECT_EQ(parseHexCell(c.text), c.value) << '"' << c.text << '"';
}

// kReadEecV uses MMSB 00 and MSB 20 but not LSB, so it has two address bytes and a start of 0x00
// << 16 | 0x20 << 8 = 0x2000; its empty BUFFER_END cell gives no value.
TEST(CommandTable, CommandRowReadsEveryCell) {
    const CommandTable table = tableOf({kReadEecV});
    const DeviceCommand c = table.command(1);
    EXPECT_EQ(c.row, 1);
    EXPECT_TRUE(c.eligible());
    EXPECT_EQ(c.type, "RX1/RX2 EEC-V ROM READER");
    EXPECT_EQ(c.commandStg, "R");
    EXPECT_EQ(c.nByte(), 0xFF);
    EXPECT_EQ(c.addressBytes(), 2);
    EXPECT_EQ(c.startAddress(), 0x2000u);
    EXPECT_EQ(c.nBytes, 0x1C000u);
    EXPECT_TRUE(c.savesToEditor());
    EXPECT_FALSE(table.command(1).bufferEnd.has_value());
}

// Each used byte takes its place, MMSB << 16, MSB << 8, LSB. With all three used, 0x01, 0x20, 0x55
// gives 0x12055. A used byte with no value makes the whole address empty, while an unused byte
// counts 0 whatever it holds.
TEST(CommandTable, StartAddressCountsOnlyUsedBytesAndNeedsThemValid) {
    DeviceCommand c;
    c.useMmsb = true, c.mmsb = 0x01;
    c.useMsb = true, c.msb = 0x20;
    c.useLsb = false, c.lsb = 0x55; // not used: counts 0
    EXPECT_EQ(c.startAddress(), 0x12000u);
    c.useLsb = true;
    EXPECT_EQ(c.startAddress(), 0x12055u);
    c.msb.reset();
    EXPECT_EQ(c.startAddress(), std::nullopt);
    c.useMsb = false;
    EXPECT_EQ(c.startAddress(), 0x10055u);
}

// 1FF reads as 0x1FF and keeps only 0xFF; 0189 keeps 0x89; text that is not hex gives nothing.
TEST(CommandTable, NByteIsTheLowByteOfAHexadecimalN) {
    DeviceCommand c;
    c.n = "1FF";
    EXPECT_EQ(c.nByte(), 0xFF);
    c.n = "0189";
    EXPECT_EQ(c.nByte(), 0x89);
    c.n = "ten";
    EXPECT_EQ(c.nByte(), std::nullopt);
}

// Rows are 1 write, 2 EEC-V read, 3 EEC-IV read, 4 disabled read, 5 second write, 6 read marked
// yes. Row 4 is NO, and row 6's lowercase yes does not count, so rows 2 and 3 are the usable reads
// and the later one, row 3, is picked.
TEST(CommandTable, ReadAndEraseUseTheLowestEligibleRowWriteRunsAllInOrder) {
    Cells disabledRead = kReadEecV;
    disabledRead[kUseDeviceCol] = "NO";
    Cells lowerCaseYes = kReadEecV;
    lowerCaseYes[kUseDeviceCol] = "yes";
    Cells secondWrite = kWriteSst;
    secondWrite[kMsbCol] = "00";
    CommandTable table =
        tableOf({kWriteSst, kReadEecV, kReadEecIV, disabledRead, secondWrite, lowerCaseYes});

    const std::optional<DeviceCommand> read = table.lastEligible("READ");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->row, 3); // the lower of the two usable READ rows
    EXPECT_EQ(read->type, "RX1/RX2 EEC-IV ROM READER");

    // Every usable WRITE row comes back, in table order.
    const std::vector<DeviceCommand> writes = table.eligibleRows("WRITE");
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].row, 1);
    EXPECT_EQ(writes[1].row, 5);

    EXPECT_FALSE(table.lastEligible("read")); // comparisons are case-sensitive
    // No ERASE row exists, so there is nothing to pick.
    EXPECT_FALSE(table.lastEligible("ERASE"));
}

TEST(CommandTable, NoUsableRowIsNothing) {
    EXPECT_FALSE(CommandTable().lastEligible("READ"));
    EXPECT_TRUE(CommandTable().eligibleRows("WRITE").empty());
    EXPECT_FALSE(tableOf({kEraseOff}).lastEligible("ERASE"));
}

// Row 0 is the header and is not grey; row 2 is set to NO and row 3 is blank, and both are grey.
TEST(CommandTable, RowsNotSetToYesAreGrey) {
    Cells blank(kCommandTableColumns);
    const CommandTable table = tableOf({kReadEecV, kEraseOff, blank});
    EXPECT_FALSE(table.greyRow(0));
    EXPECT_FALSE(table.greyRow(1));
    EXPECT_TRUE(table.greyRow(2));
    EXPECT_TRUE(table.greyRow(3));
}

// Deleting the only command row leaves one blank row, so the table always keeps a row below its
// header.
TEST(CommandTable, DeletingRowsRemovesThemButAlwaysClearsASingleCommandRow) {
    CommandTable single = tableOf({kReadEecV});
    single.deleteRows(1, 1);
    EXPECT_EQ(single.grid().rowCount(), 2);
    EXPECT_EQ(single.grid().row(1), Cells(kCommandTableColumns));
    EXPECT_EQ(single.grid().cell(0, kCommandCol), "COMMAND");

    CommandTable none;
    none.deleteRows(0, 0);
    EXPECT_EQ(none.grid().rowCount(), 1);
    EXPECT_EQ(none.grid().cell(0, 0), "USE_DEVICE");

    CommandTable three = tableOf({kReadEecV, kWriteSst, kEraseOff});
    three.rowHeights() = {20, 21, 22, 23};
    // The range 0 to 2 takes command rows 1 and 2 and leaves the header; heights 21 and 22 go with
    // those rows, leaving 20 and 23.
    three.deleteRows(0, 2); // the header is never removed
    EXPECT_EQ(three.grid().rowCount(), 2);
    EXPECT_EQ(three.grid().cell(0, 0), "USE_DEVICE");
    EXPECT_EQ(three.grid().row(1), kEraseOff);
    EXPECT_EQ(three.rowHeights(), (std::vector<int>{20, 23}));
}

// Inserting at N puts a blank column, header cell included, before N and adds a width. Deleting N
// and N + 1 then removes that blank column and N itself, so USE_MMSB and its width of 82 move to
// N's index.
TEST(CommandTable, InsertAndDeleteColumnsKeepWidthsInStep) {
    CommandTable table = tableOf({kReadEecV});
    table.columnWidths() = {87, 192, 87, 78, 107, 27, 82, 54, 72, 44, 68, 40, 61, 105, 89, 42};
    table.insertColumn(kNCol);
    EXPECT_EQ(table.grid().colCount(), kCommandTableColumns + 1);
    EXPECT_EQ(table.grid().cell(0, kNCol), "");
    EXPECT_EQ(table.grid().cell(0, kNCol + 1), "N");
    EXPECT_EQ(table.columnWidths().size(), 17u);
    table.deleteColumns(kNCol, kNCol + 1);
    EXPECT_EQ(table.grid().colCount(), kCommandTableColumns - 1);
    EXPECT_EQ(table.grid().cell(0, kNCol), "USE_MMSB");
    EXPECT_EQ(table.grid().cell(1, kNCol), "YES");
    EXPECT_EQ(table.columnWidths()[kNCol], 82);
    EXPECT_EQ(table.columnWidths().size(), 15u);
}

// insertRow(0) still inserts below the header, at row 1; insertRow(2) then pushes the read row
// down to row 3.
TEST(CommandTable, InsertedRowsGoBelowTheHeader) {
    CommandTable table = tableOf({kReadEecV});
    table.insertRow(0);
    table.insertRow(2);
    EXPECT_EQ(table.grid().rowCount(), 4);
    EXPECT_EQ(table.grid().cell(0, 0), "USE_DEVICE");
    EXPECT_EQ(table.grid().row(1), Cells(kCommandTableColumns));
    EXPECT_EQ(table.grid().row(3), kReadEecV);
}

// Ascending order on COMMAND gives ERASE, READ, WRITE, the header stays at row 0, and descending
// order brings WRITE to row 1.
TEST(CommandTable, SortingMovesCommandRowsOnly) {
    CommandTable table = tableOf({kWriteSst, kEraseOff, kReadEecV});
    table.sortRows(kCommandCol, true);
    EXPECT_EQ(table.grid().cell(0, kCommandCol), "COMMAND");
    EXPECT_EQ(table.grid().cell(1, kCommandCol), "ERASE");
    EXPECT_EQ(table.grid().cell(2, kCommandCol), "READ");
    EXPECT_EQ(table.grid().cell(3, kCommandCol), "WRITE");
    table.sortRows(kCommandCol, false);
    EXPECT_EQ(table.grid().cell(1, kCommandCol), "WRITE");
}

// Groups come in the order their value first appears and list grid rows, so READ holds rows 1 and
// 3.
TEST(CommandTable, GroupsFollowFirstAppearance) {
    const CommandTable table = tableOf({kReadEecV, kWriteSst, kReadEecIV, kEraseOff});
    const std::vector<CommandGroup> groups = groupRows(table, kCommandCol);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].value, "READ");
    EXPECT_EQ(groups[0].rows, (std::vector<int>{1, 3}));
    EXPECT_EQ(groups[1].value, "WRITE");
    EXPECT_EQ(groups[2].value, "ERASE");
    EXPECT_EQ(groups[2].rows, (std::vector<int>{4}));
}

struct ChoiceCase {
    int column;
    const char* device;
    const char* command;
    Cells choices;
};

// The TYPE list depends on DEVICE: only the exact name VARNO gives the bank sizes, while lowercase
// varno and the longer VARNO names get the chip list. ACK choices appear only for the exact
// command READ, so Read gets none.
TEST(CommandTable, CellEditorsOfferTheirLists) {
    const Cells chips = {"RX1/RX2 EEC-V ROM READER",
                         "RX1/RX2 EEC-IV ROM READER",
                         "RX1/RX3 Adapter/Chip",
                         "AT29C256",
                         "SST27SF512",
                         "AM29F040",
                         "2732A 24-PIN"};
    const Cells banks = {"4 BANKS (229,376 Bytes", "4 BANKS (262,144 Bytes",
                         "1 BANK  (57,344  Bytes", "2 BANKS (131,072 Bytes",
                         "2 BANKS (114,688 Bytes", "1 BANK  (65,536  Bytes"};
    const Cells yesNo = {"YES", "NO"};
    const ChoiceCase cases[] = {
        {kUseDeviceCol, "ZELT1", "READ", yesNo},
        {kDeviceCol,
         "ZELT1",
         "READ",
         {"ZELT1", "VARNO", "VARNO_WITH_UNKNOWN_1_BANK BIN", "VARNO_WITH_UNKNOWN_2_BANK BIN",
          "VARNO_WITH_UNKNOWN_4_BANK BIN"}},
        {kTypeCol, "VARNO", "READ", banks},
        {kTypeCol, "varno", "READ", chips},
        {kTypeCol, "VARNO_WITH_UNKNOWN_1_BANK BIN", "READ", chips},
        {kTypeCol, "ZELT1", "READ", chips},
        {kCommandCol, "ZELT1", "", {"READ", "WRITE", "ERASE"}},
        {kUseMmsbCol, "ZELT1", "WRITE", yesNo},
        {kUseMsbCol, "ZELT1", "WRITE", yesNo},
        {kUseLsbCol, "ZELT1", "WRITE", yesNo},
        {kAckCol, "ZELT1", "READ", {"SAVE_TO_EDITOR", "SAVE_TO_DISK"}},
        {kAckCol, "ZELT1", "WRITE", {}},
        {kAckCol, "ZELT1", "Read", {}},
        {kCommandStgCol, "ZELT1", "READ", {}},
        {kNCol, "ZELT1", "READ", {}},
        {kMmsbCol, "ZELT1", "READ", {}},
        {kNBytesCol, "ZELT1", "READ", {}},
        {kBufferEndCol, "ZELT1", "READ", {}},
    };
    // Each case is a one-row table with only DEVICE and COMMAND filled in, and its header row must
    // offer no choices.
    for (const ChoiceCase& c : cases) {
        Cells row(kCommandTableColumns);
        row[kDeviceCol] = c.device;
        row[kCommandCol] = c.command;
        const CommandTable table = tableOf({row});
        EXPECT_EQ(cellChoices(table, 1, c.column), c.choices)
            << "column " << c.column << " device " << c.device << " command " << c.command;
        EXPECT_TRUE(cellChoices(table, 0, c.column).empty()) << "header of column " << c.column;
    }
}

} // namespace
} // namespace calvane
