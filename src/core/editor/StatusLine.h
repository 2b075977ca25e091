#pragma once

#include "defs/TagDef.h"

#include <string>

namespace calvane {

// The text that describes a tag: one format for "Scalar", one for "Table", one for any other
// TYPE. The brackets hold ROWS first, then COLS.
std::string statusText(const TagDef& tag);

// What the status bar shows: two blanks, the tag name, two blanks, statusText.
std::string statusLine(const TagDef& tag);

// The units label under the grid: " [ROW_UNITS]" for a Table, "[ROW_UNITS] [COL_UNITS]" (or
// the one that is not empty) for a Function, empty otherwise.
std::string unitsLabel(const TagDef& tag);

} // namespace calvane
