// PID lists and logs (.PID, .LOG workbooks): any bytes are read as both or refused with a
// message naming the file, and a refusal leaves the grid as it was. A PID list read comes
// with its column names and every LOG cell empty; a list or log written from what was read
// reads back the same, and the records built from a list hold what their rows say.

#include "DatalogFiles.h"
#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "datalog/PidList.h"

namespace calvane::fuzz {

namespace {

using namespace calvane::datalog;
using namespace calvane::xls;

// What the grid holds before a load: a refused file must leave exactly this.
TextGrid sentinelGrid() {
    TextGrid grid = makePidGrid();
    grid.appendRow(newPidRow());
    grid.setCell(1, kColParamName, "ENGINE SPEED");
    return grid;
}

void checkRecords(const TextGrid& list) {
    TextGrid ticked = list;
    for (int r = 1; r < ticked.rowCount(); ++r)
        ticked.setCell(r, kColLog, kTicked);
    const std::vector<PidRecord> records = buildPidRecords(ticked);
    if (records.size() != static_cast<std::size_t>(ticked.rowCount() - 1))
        violated("pid", "every ticked row gives a record");
    for (const PidRecord& record : records)
        if (record.transmit.empty() || record.transmit.size() > 128 || record.units.size() > 19)
            violated("pid", "a record's request and texts stay within their sizes");
}

void checkPidList(std::span<const std::uint8_t> bytes) {
    TextGrid grid = sentinelGrid();
    const Status loaded = loadPidListBytes(bytes, "fuzz.pid", grid);
    if (!loaded) {
        if (loaded.message().rfind("fuzz.pid: ", 0) != 0)
            violated("pid", "a refusal names the file");
        if (grid != sentinelGrid())
            violated("pid", "a refused list leaves the grid as it was");
        return;
    }
    if (grid.colCount() < kPidColumnCount || grid.cell(0, kColXmit) != "XMIT")
        violated("pid", "a list read has every column with its name");
    for (int r = 1; r < grid.rowCount(); ++r)
        if (!grid.cell(r, kColLog).empty())
            violated("pid", "a list read has every LOG cell empty");
    checkRecords(grid);
    // A text the format cannot hold again is refused by the writer.
    const Result<Bytes> written = workbookBytes({{pidListSheet(grid)}});
    if (!written)
        return;
    TextGrid again = makePidGrid();
    if (!loadPidListBytes(*written, "again.pid", again) || again != grid)
        violated("pid", "a list written from what was read reads back the same");
}

void checkLog(std::span<const std::uint8_t> bytes) {
    TextGrid grid = sentinelGrid();
    const Status loaded = loadLogBytes(bytes, "fuzz.log", grid);
    if (!loaded) {
        if (loaded.message().rfind("fuzz.log: ", 0) != 0)
            violated("pid", "a refused log names the file");
        if (grid != sentinelGrid())
            violated("pid", "a refused log leaves the grid as it was");
        return;
    }
    const Result<Bytes> written = workbookBytes({{logSheet(grid)}});
    if (!written)
        return;
    TextGrid again;
    if (!loadLogBytes(*written, "again.log", again) || again != grid)
        violated("pid", "a log written from what was read reads back the same");
}

} // namespace

int fuzzPid(const std::uint8_t* data, std::size_t size) {
    checkPidList({data, size});
    checkLog({data, size});
    return 0;
}

} // namespace calvane::fuzz
