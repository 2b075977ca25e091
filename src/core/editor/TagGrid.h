#pragma once

#include "defs/DefFile.h"
#include "defs/TagDef.h"
#include "editor/CellColour.h"
#include "editor/NormalizerMenu.h"
#include "grid/TextGrid.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

// What showing a tag gives the window besides the grid.
struct TagView {
    TagDef tag;                      // the record read by name: the new current tag
    std::string unitsLabel;          // for xy_data_units
    std::string statusLine;          // for the status bar
    std::optional<TableRange> range; // after a Table; otherwise the window keeps its range
    // The grid popup's items after its first three; none after a Scalar, whose showing
    // leaves the popup as it was.
    std::optional<std::vector<PopupItem>> popupItems;
    bool hasGraph = false; // TYPE contains "Function" or "Table"
};

// Shows a tag: reads its record by (lower-cased) name, shapes and fills the grid with
// headers and decoded values. Cells outside the image stay empty. The selection is kept
// inside the new shape. An unknown name gives an all-zero record and a 0 × 0 grid.
TagView FillTagGrid(TextGrid& grid, std::span<const std::uint8_t> image, const DefFile& def,
                    std::string_view tagName);

// A cell whose value did not fit: grid coordinates, the truncated value and what was stored.
struct ClampedCell {
    int row = 0;
    int col = 0;
    double wanted = 0;
    std::int32_t stored = 0;
    bool operator==(const ClampedCell&) const = default;
};

// Encodes every changed data cell of the grid into the image, rows then columns. A cell
// whose text is still what its bytes decode to keeps its bytes; headers are never read,
// Function columns 2 and up are skipped, and so are cells outside the image or the grid.
// A tag that storeRefusal() refuses is not written at all. Returns the cells that were
// clamped.
std::vector<ClampedCell> StoreTagGrid(const TextGrid& grid, std::span<std::uint8_t> image,
                                      const TagDef& tag);

// "clamped: row R col C: wanted -> stored, ..." (grid coordinates); empty when none.
std::string clampedText(const std::vector<ClampedCell>& cells);

} // namespace calvane
