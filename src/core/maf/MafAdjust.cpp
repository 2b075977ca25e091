#include "maf/MafAdjust.h"

namespace calvane::maf {

namespace {

void scaleFlow(MafTable& table, int row, double factor) {
    table.setFlow(row, table.flow(row) * factor);
}

// Going up from the last row, the first row whose flow differs from the row above: the top
// of the flat tail at the low end. The first data row when the whole curve is flat.
int breakRow(const MafTable& table, int first, int last) {
    for (int row = last; row > first; --row)
        if (table.flow(row) != table.flow(row - 1))
            return row;
    return first;
}

} // namespace

std::optional<AdjustRange> adjustRangeNamed(std::string_view name) {
    for (std::size_t i = 0; i < kAdjustRangeNames.size(); ++i)
        if (kAdjustRangeNames[i] == name)
            return static_cast<AdjustRange>(i);
    return std::nullopt;
}

void adjustFlows(MafTable& table, AdjustRange range, double percent) {
    const int n = table.count();
    const int s = table.firstDataRow();
    const double p = percent / 100.0;
    switch (range) {
    case AdjustRange::Both:
        for (int row = 1; row <= n; ++row)
            scaleFlow(table, row, 1.0 + p);
        break;
    case AdjustRange::High: {
        // The full change at the top, fading towards the bottom; row n stays.
        const int t = n - 1 - (s == 2 ? 1 : 0);
        for (int k = 0; k < t; ++k)
            scaleFlow(table, s + k, 1.0 + p * (static_cast<double>(t - k) / t));
        break;
    }
    case AdjustRange::Low: {
        // The full change over the flat tail, fading towards the top; row s stays.
        const int b = breakRow(table, s, n);
        for (int row = b; row <= n; ++row)
            scaleFlow(table, row, 1.0 + p);
        const int fading = b - s - 1;
        for (int j = 1; j <= fading; ++j)
            scaleFlow(table, s + j, 1.0 + p * (static_cast<double>(j) / fading));
        break;
    }
    }
    if (s == 2) {
        TextGrid& grid = table.grid();
        grid.setCell(1, colFlow, grid.cell(2, colFlow));
        grid.setCell(1, colRawY, grid.cell(2, colRawY));
    }
    table.setModified(true);
}

} // namespace calvane::maf
