/*
 * Types the other image's values into the grid for a tag's differing cells, optionally only within
 * a selection, then stores the grid through storeAndShow.
 */
#include "compare/CopyFromCompared.h"

#include "compare/BinCompare.h"
#include "editor/GridShape.h"
#include "editor/ValueCommands.h"
#include "util/Format.h"

namespace calvane {

EditResult copyFromCompared(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                            std::span<const std::uint8_t> other,
                            std::optional<GridRect> selection) {
    const GridShape shape = gridShape(tag);
    const std::optional<GridRect> cells =
        selection ? std::optional(clipToData(*selection, shape)) : std::nullopt;
    for (const CellDifference& cell : compareTagCells(image.imageBytes(), other, tag)) {
        const int row = cell.row + shape.fixedRows;
        const int col = cell.col + shape.fixedCols;
        // Tag coordinates are shifted by the fixed rows and columns: with one of each, tag cell
        // (0,2) is grid cell (1,3). An empty clipped selection skips every cell, yet the grid is
        // still stored.
        if (cells && (isEmpty(*cells) || !cells->contains(row, col)))
            continue;
        grid.setCell(row, col, formatReal(cell.otherValue));
    }
    return storeAndShow(image, def, tag, grid);
}

} // namespace calvane
