#pragma once

// The columns of a datalog that a MAF correction reads, found by their titles ("NAME [UNITS]"
// in a CSV log, "NAME[UNITS]" in a log workbook), and the samples read from them.

#include "datalog/CsvLog.h"
#include "util/Status.h"

#include <string>
#include <vector>

namespace calvane::maf {

// One logged sample in the units the correction works in.
struct TrimSample {
    double airflowKgHr = 0.0;
    double shortTrim = 0.0; // per cent
    double longTrim = 0.0;  // per cent
    int fuelStatus = 0;     // J1979 PID 03, first byte
    double coolantC = 0.0;
};

// The samples of a log. Refused, naming the log (`name`), when a column is missing (every
// missing one is named, with the PID that gives it), when a column's units are not known, or
// when a value is no number (naming the sample and the column). A last sample with a blank
// value is one the logger was stopped in, and is left out.
Result<std::vector<TrimSample>> trimSamplesFromLog(const datalog::LogTable& log,
                                                   const std::string& name);

} // namespace calvane::maf
