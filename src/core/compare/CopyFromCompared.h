#pragma once

#include "defs/DefFile.h"
#include "editor/EditResult.h"
#include "grid/TextGrid.h"
#include "image/BinImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace calvane {

// "Copy from compared bin": each cell of the selection (grid coordinates; the whole tag when
// none) whose bytes differ from the other image gets the other image's value typed into the
// grid, and the grid is stored and shown again as Enter stores a typed grid. The text of a
// value stores its raw value again, so the cells take the other image's bytes exactly; cells
// that already agree are not touched.
EditResult copyFromCompared(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                            std::span<const std::uint8_t> other, std::optional<GridRect> selection);

} // namespace calvane
