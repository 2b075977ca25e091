/*
 * Prints a TextGrid to stdout, one line per row, with a tab before every cell but the first.
 */
#include "CliGrid.h"

#include <iostream>

namespace calvane::cli {

void printGrid(const TextGrid& grid) {
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.colCount(); ++c)
            std::cout << (c ? "\t" : "") << grid.cell(r, c);
        std::cout << '\n';
    }
}

} // namespace calvane::cli
