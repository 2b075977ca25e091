#pragma once

// MAF tables as a tuner types them: volts and flows into the grid, then Enter.

#include "maf/MafTable.h"
#include "util/Format.h"

#include <utility>
#include <vector>

namespace calvane::maf {

using VoltsFlow = std::vector<std::pair<double, double>>;

inline MafTable typedTable(const VoltsFlow& rows) {
    MafTable table;
    if (static_cast<int>(rows.size()) > table.rowCount())
        table.resetRows(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        table.grid().setCell(row, colVolts, formatReal(rows[i].first));
        table.grid().setCell(row, colFlow, formatReal(rows[i].second));
    }
    table.enter();
    return table;
}

// Nine points of a stock sensor, lowest voltage first as a tuner might type them.
inline VoltsFlow ninePoints() {
    return {{0.6, 3.2},   {1.1, 10.5},  {1.6, 25.4},  {2.1, 52.0}, {2.6, 95.8},
            {3.1, 168.3}, {3.6, 277.9}, {4.1, 440.6}, {4.7, 760.2}};
}

// The flow texts of rows 1..n.
inline std::vector<std::string> flowsOf(const MafTable& table) {
    std::vector<std::string> flows;
    for (int row = 1; row <= table.count(); ++row)
        flows.push_back(table.grid().cell(row, colFlow));
    return flows;
}

} // namespace calvane::maf
