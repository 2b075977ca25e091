#pragma once

// PID list rows as a Ford PID list holds them: J1979 mode 1 requests behind the J1850 header
// 61 6A F1, with real scalings (engine speed in quarter rpm, percentages of 255, temperatures
// offset by 40 °C and shown in °F, km/h shown in mph).

#include "datalog/PidList.h"

#include <string>

namespace calvane::test {

// One ticked row; columns not given stay empty (check boxes "N").
inline TextGrid::Row pidRow(const std::string& name, const std::string& pid, int xlateSize,
                            int received, int bp, const std::string& conv, const std::string& units,
                            const std::string& format = "", const std::string& formula = "") {
    using namespace datalog;
    TextGrid::Row row = newPidRow();
    row[kColLog] = kTicked;
    row[kColParamName] = name;
    row[kColParamId] = pid;
    row[kColXlateByte] = "9";
    row[kColXlateSize] = std::to_string(xlateSize);
    row[kColNum2Rcv] = std::to_string(received);
    row[kColNum2Snd] = "10";
    row[kColDelayB4Rd] = "125";
    row[kColXmit] = "01014005616AF101" + pid;
    row[kColBp] = std::to_string(bp);
    row[kColConv] = conv;
    row[kColUnits] = units;
    row[kColIsJ1979] = kTicked;
    row[kColFormat] = format;
    row[kColFormula] = formula;
    return row;
}

inline TextGrid::Row engineSpeedRow() {
    return pidRow("ENGINE SPEED", "0C", 2, 12, 2, "1", "RPM");
}

// Engine speed, load, coolant, intake air, throttle and vehicle speed, all ticked.
inline TextGrid fordPidGrid() {
    TextGrid grid = datalog::makePidGrid();
    grid.appendRow(engineSpeedRow());
    grid.appendRow(pidRow("LOAD", "04", 1, 11, 0, "0.392157", "%"));
    grid.appendRow(pidRow("COOLANT TEMP", "05", 1, 11, 0, "1", "F", "", "(X-40)1.8+32"));
    grid.appendRow(pidRow("INTAKE AIR TEMP", "0F", 1, 11, 0, "1", "F", "", "(X-40)1.8+32"));
    grid.appendRow(pidRow("THROTTLE", "11", 1, 11, 0, "0.392157", "%"));
    grid.appendRow(pidRow("VEHICLE SPEED", "0D", 1, 11, 0, "0.621371", "MPH", "I"));
    return grid;
}

} // namespace calvane::test
