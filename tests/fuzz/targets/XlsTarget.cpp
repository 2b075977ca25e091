// Workbooks (.xls): any bytes are read or refused with a message naming the file; what is
// read and written again reads back the same (texts, sheet names, widths and heights).

#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "OleContainer.h"
#include "SheetSplice.h"
#include "Workbook.h"
#include "util/Format.h"

#include <algorithm>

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

// A sheet put into a workbook that was read leaves the others reading as they did.
void checkPut(const xls::Workbook& read, std::span<const std::uint8_t> file) {
    Result<Bytes> stream = xls::unpackWorkbookStream(file);
    if (!stream)
        violated("xls", "a workbook that was read has its stream");
    xls::Sheet put;
    put.name = "fuzz put";
    put.cells = {{"a\tb", "1"}, {"", "x"}};
    Result<Bytes> spliced = xls::spliceSheet(*stream, put);
    if (!spliced)
        violated("xls", "a sheet can be put into a workbook that was read");
    Result<Bytes> packed = xls::packWorkbookStream(*spliced);
    Result<xls::Workbook> again = packed ? xls::readWorkbookBytes(*packed, "put.xls")
                                         : Result<xls::Workbook>(packed.status());
    if (!again)
        violated("xls", "a workbook with a sheet put in reads back");
    xls::Workbook expected = read;
    const auto same =
        std::find_if(expected.sheets.begin(), expected.sheets.end(),
                     [&](const xls::Sheet& s) { return equalsNoCase(s.name, put.name); });
    if (same == expected.sheets.end()) {
        expected.sheets.insert(expected.sheets.begin(), put);
    } else {
        put.name = same->name;
        *same = put;
    }
    if (!sameSheets(expected, *again))
        violated("xls", "a sheet put in changes no other sheet");
}

} // namespace

int fuzzXls(const std::uint8_t* data, std::size_t size) {
    Result<xls::Workbook> read = xls::readWorkbookBytes({data, size}, "fuzz.xls");
    if (!read) {
        if (read.message().rfind("fuzz.xls: ", 0) != 0)
            violated("xls", "a refusal names the file");
        return 0;
    }
    checkPut(*read, {data, size});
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
