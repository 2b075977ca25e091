#pragma once

#include "grid/TextGrid.h"

namespace calvane::cli {

// A grid on stdout: one line a row, cells tab-separated, headers included.
void printGrid(const TextGrid& grid);

} // namespace calvane::cli
