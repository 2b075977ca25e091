#pragma once

#include "defs/DefFile.h"
#include "defs/TagDef.h"
#include "editor/EditResult.h"
#include "grid/TextGrid.h"
#include "image/BinImage.h"

#include <string_view>

namespace calvane {

// Every command here changes grid text, stores the whole tag (StoreTagGrid), shows it again
// (FillTagGrid) and asks for the emulator hand-off. The selection is in grid coordinates;
// only its part inside the data cells is used.

// Enter in the grid: store what the grid holds and show the tag again.
EditResult storeAndShow(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid);

enum class ValueCommand { Add, Subtract, AddPercent, SubtractPercent, Fill };

// The amount is read as a single-precision real (not a number: 0). A Scalar changes only
// the cell at the selection's left column and top row; a Table or Function every selected
// cell; other types nothing.
EditResult applyValueCommand(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                             GridRect selection, ValueCommand command, std::string_view amountText);

// Linear interpolation between the end cells of every selected row (Tables only, and only
// when the selection spans columns). The tag is stored and shown in every case.
EditResult smoothAcross(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                        GridRect selection);
// The same down every selected column (Tables and Functions, when the selection spans rows).
EditResult smoothDown(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                      GridRect selection);

namespace detail {
// Store, show and hand off: the end of every grid-changing command.
EditResult finishEdit(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                      TagSnapshot before);
bool typeContains(const TagDef& tag, std::string_view kind);
} // namespace detail

} // namespace calvane
