// A workbook written here, read by an independent reader: Debian's python3-xlrd run with
// /usr/bin/python3 compares it cell for cell (and the widths and heights in the file's own
// units) with what was written. Skipped where xlrd cannot be imported.

#include "../core/support/TempDir.h"
#include "SizeUnits.h"
#include "support/XlsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace calvane::xls {
namespace {

using calvane::test::TempDir;
using test::makeSheet;

constexpr const char* kPython = "/usr/bin/python3";

// Reads the workbook and the expectation (JSON) and prints every difference.
constexpr const char* kCompare = R"(
import json, sys, xlrd
expected = json.load(open(sys.argv[2], encoding="utf-8"))
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
bad = []
if [s.name for s in book.sheets()] != [s["name"] for s in expected]:
    bad.append("sheet names %r" % [s.name for s in book.sheets()])
for sheet, want in zip(book.sheets(), expected):
    rows = max(sheet.nrows, len(want["cells"]))
    cols = max([sheet.ncols] + [len(r) for r in want["cells"]])
    for r in range(rows):
        for c in range(cols):
            got = sheet.cell_value(r, c) if r < sheet.nrows and c < sheet.ncols else ""
            exp = want["cells"][r][c] if r < len(want["cells"]) and c < len(want["cells"][r]) else ""
            if got != exp:
                bad.append("%s!%d,%d: %r != %r" % (sheet.name, r, c, got, exp))
    for c, units in enumerate(want["widths"]):
        info = sheet.colinfo_map.get(c)
        if info is None or info.width != units:
            bad.append("%s column %d width %r != %d" % (sheet.name, c, info and info.width, units))
    for r, twips in enumerate(want["heights"]):
        info = sheet.rowinfo_map.get(r)
        if info is None or info.height != twips:
            bad.append("%s row %d height %r != %d" % (sheet.name, r, info and info.height, twips))
print("\n".join(bad))
sys.exit(1 if bad else 0)
)";

// Compares every sheet of the first workbook but the one named third with the sheet of that
// name in the second: each cell's type, value and number format must be the same.
constexpr const char* kCompareKept = R"(
import sys, xlrd
before = xlrd.open_workbook(sys.argv[1], formatting_info=True)
after = xlrd.open_workbook(sys.argv[2], formatting_info=True)
def fmt(book, cell):
    return book.format_map[book.xf_list[cell.xf_index].format_key].format_str
bad = []
for old in before.sheets():
    if old.name.lower() == sys.argv[3].lower():
        continue
    new = after.sheet_by_name(old.name)
    if (new.nrows, new.ncols) != (old.nrows, old.ncols):
        bad.append("%s size %r != %r" % (old.name, (new.nrows, new.ncols), (old.nrows, old.ncols)))
        continue
    for r in range(old.nrows):
        for c in range(old.ncols):
            a, b = old.cell(r, c), new.cell(r, c)
            if (a.ctype, a.value, fmt(before, a)) != (b.ctype, b.value, fmt(after, b)):
                bad.append("%s!%d,%d: %r %r != %r %r" % (old.name, r, c, b, fmt(after, b), a, fmt(before, a)))
print("\n".join(bad))
sys.exit(1 if bad else 0)
)";

bool xlrdAvailable() {
    const std::string command = std::string(kPython) + " -c 'import xlrd' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\')
            out += '\\', out += char(c);
        else if (c < 0x20)
            out += "\\u00" + std::string{"0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
        else
            out += char(c);
    }
    return out + "\"";
}

template <typename T, typename F> std::string jsonList(const std::vector<T>& items, F each) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + each(items[i]);
    return out + "]";
}

std::string expectationOf(const Workbook& book) {
    return jsonList(book.sheets, [](const Sheet& sheet) {
        const auto row = [](const std::vector<std::string>& r) { return jsonList(r, jsonString); };
        const auto width = [](int px) { return std::to_string(columnUnitsFromPixels(px)); };
        const auto height = [](int px) { return std::to_string(rowTwipsFromPixels(px)); };
        return "{\"name\":" + jsonString(sheet.name) + ",\"cells\":" + jsonList(sheet.cells, row) +
               ",\"widths\":" + jsonList(sheet.columnWidths, width) +
               ",\"heights\":" + jsonList(sheet.rowHeights, height) + "}";
    });
}

// Runs a script of this file with /usr/bin/python3; the report is empty when it passed.
std::string runPython(const TempDir& dir, const char* script,
                      const std::vector<std::string>& arguments) {
    std::ofstream(dir / "script.py") << script;
    std::string command = std::string(kPython) + " " + (dir / "script.py").string();
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    command += " >" + (dir / "report.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream report(dir / "report.txt");
    const std::string text{std::istreambuf_iterator<char>(report), {}};
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string() : "failed: " + text;
}

TEST(XlrdOracle, ReadsEveryCellSizeAndSheetWrittenHere) {
    if (!xlrdAvailable())
        GTEST_SKIP() << kPython << " cannot import xlrd (python3-xlrd)";
    Sheet strings = makeSheet("strings", {});
    for (int r = 0; r < 700; ++r)
        strings.cells.push_back(
            {"text number " + std::to_string(r) + " of the long table", "", std::to_string(r * 3)});
    strings.cells.push_back({std::string(8192, 'L'), "tab\there", "quote \" and \\"});
    const Workbook book{{
        makeSheet("config",
                  {{"USE_DEVICE", "DEVICE", "TYPE", "COMMAND", "COMMAND_STG"},
                   {"YES", "ZELT1", "RX1/RX2 EEC-V ROM READER", "READ", "R"},
                   {"", "", "", "", ""},
                   {"NO", "VARNO", "4 BANKS (229,376 Bytes", "WRITE", "Wäöü€"}},
                  {87, 192, 87, 78, 107}, {20, 17, 0, 40}),
        strings,
        makeSheet("Leer", {}),
    }};
    TempDir dir;
    ASSERT_TRUE(writeWorkbook(dir / "book.xls", book).ok());
    std::ofstream(dir / "expected.json") << expectationOf(book);
    EXPECT_EQ(
        runPython(dir, kCompare, {(dir / "book.xls").string(), (dir / "expected.json").string()}),
        "");
}

// A workbook of python3-xlwt (tests/data/xls/make-xlwt-fixture.py) whose other sheet holds
// numbers, booleans, a date and formulas: a sheet replaced, then one put in before the first,
// and xlrd reads that other sheet with the same types, values and formats as before.
TEST(XlrdOracle, PuttingASheetKeepsTheTypedCellsOfTheOthers) {
    if (!xlrdAvailable())
        GTEST_SKIP() << kPython << " cannot import xlrd (python3-xlrd)";
    TempDir dir;
    const auto original =
        std::filesystem::path(CALVANE_SOURCE_DIR) / "tests/data/xls/xlwt-typed-cells.xls";
    const auto file = dir / "book.xls";
    std::filesystem::copy_file(original, file);

    ASSERT_TRUE(putSheet(file, makeSheet("config", {{"new", "text"}})).ok());
    EXPECT_EQ(runPython(dir, kCompareKept, {original.string(), file.string(), "Config"}), "");
    ASSERT_TRUE(putSheet(file, makeSheet("pid", {{"PARAM_ID"}, {"0x0C"}})).ok());
    EXPECT_EQ(runPython(dir, kCompareKept, {original.string(), file.string(), "Config"}), "");

    Result<Workbook> book = readWorkbook(file);
    ASSERT_TRUE(book.ok()) << book.message();
    ASSERT_EQ(book->sheets.size(), 3u);
    EXPECT_EQ(book->sheets[0].name, "pid");
    EXPECT_EQ(book->sheets[1].name, "Config");
    EXPECT_EQ(book->sheets[1].cells, (std::vector<std::vector<std::string>>{{"new", "text"}}));
}

} // namespace
} // namespace calvane::xls
