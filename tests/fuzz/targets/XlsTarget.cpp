// Workbooks (.xls): any bytes are read or refused with a message naming the file; what is
// read and written again reads back the same (texts, sheet names, widths and heights).

#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "Workbook.h"

namespace calvane::fuzz {

namespace {

bool sameSheets(const xls::Workbook& a, const xls::Workbook& b) {
    if (a.sheets.size() != b.sheets.size())
        return false;
    for (std::size_t i = 0; i < a.sheets.size(); ++i) {
        const xls::Sheet& x = a.sheets[i];
        const xls::Sheet& y = b.sheets[i];
        if (x.name != y.name || x.cells != y.cells || x.columnWidths != y.columnWidths ||
            x.rowHeights != y.rowHeights)
            return false;
    }
    return true;
}

} // namespace

int fuzzXls(const std::uint8_t* data, std::size_t size) {
    Result<xls::Workbook> read = xls::readWorkbookBytes({data, size}, "fuzz.xls");
    if (!read) {
        if (read.message().rfind("fuzz.xls: ", 0) != 0)
            violated("xls", "a refusal names the file");
        return 0;
    }
    // A sheet name or text the format cannot hold again is refused by the writer.
    Result<Bytes> written = xls::workbookBytes(*read);
    if (!written)
        return 0;
    Result<xls::Workbook> again = xls::readWorkbookBytes(*written, "again.xls");
    if (!again)
        violated("xls", "a workbook written from what was read reads back");
    if (!sameSheets(*read, *again))
        violated("xls", "a workbook written from what was read reads back the same");
    return 0;
}

} // namespace calvane::fuzz
