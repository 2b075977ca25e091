#pragma once

// The OLE2 compound file around a workbook's "Workbook" stream, through libgsf.

#include "util/FileIO.h"

#include <span>

namespace calvane::xls {

// A compound file holding one stream "Workbook".
Result<Bytes> packWorkbookStream(std::span<const std::uint8_t> stream);

// The "Workbook" stream of a compound file. Refuses what is not a compound file, one whose
// sector chains are broken, one without that stream (a "Book" stream means an Excel 5
// workbook, which is named as such) and a stream that claims more bytes than the file has.
Result<Bytes> unpackWorkbookStream(std::span<const std::uint8_t> file);

} // namespace calvane::xls
