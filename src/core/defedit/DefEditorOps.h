#pragma once

#include "grid/TextGrid.h"

namespace calvane {

// More operations of the definition editor's tag grid. Row 0 is the header.

// Cut: empties the cells of the rectangle; header rows keep their names.
void clearCells(TextGrid& grid, const GridRect& rect);

// The rectangle that "Select All" selects: every column of tag rows 1..n. An empty
// rectangle (bottom < top) when there is no tag row.
GridRect tagRowsRect(const TextGrid& grid);

// Import: appends the non-empty tag rows of another definition. A target whose only tag
// row is empty (a fresh definition) loses that row first, so the import does not start
// with a blank tag. Returns the number of rows appended.
int appendTagRows(TextGrid& target, const TextGrid& source);

// "Insert Cut or Copied Row": one empty row at `row` (never above the first tag row).
// Returns the row inserted.
int insertTagRow(TextGrid& grid, int row);

} // namespace calvane
