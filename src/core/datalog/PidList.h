#pragma once

// The PID list: one header row and one row per parameter in 28 text columns, and the
// parameter records built from its rows ticked for logging.

#include "grid/TextGrid.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvane::datalog {

enum PidColumn {
    kColLog,
    kColParamName,
    kColParamId,
    kColMemAddr,
    kColXlateByte,
    kColXlateSize,
    kColNum2Rcv,
    kColNum2Snd,
    kColDelayB4Rd,
    kColXmit,
    kColBp,
    kColConv,
    kColUnits,
    kColIsJ2190,
    kColIsJ1979,
    kColIsBitmap,
    kColFormat,
    kColFormula,
    kColManSort,
    kColNotes,
    kColB0,
    kPidColumnCount = kColB0 + 8,
};

// "LOG", "PARAM_NAME", ... "B7".
const std::array<std::string_view, kPidColumnCount>& pidColumnNames();
// The columns that edit as check boxes ("Y" ticked, "N" not): LOG, ISJ2190, ISJ1979, ISBITMAP.
bool isCheckColumn(int column);
inline constexpr const char* kTicked = "Y";
inline constexpr const char* kUnticked = "N";

// An empty list: the header row only, fixed.
TextGrid makePidGrid();
// Puts the column names into row 0 (a loaded list has none) and keeps the row fixed.
void setPidHeader(TextGrid& grid);
// A new row: every check box unticked, the other cells empty.
TextGrid::Row newPidRow();
// Removes every row below the header whose PARAM_NAME is empty.
void removeUnnamedRows(TextGrid& grid);

// One parameter to log, read from a ticked row; cells that are not numbers read as 0.
struct PidRecord {
    std::uint32_t paramId = 0;
    int xlateByte = 0;
    int xlateSize = 0;
    int delayB4Rd = 0;
    int num2Rcv = 0;
    int num2Snd = 0;
    int bp = 0;
    float conv = 0.0f;
    // XMIT two digits at a time (up to 127 bytes), then their frame checksum.
    std::vector<std::uint8_t> transmit;
    std::string name;
    std::string notes;
    std::string units;
    std::string format;
    std::string formula;
    std::array<std::string, 8> b;
    std::string manSort;
};

// The request bytes of an XMIT text, two hexadecimal digits a byte (at most 127 bytes; an odd
// digit at the end is dropped), followed by their checksum.
std::vector<std::uint8_t> transmitBytes(std::string_view xmit);
PidRecord pidRecordOf(const TextGrid::Row& row);
// The records of every row whose LOG cell is "Y", in grid order.
std::vector<PidRecord> buildPidRecords(const TextGrid& grid);
// The data grid title of a record: PARAM_NAME, then "[" UNITS "]" when there are units.
std::string dataTitle(const PidRecord& record);
// The column width of a title: 8 pixels a character and 2.
int dataTitleWidth(const std::string& title);

} // namespace calvane::datalog
