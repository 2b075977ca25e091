#pragma once

#include "defs/LinkList.h"
#include "grid/TextGrid.h"

#include <string>
#include <vector>

namespace calvane {

// Operations of the definition editor's tag grid and link grid. Row 0 is the header.

// The step box's text read as hexadecimal.
std::uint32_t addressStep(const std::string& stepText);
// Steps ADDR of rows first..last: up only while the sum stays within 0xFFFFFF, down only
// while the difference stays above 0; every touched cell is rewritten as upper-case hex.
void stepAddresses(TextGrid& grid, int firstRow, int lastRow, std::uint32_t step, bool up);

// Sorts tag rows 1..n by one column: ADDR by its hexadecimal value, other columns numbers
// as numbers and other text as text. Stable.
void sortTagRows(TextGrid& grid, int column);

// Edit menu "Remove Selected Rows": removes tag rows first..last (the header stays).
void removeRows(TextGrid& grid, int firstRow, int lastRow);
// Popup "Remove Selected Rows": nothing without tag rows; a single tag row is emptied
// instead of removed.
void removeSelectedRowsPopup(TextGrid& grid, int firstRow, int lastRow);
// Removes every tag row outside first..last.
void removeUnselectedRows(TextGrid& grid, int firstRow, int lastRow);

// The grid's selection as tab-separated lines, and the way back from the top-left cell.
std::string selectionText(const TextGrid& grid, const GridRect& rect);
// Pastes tab-separated lines at (row, col); cells past the grid's edge are dropped, the
// header row is never written. Returns the rectangle written.
GridRect pasteText(TextGrid& grid, int row, int col, const std::string& text);

// Cell editors: what a choice of a drop-down list stores.
std::string storedSizeText(const std::string& choice); // "1 Byte" → "1", else "2"
std::string storedSignText(const std::string& choice); // "Unsigned" → "0", else "1"
// ROW_LABEL / COL_LABEL offer the names of tags whose name holds "x_00" / "y_00".
std::vector<std::string> labelChoices(const TextGrid& grid, bool rowLabel);
// The picked tag's ADDR: these columns hold an address, not a name.
std::string storedLabelText(const TextGrid& grid, const std::string& pickedName);

// Delete Link: with at most one link row it empties row 1, otherwise removes `row`.
void deleteLink(DefLinkList& links, int row);
// Delete Link on the file: the bin and definition of `row` are removed from the link list
// as it is on disk now (DefLinkList::RemoveLink), so the links other windows saved since
// this list was read stay. A row outside the table changes nothing.
Status deleteLinkInFile(DefLinkList& links, int row);

} // namespace calvane

namespace calvane {

// The data editor's level commands: LEVEL of every tag row, or of the rows whose lower-cased
// name equals lowerName.
void setAllLevels(TextGrid& grid, int level);
void setTagLevel(TextGrid& grid, const std::string& lowerName, int level);

} // namespace calvane
