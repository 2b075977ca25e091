// A second independent reader where it is installed: LibreOffice converts a workbook written
// here to CSV (its first sheet), which must hold the texts written. Skipped without it.

#include "../core/support/TempDir.h"
#include "support/XlsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace calvane::xls {
namespace {

TEST(LibreOfficeOracle, ConvertsTheFirstSheetToTheTextsWritten) {
    if (std::system("command -v libreoffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "libreoffice is not installed";
    calvane::test::TempDir dir;
    const Workbook book{{test::makeSheet("config", {{"USE_DEVICE", "DEVICE"}, {"YES", "ZELT1"}}),
                         test::makeSheet("other", {{"not", "converted"}})}};
    ASSERT_TRUE(writeWorkbook(dir / "book.xls", book).ok());
    const std::string command =
        "cd '" + dir.path().string() + "' && HOME='" + dir.path().string() +
        "' libreoffice --headless --convert-to csv book.xls >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream csv(dir / "book.csv");
    const std::string text{std::istreambuf_iterator<char>(csv), {}};
    EXPECT_EQ(text, "USE_DEVICE,DEVICE\nYES,ZELT1\n");
}

} // namespace
} // namespace calvane::xls
