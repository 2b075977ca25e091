// A workbook another program wrote (python3-xlwt, tests/data/xls/make-xlwt-fixture.py):
// numbers come back as a spreadsheet shows them, booleans as TRUE and FALSE, sizes in pixels.

#include "Workbook.h"

#include <gtest/gtest.h>

namespace calvane::xls {
namespace {

const std::filesystem::path kFixture =
    std::filesystem::path(CALVANE_SOURCE_DIR) / "tests/data/xls/xlwt-two-sheets.xls";

TEST(XlwtWorkbook, ReadsBothSheetsAsASpreadsheetShowsThem) {
    Result<Workbook> book = readWorkbook(kFixture);
    ASSERT_TRUE(book.ok()) << book.message();
    ASSERT_EQ(book->sheets.size(), 2u);

    const Sheet& sensors = book->sheets[0];
    EXPECT_EQ(sensors.name, "Sensors");
    const std::vector<std::vector<std::string>> expected = {
        {"NAME", "MULT", "OFFSET", "ACTIVE"},
        {"ECT", "1.8", "-40", "TRUE"},
        {"MAF", "0.00488758553274682", "0", "FALSE"},
        {"TP", "0.01", "12", "TRUE"},
        {"", "", "", ""},
        {"Zündwinkel °", "", "1234567.25", "1E+20"},
    };
    EXPECT_EQ(sensors.cells, expected);
    // Column A is 20 characters (5,120 units), row 2 is 600 twips.
    ASSERT_FALSE(sensors.columnWidths.empty());
    EXPECT_EQ(sensors.columnWidths[0], 140);
    ASSERT_GE(sensors.rowHeights.size(), 2u);
    EXPECT_EQ(sensors.rowHeights[1], 40);

    const Sheet& notes = book->sheets[1];
    EXPECT_EQ(notes.name, "Notes");
    const std::vector<std::vector<std::string>> expectedNotes = {{"built", "2024-03-01"},
                                                                 {"", "65536"}};
    EXPECT_EQ(notes.cells, expectedNotes);
}

} // namespace
} // namespace calvane::xls
