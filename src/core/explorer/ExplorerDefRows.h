#pragma once

// What the explorer writes out: the table dump and the definition rows made from its fields.

#include "defs/DefFile.h"
#include "explorer/ExplorerView.h"
#include "util/Status.h"

#include <filesystem>
#include <string>

namespace calvane::explorer {

inline constexpr const char* kTableFileName = "table.txt";

// DUMP2TXT: the text appended to "table.txt" for the fields and the view they loaded.
std::string dumpText(const ExplorerFields& fields, const TextGrid& grid);
// Appends to a text file (created when missing) without ever leaving it half written.
Status appendToFile(const std::filesystem::path& file, const std::string& text);

// The first ADD TO DEF: the row "UNKNOWN@<address>" of the fields, for a definition the user
// then sees unsaved.
TextGrid::Row unknownTagRow(const ExplorerFields& fields);

// The first ADD TO DEF on a chosen file: the definition read from it with the row appended,
// and the row the editor scrolls to (the first whose ADDR equals `address` ignoring case).
struct DefWithNewRow {
    DefFile def;
    int topRow = 1;
};
Result<DefWithNewRow> definitionWithUnknownTag(const std::filesystem::path& defFile,
                                               const ExplorerFields& fields);

// The second ADD TO DEF: the row "x_00_n", "y_00_n" or "_new_item_n" (n = its row number)
// appended to the definition linked to the bin, which is then sorted by name and saved.
Status addRowToLinkedDefinition(const std::filesystem::path& defFile, const ExplorerFields& fields);

// UPDATE_DEF: the row named `tagName` takes the fields' address, size, signs, binary points,
// rows and cols; the definition is sorted and saved. False, with the file untouched, when no
// row has that name.
Result<bool> updateDefinitionRow(const std::filesystem::path& defFile, const std::string& tagName,
                                 const ExplorerFields& fields);

} // namespace calvane::explorer
