#pragma once

#include "devices/CommandTable.h"
#include "xls/Workbook.h"

#include <QString>
#include <string>
#include <vector>

namespace calvane::test {

// A programmer command table as a user keeps it: the header row and one row per command, each
// row USE_DEVICE, DEVICE, TYPE, COMMAND, COMMAND_STG, N, USE_MMSB, MMSB, USE_MSB, MSB, USE_LSB,
// LSB, NBYTES, BUFFER_START, BUFFER_END, ACK, NOTES.
using CommandRows = std::vector<std::vector<std::string>>;

inline std::vector<std::string> commandHeaderRow() {
    std::vector<std::string> header;
    for (std::string_view title : commandHeaders())
        header.emplace_back(title);
    return header;
}

// Writes rows (after the header row) as the sheet "config" of a new workbook at `file`.
inline Status writeCommandTableFile(const QString& file, const CommandRows& rows) {
    xls::Sheet sheet;
    sheet.name = "config";
    sheet.cells.push_back(commandHeaderRow());
    for (const auto& row : rows) {
        sheet.cells.push_back(row);
        sheet.cells.back().resize(sheet.cells.front().size());
    }
    xls::Workbook book;
    book.sheets.push_back(sheet);
    return xls::writeWorkbook(file.toStdString(), book);
}

// One 56 KB bank of an EEC-V chip on the RX1/RX2 reader: chip addresses 0x2000-0xFFFF.
inline std::vector<std::string> readBankRow(const std::string& use, const std::string& ack) {
    return {use,    "ZELT1",      "RX1/RX2 EEC-V ROM READER",
            "READ", "RD",         "1",
            "YES",  "00",         "YES",
            "20",   "YES",        "00",
            "E000", "0",          "DFFF",
            ack,    "bank 1 only"};
}
inline std::vector<std::string> writeBankRow(const std::string& use) {
    return {use,
            "ZELT1",
            "SST27SF512",
            "WRITE",
            "WR",
            "1",
            "YES",
            "00",
            "YES",
            "20",
            "YES",
            "00",
            "E000",
            "0",
            "DFFF",
            "",
            "bank 1 from the bin"};
}
inline std::vector<std::string> eraseRow(const std::string& use) {
    return {use, "ZELT1", "SST27SF512", "ERASE", "ER", "0189", "NO", "",          "NO",
            "",  "NO",    "",           "",      "",   "",     "",   "four banks"};
}

} // namespace calvane::test
