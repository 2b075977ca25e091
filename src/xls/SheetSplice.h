#pragma once

// Puts one sheet into the stream of an existing workbook and leaves everything else as it
// was: the other sheets' records are copied byte for byte (numbers, booleans, dates with their
// formats, formulas, whatever they hold), and so are the globals (fonts, formats, cell formats,
// names), with only what must follow the change brought along: the sheet list's offsets, the
// shared strings gaining the new sheet's texts, and, when the sheet goes in before the first,
// the sheet numbers that names, references to sheets and the window's current tab hold.

#include "Workbook.h"
#include "util/FileIO.h"

#include <span>

namespace calvane::xls {

// The sheet of the same name (without regard to case) is replaced, keeping its name as the
// stream spells it; without one the sheet goes in before the first. The stream must be one
// the reader accepted.
Result<Bytes> spliceSheet(std::span<const std::uint8_t> stream, const Sheet& sheet);

} // namespace calvane::xls
