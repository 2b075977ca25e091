#pragma once

#include "defs/TagDef.h"
#include "grid/TextGrid.h"

namespace calvane {

// A tag is cut to this many cells: more than any image holds bytes, so only a damaged
// definition row reaches it, and it cannot make the grid exhaust memory.
inline constexpr int kMaxTagCells = 1 << 18;

// ROWS and COLS as the editor uses them: negatives count as 0, then the cut above.
struct TagDims {
    int rows = 0;
    int cols = 0;
};
TagDims tagDims(const TagDef& tag);

struct GridShape {
    int rows = 0;
    int cols = 0;
    int fixedRows = 0;
    int fixedCols = 0;
    bool operator==(const GridShape&) const = default;
};

// Function: ROWS+1 × COLS with one fixed row; Table: ROWS+1 × COLS+1 with one fixed row and
// column; any other TYPE (compared for equality): ROWS × COLS without headers.
GridShape gridShape(const TagDef& tag);

// Clears every cell and gives the grid the shape; the selection is kept inside it.
void applyShape(TextGrid& grid, const GridShape& shape);

// The cells that are not headers; empty (right < left or bottom < top) when there are none.
GridRect dataArea(const GridShape& shape);
bool isInside(const GridRect& outer, const GridRect& inner);
// The part of `rect` that lies in the data area; empty when they do not meet.
GridRect clipToData(const GridRect& rect, const GridShape& shape);
bool isEmpty(const GridRect& rect);

} // namespace calvane
