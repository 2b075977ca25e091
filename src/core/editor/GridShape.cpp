/*
 * Derives a tag's grid shape from its ROWS, COLS and TYPE. It also does rectangle arithmetic over
 * the data cells, which lie beyond the fixed header row and column.
 */
#include "editor/GridShape.h"

#include <algorithm>

namespace calvane {

TagDims tagDims(const TagDef& tag) {
    TagDims dims;
    dims.cols = std::clamp(tag.cols, 0, kMaxTagCells);
    // Rows are bounded so that rows×cols stays within kMaxTagCells. With 1000 columns that allows
    // at most 262 rows; with 0 columns only the plain cut applies.
    dims.rows = std::clamp(tag.rows, 0, dims.cols > 0 ? kMaxTagCells / dims.cols : kMaxTagCells);
    return dims;
}

GridShape gridShape(const TagDef& tag) {
    const TagDims dims = tagDims(tag);
    if (tag.type == kTypeFunction)
        return {dims.rows + 1, dims.cols, 1, 0};
    if (tag.type == kTypeTable)
        return {dims.rows + 1, dims.cols + 1, 1, 1};
    return {dims.rows, dims.cols, 0, 0};
}

void applyShape(TextGrid& grid, const GridShape& shape) {
    grid.clearCells();
    grid.setFixed(shape.fixedRows, shape.fixedCols);
    grid.resize(shape.rows, shape.cols);
}

GridRect dataArea(const GridShape& shape) {
    return {shape.fixedCols, shape.fixedRows, shape.cols - 1, shape.rows - 1};
}

bool isEmpty(const GridRect& rect) {
    return rect.right < rect.left || rect.bottom < rect.top;
}

bool isInside(const GridRect& outer, const GridRect& inner) {
    return !isEmpty(inner) && inner.left >= outer.left && inner.right <= outer.right &&
           inner.top >= outer.top && inner.bottom <= outer.bottom;
}

GridRect clipToData(const GridRect& rect, const GridShape& shape) {
    const GridRect area = dataArea(shape);
    // The result may be empty; a grid with 0 columns, for instance, has right at -1. The paste
    // loop over such a result then runs zero times.
    return {std::max(rect.left, area.left), std::max(rect.top, area.top),
            std::min(rect.right, area.right), std::min(rect.bottom, area.bottom)};
}

} // namespace calvane
