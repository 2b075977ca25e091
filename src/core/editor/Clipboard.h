#pragma once

#include "defs/DefFile.h"
#include "defs/TagDef.h"
#include "editor/EditResult.h"
#include "grid/TextGrid.h"
#include "image/BinImage.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvane {

// Copy: the texts the clipboard gets, one per line ('\n' between lines, none after the
// last). A single selected cell gives exactly its text; a larger selection gives, for a
// Scalar, the cell at row 0, column 0; for a Table the data cells inside the selection row
// by row; for a Function the same with columns from 0; for other types nothing.
std::vector<std::string> copyLines(const TextGrid& grid, const TagDef& tag, GridRect selection);
std::string copyText(const TextGrid& grid, const TagDef& tag, GridRect selection);

// Clipboard text as a list of values: reals separated by white space, read until the first
// word that is not a finite number; each in its 15-digit form. With lastLineFirst the text's
// lines are taken in reverse order before reading.
std::vector<std::string> clipboardValues(std::string_view text, bool lastLineFirst);

// Paste (and Flip Vertically and Paste): the values go into the selected data cells row by
// row, left to right, until they run out; then the tag is stored and shown again.
EditResult pasteText(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                     GridRect selection, std::string_view clipboardText, bool flipVertically);

} // namespace calvane
