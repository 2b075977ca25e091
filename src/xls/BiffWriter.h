#pragma once

#include "Workbook.h"
#include "util/FileIO.h"

namespace calvane::xls {

// The BIFF8 "Workbook" stream of a workbook: the globals (BOF, CODEPAGE 1200, WINDOW1, four
// FONTs, sixteen XFs, STYLE, a BOUNDSHEET per sheet, the shared strings split into CONTINUE
// records, EXTSST, EOF), then per sheet BOF, COLINFO, DIMENSIONS, ROW and LABELSST records,
// WINDOW2 and EOF. Every cell is a shared string; the first sheet is selected.
// What the format cannot hold is refused with a message: no sheet, a sheet name that is
// empty, longer than 31 characters, holds one of []:*?/\ or repeats another without regard
// to case, more than 65,536 rows or 256 columns, a text longer than 8,192 characters.
Result<Bytes> workbookStream(const Workbook& book);

} // namespace calvane::xls
