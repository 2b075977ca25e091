/*
 * Maps the PID list's 28 text columns to parameter records. The header and new-row helpers keep
 * the grid in shape. pidRecordOf reads one row's cells as numbers or as texts cut to length, and
 * transmitBytes packs the XMIT text into request bytes with a checksum. buildPidRecords collects
 * the ticked rows in order, and dataTitle and dataTitleWidth give the data grid's column titles.
 */
#include "datalog/PidList.h"

#include "devices/DeviceProtocol.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane::datalog {

namespace {

// Length limits: texts are cut to 127 characters, UNITS to 19 and MAN_SORT to 12; XMIT gives at
// most 127 request bytes.
constexpr std::size_t kMaxRequestBytes = 127;
constexpr std::size_t kMaxText = 127;
constexpr std::size_t kMaxUnits = 19;
constexpr std::size_t kMaxManSort = 12;

std::string cut(const std::string& text, std::size_t limit) {
    return text.substr(0, std::min(text.size(), limit));
}

const std::string& cellOf(const TextGrid::Row& row, int column) {
    // A static empty string lets a missing cell be returned by reference.
    static const std::string empty;
    // A row shorter than the column reads as empty there, so a short loaded row gives zeros and
    // empty texts instead of indexing past its end.
    return static_cast<std::size_t>(column) < row.size() ? row[static_cast<std::size_t>(column)]
                                                         : empty;
}

} // namespace

const std::array<std::string_view, kPidColumnCount>& pidColumnNames() {
    static constexpr std::array<std::string_view, kPidColumnCount> kNames = {
        "LOG",     "PARAM_NAME", "PARAM_ID", "MEM_ADDR", "XLATE_BYTE", "XLATE_SIZE", "NUM2RCV",
        "NUM2SND", "DELAYB4RD",  "XMIT",     "BP",       "CONV",       "UNITS",      "ISJ2190",
        "ISJ1979", "ISBITMAP",   "FORMAT",   "FORMULA",  "MAN_SORT",   "NOTES",      "B0",
        "B1",      "B2",         "B3",       "B4",       "B5",         "B6",         "B7"};
    return kNames;
}

bool isCheckColumn(int column) {
    return column == kColLog || column == kColIsJ2190 || column == kColIsJ1979 ||
           column == kColIsBitmap;
}

TextGrid makePidGrid() {
    TextGrid grid(1, kPidColumnCount);
    setPidHeader(grid);
    return grid;
}

void setPidHeader(TextGrid& grid) {
    // An empty grid first gets a row, so that row 0 exists to hold the names.
    if (grid.rowCount() == 0)
        grid.resize(1, kPidColumnCount);
    for (int c = 0; c < kPidColumnCount; ++c)
        grid.setCell(0, c, std::string(pidColumnNames()[static_cast<std::size_t>(c)]));
    grid.setFixed(1, 0);
}

TextGrid::Row newPidRow() {
    TextGrid::Row row;
    for (int c = 0; c < kPidColumnCount; ++c)
        row.emplace_back(isCheckColumn(c) ? kUnticked : "");
    return row;
}

void removeUnnamedRows(TextGrid& grid) {
    // The loop runs from the bottom up, so each removal shifts only rows already visited; row 0 is
    // never removed.
    for (int r = grid.rowCount() - 1; r >= 1; --r)
        if (grid.cell(r, kColParamName).empty())
            grid.removeRows(r, 1);
}

std::vector<std::uint8_t> transmitBytes(std::string_view xmit) {
    std::vector<std::uint8_t> bytes;
    // Characters go in pairs, so "0A1" gives one byte and the last digit is dropped. The loop
    // stops at 127 bytes, so with the checksum the request has at most 128.
    for (std::size_t i = 0; i + 1 < xmit.size() && bytes.size() < kMaxRequestBytes; i += 2) {
        // Two characters a byte, read as the hexadecimal number they start with.
        bytes.push_back(static_cast<std::uint8_t>(scanHex(xmit.substr(i, 2))));
    }
    bytes.push_back(FrameChecksum(bytes));
    return bytes;
}

PidRecord pidRecordOf(const TextGrid::Row& row) {
    PidRecord record;
    record.paramId = scanHex32(cellOf(row, kColParamId));
    record.xlateByte = scanInt32(cellOf(row, kColXlateByte));
    record.xlateSize = scanInt32(cellOf(row, kColXlateSize));
    record.num2Rcv = scanInt32(cellOf(row, kColNum2Rcv));
    record.num2Snd = scanInt32(cellOf(row, kColNum2Snd));
    record.delayB4Rd = scanInt32(cellOf(row, kColDelayB4Rd));
    record.bp = scanInt32(cellOf(row, kColBp));
    record.conv = scanReal(cellOf(row, kColConv));
    record.transmit = transmitBytes(cellOf(row, kColXmit));
    record.name = cut(cellOf(row, kColParamName), kMaxText);
    record.notes = cut(cellOf(row, kColNotes), kMaxText);
    record.units = cut(cellOf(row, kColUnits), kMaxUnits);
    record.format = cut(cellOf(row, kColFormat), kMaxText);
    record.formula = cut(cellOf(row, kColFormula), kMaxText);
    for (int i = 0; i < 8; ++i)
        record.b[static_cast<std::size_t>(i)] = cut(cellOf(row, kColB0 + i), kMaxText);
    record.manSort = cut(cellOf(row, kColManSort), kMaxManSort);
    return record;
}

std::vector<PidRecord> buildPidRecords(const TextGrid& grid) {
    std::vector<PidRecord> records;
    for (int r = 1; r < grid.rowCount(); ++r)
        if (grid.cell(r, kColLog) == kTicked)
            records.push_back(pidRecordOf(grid.row(r)));
    return records;
}

std::string dataTitle(const PidRecord& record) {
    // "RPM" with units "rpm" gives "RPM[rpm]", with no space before the bracket.
    return record.units.empty() ? record.name : record.name + "[" + record.units + "]";
}

int dataTitleWidth(const std::string& title) {
    // "RPM[rpm]" has 8 characters, so its column is 66 pixels wide.
    return 8 * static_cast<int>(title.size()) + 2;
}

} // namespace calvane::datalog
