#pragma once

#include "grid/TextGrid.h"

#include <string>

namespace calvane::test {

// A grid as tests compare it: one line per row, cells tab-separated.
inline std::string gridText(const TextGrid& grid) {
    std::string text;
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.colCount(); ++c)
            text += (c ? "\t" : "") + grid.cell(r, c);
        text += "\n";
    }
    return text;
}

} // namespace calvane::test
