// The datalog window's workbooks: PID lists keep every cell but the LOG column and the header,
// logs keep the whole data grid, and a damaged file changes nothing.

#include "DatalogFiles.h"
#include "Workbook.h"
#include "datalog/CsvLog.h"
#include "datalog/PidList.h"
#include "util/FileIO.h"

#include "../core/support/PidRows.h"
#include "../core/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace calvane::xls {
namespace {

using namespace calvane::datalog;

// Changes a few cells of the shared Ford grid so that the round trip also has to carry a note, a
// ticked J2190 box and a bit label, not only the grid's own texts. Row 4's LOG box is set to
// kUnticked so that the LOG column holds values the load must then drop.
TextGrid fordList() {
    TextGrid grid = test::fordPidGrid();
    grid.setCell(2, kColNotes, "J1979 calculated load value");
    grid.setCell(3, kColIsJ2190, kTicked);
    grid.setCell(3, kColB0 + 7, "bit 7");
    grid.setCell(4, kColLog, kUnticked);
    return grid;
}

// Saves the list and loads it back. The header row and every cell from column 1 onward must match
// the saved grid, while each data row's LOG cell must read empty.
TEST(DatalogFiles, PidListComesBackWithEveryLogBoxUnticked) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "ford.pid";
    const TextGrid saved = fordList();
    ASSERT_TRUE(savePidList(file, saved));

    // loadPidList fills a grid that already exists in place, so the load starts from makePidGrid's
    // empty list. That grid's header row is what row 0 is compared against.
    TextGrid loaded = makePidGrid();
    const Status status = loadPidList(file, loaded);
    ASSERT_TRUE(status) << status.message();
    ASSERT_EQ(loaded.rowCount(), saved.rowCount());
    ASSERT_EQ(loaded.colCount(), kPidColumnCount);
    EXPECT_EQ(loaded.row(0), saved.row(0)); // the column names
    EXPECT_EQ(loaded.fixedRows(), 1);
    // Rows start at 1 because the header was compared whole above. Columns start at 1, so column 0
    // is left out, and the LOG cell is checked on its own for being empty, whatever the saved grid
    // held there.
    for (int r = 1; r < saved.rowCount(); ++r) {
        EXPECT_EQ(loaded.cell(r, kColLog), "") << r;
        for (int c = 1; c < kPidColumnCount; ++c)
            EXPECT_EQ(loaded.cell(r, c), saved.cell(r, c)) << r << "," << c;
    }
    // With every LOG cell empty, the loaded list is expected to give buildPidRecords nothing to
    // log.
    EXPECT_TRUE(buildPidRecords(loaded).empty());
}

// Reads the saved file as a plain workbook. The sheet holds data rows only, and grid column c
// lands in sheet column c - 1, which is why kColXmit and kColConv are indexed minus one.
TEST(DatalogFiles, PidSheetHoldsTheListFromItsSecondColumn) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "list.pid";
    ASSERT_TRUE(savePidList(file, fordList()));
    const Result<Workbook> book = readWorkbook(file);
    ASSERT_TRUE(book) << book.message();
    const Sheet& sheet = book->sheets.front();
    EXPECT_EQ(sheet.name, "pid");
    ASSERT_EQ(sheet.rowCount(), 6);
    EXPECT_EQ(sheet.cells[0][0], "ENGINE SPEED");
    EXPECT_EQ(sheet.cells[0][kColXmit - 1], "01014005616AF1010C");
    EXPECT_EQ(sheet.cells[5][kColConv - 1], "0.621371");
}

// A two-column sheet written directly stands in for a list from an older or smaller file. The load
// replaces fordList's rows, so the grid ends with the header plus the file's two rows, widened to
// kPidColumnCount. File row r becomes grid row r + 1, and the header's NOTES text survives.
TEST(DatalogFiles, ListWithFewerColumnsKeepsAllOfThemAfterLoading) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "short.pid";
    Sheet sheet;
    sheet.name = "Sheet1";
    sheet.cells = {{"RPM", "0C"}, {"ECT", "05"}};
    ASSERT_TRUE(writeWorkbook(file, {{sheet}}));
    TextGrid grid = fordList();
    ASSERT_TRUE(loadPidList(file, grid));
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.colCount(), kPidColumnCount);
    EXPECT_EQ(grid.cell(2, kColParamName), "ECT");
    EXPECT_EQ(grid.cell(2, kColParamId), "05");
    EXPECT_EQ(grid.cell(0, kColNotes), "NOTES");
}

// A log grid keeps its title row and data rows as they were.
TEST(DatalogFiles, LogKeepsTitlesAndTheFirstParameter) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "run.log";
    TextGrid grid(3, 2, 1, 0);
    grid.setRow(0, {"ENGINE SPEED[RPM]", "VEHICLE SPEED[MPH]"});
    // The leading spaces belong to the texts and must come back unchanged, because the rows are
    // compared exactly.
    grid.setRow(1, {"   1726.00", "37"});
    grid.setRow(2, {"    812.25", "0"});
    ASSERT_TRUE(saveLog(file, grid));

    TextGrid loaded;
    ASSERT_TRUE(loadLog(file, loaded));
    EXPECT_EQ(loaded.fixedRows(), 1);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(loaded.row(r), grid.row(r)) << r;
    const Result<Workbook> book = readWorkbook(file);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->sheets.front().name, "LOG");
    // Each width is 8 pixels per title character plus 2. "ENGINE SPEED[RPM]" has 17 characters, so
    // its width is 8 * 17 + 2 = 138, and "VEHICLE SPEED[MPH]" has 18, so 146.
    EXPECT_EQ(book->sheets.front().columnWidths, (std::vector<int>{8 * 17 + 2, 8 * 18 + 2}));
}

// A CSV log of the records' columns with `samples` lines of the given values.
void writeCsvLog(const std::filesystem::path& file, const std::vector<PidRecord>& records,
                 std::size_t samples, const std::string& values) {
    // The stream is opened in binary mode so that the "\r\n" line ends reach the file as written.
    // Each sample line starts with its index i, followed by the values.
    std::ofstream out(file, std::ios::binary);
    out << csvHeaderLine(records);
    for (std::size_t i = 0; i < samples; ++i)
        out << i << "," << values << "\r\n";
}

// The CSV's sample index does not reach the log: six values give six cells. Numbers with a decimal
// point come back right-aligned to ten characters, while "37" stays as written.
TEST(DatalogFiles, StreamedLogBecomesTheLogSheetWithTheGridTexts) {
    test::TempDir dir;
    const std::vector<PidRecord> records = buildPidRecords(test::fordPidGrid());
    writeCsvLog(dir / "run.csv", records, 3, "1726.00,30.20,122.00,77.00,14.90,37");
    ASSERT_TRUE(saveStreamedLog(dir / "run.log", records, dir / "run.csv"));

    TextGrid loaded;
    ASSERT_TRUE(loadLog(dir / "run.log", loaded));
    // The log holds one title row plus the three samples.
    ASSERT_EQ(loaded.rowCount(), 4);
    EXPECT_EQ(loaded.row(0), makeDataGrid(records).row(0));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(loaded.row(r), (TextGrid::Row{"   1726.00", "     30.20", "    122.00",
                                                "     77.00", "     14.90", "37"}));
}

TEST(DatalogFiles, StreamedLogLongerThanASheetContinuesOnTheNext) {
    test::TempDir dir;
    std::vector<PidRecord> records = buildPidRecords(test::fordPidGrid());
    // Keeping one record makes each CSV line carry a single value, "800.00".
    records.resize(1);
    // Writes 65535 + 2 = 65537 samples, two more than the first sheet can hold below its title
    // row.
    writeCsvLog(dir / "run.csv", records, 65535 + 2, "800.00");
    ASSERT_TRUE(saveStreamedLog(dir / "run.log", records, dir / "run.csv"));

    Result<Workbook> book = readWorkbook(dir / "run.log");
    ASSERT_TRUE(book.ok()) << book.message();
    ASSERT_EQ(book->sheets.size(), 2u);
    EXPECT_EQ(book->sheets[0].name, "LOG");
    // The first sheet holds 65536 rows, its title row plus 65535 samples. "LOG 2" repeats the
    // title row and takes the remaining 2 samples, giving 3 rows.
    EXPECT_EQ(book->sheets[0].rowCount(), 65536);
    EXPECT_EQ(book->sheets[1].name, "LOG 2");
    ASSERT_EQ(book->sheets[1].rowCount(), 3);
    EXPECT_EQ(book->sheets[1].cells[0][0], "ENGINE SPEED[RPM]");
    EXPECT_EQ(book->sheets[1].cells[2][0], "    800.00");

    // Read back as one log, as maf correct reads it: the titles once, every sample in order.
    const Result<LogTable> table = readLogTable(dir / "run.log");
    ASSERT_TRUE(table) << table.message();
    EXPECT_EQ(table->titles, (std::vector<std::string>{"ENGINE SPEED[RPM]"}));
    // readLogTable drops the repeated title row of "LOG 2", so it returns 65535 + 2 = 65537
    // samples.
    ASSERT_EQ(table->rows.size(), 65537u);
    EXPECT_EQ(table->rows.back(), (std::vector<std::string>{"    800.00"}));
}

// Each damaged file must fail to load as a PID list and as a log, with a message that starts with
// the file's path and the target grid left exactly as it was. A missing file must fail the same
// way.
TEST(DatalogFiles, DamagedFilesChangeNothing) {
    test::TempDir dir;
    const std::filesystem::path good = dir.path() / "good.pid";
    ASSERT_TRUE(savePidList(good, fordList()));
    const Bytes sound = *readFileBytes(good);
    // The damages are: no bytes, a line of plain text, the first half of a sound file, and a sound
    // file missing its last byte.
    const std::pair<const char*, std::function<Bytes()>> damages[] = {
        {"empty", [] { return Bytes(); }},
        {"text", [] { return Bytes{'P', 'I', 'D', '\t', '0', 'C', '\n'}; }},
        {"cut in half", [&] { return Bytes(sound.begin(), sound.begin() + sound.size() / 2); }},
        {"last byte missing", [&] { return Bytes(sound.begin(), sound.end() - 1); }},
    };
    const TextGrid list = fordList();
    TextGrid log(2, 1, 1, 0);
    log.setRow(1, {"   1726.00"});
    for (const auto& [what, bytes] : damages) {
        const std::filesystem::path file = dir.path() / (std::string(what) + ".pid");
        ASSERT_TRUE(writeFileAtomic(file, bytes()));
        TextGrid grid = list;
        const Status pid = loadPidList(file, grid);
        ASSERT_FALSE(pid) << what;
        // rfind with position 0 only matches at the very start, so this checks that the message
        // begins with the path.
        EXPECT_EQ(pid.message().rfind(file.string(), 0), 0u) << pid.message();
        EXPECT_EQ(grid, list) << what;
        TextGrid logGrid = log;
        // The same damaged .pid file is also fed to the log loader, which must reject it too.
        EXPECT_FALSE(loadLog(file, logGrid)) << what;
        EXPECT_EQ(logGrid, log) << what;
    }
    TextGrid grid = list;
    EXPECT_FALSE(loadPidList(dir.path() / "missing.pid", grid));
    EXPECT_EQ(grid, list);
}

// An existing extension is recognised without regard to case, and only at the end of the name:
// "ford.pid.bak" still gets ".pid" added.
TEST(DatalogFiles, ExtensionsAreAddedUnlessPresent) {
    EXPECT_EQ(withPidExtension("ford"), "ford.pid");
    EXPECT_EQ(withPidExtension("FORD.PID"), "FORD.PID");
    EXPECT_EQ(withPidExtension("ford.pid.bak"), "ford.pid.bak.pid");
    EXPECT_EQ(withLogExtension("run"), "run.log");
    EXPECT_EQ(withLogExtension("Run.Log"), "Run.Log");
}

} // namespace
} // namespace calvane::xls
