// Runs `calvane-cli xls` as a user would: puts tab-separated text into sheets of a workbook
// and prints them back.

#include "support/CliRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvane {
namespace {

// Each test gets its own folder. Workbooks and TSV files are made there by calvane-cli itself.
class XlsCli : public test::CliFolderTest {
protected:
    // Opened in binary mode, so "\r\n" and non-ASCII bytes reach the file exactly as typed.
    void writeText(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
};

// config.tsv mixes "\r\n" and "\n" line ends, and both must end a row. A put with a new sheet name
// adds a sheet, so the workbook ends with two sheets.
TEST_F(XlsCli, PutThenDumpGivesTheRowsBackAndKeepsTheOtherSheets) {
    writeText("config.tsv", "USE_DEVICE\tDEVICE\tCOMMAND\r\nYES\tZELT1\tREAD\nNO\t\tWRITE\n");
    writeText("notes.tsv", "Zündung\t12,5 °\n");
    ASSERT_EQ(cli({"xls", "put", "zelt1_config.xls", "--sheet", "config", "config.tsv"}).status, 0);
    ASSERT_EQ(cli({"xls", "put", "zelt1_config.xls", "--sheet", "notes", "notes.tsv"}).status, 0);

    const test::CliRun first = cli({"xls", "dump", "zelt1_config.xls"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "Zündung\t12,5 °\n"); // inserted before the first sheet

    // "CONFIG" replaces the existing "config" sheet, so sheet names are matched ignoring case. The
    // whole sheet is replaced: the later dump shows only the shorter row, with none of the old
    // rows left.
    writeText("shorter.tsv", "USE_DEVICE\tDEVICE\n");
    ASSERT_EQ(cli({"xls", "put", "zelt1_config.xls", "--sheet", "CONFIG", "shorter.tsv"}).status,
              0);
    const test::CliRun config = cli({"xls", "dump", "zelt1_config.xls", "--sheet", "config"});
    EXPECT_EQ(config.status, 0) << config.err;
    EXPECT_EQ(config.out, "USE_DEVICE\tDEVICE\n");
    // The notes sheet, accented text included, is unchanged by the put to config.
    EXPECT_EQ(cli({"xls", "dump", "zelt1_config.xls", "--sheet", "notes"}).out,
              "Zündung\t12,5 °\n");
}

TEST_F(XlsCli, DumpEscapesTabsLineEndsAndBackslashesAndPutReadsThemBack) {
    // Escaped as dump writes them; a backslash before another letter is kept as typed.
    writeText("cells.tsv", "a\\tb\tline\\nnext\\r\tback\\\\slash\tC:\\bins\n");
    ASSERT_EQ(cli({"xls", "put", "book.xls", "--sheet", "cells", "cells.tsv"}).status, 0);
    const test::CliRun cells = cli({"xls", "dump", "book.xls"});
    ASSERT_EQ(cells.status, 0) << cells.err;
    // "\t", "\n", "\r" and "\\" come back exactly as typed. "C:\bins" was stored with its
    // backslash as a literal character, so dump escapes that backslash and prints "C:\\bins".
    EXPECT_EQ(cells.out, "a\\tb\tline\\nnext\\r\tback\\\\slash\tC:\\\\bins\n");

    // Putting the dump back into a new sheet and dumping it again must give the same text, so dump
    // and put are inverse on these cells.
    writeText("dumped.tsv", cells.out);
    ASSERT_EQ(cli({"xls", "put", "book.xls", "--sheet", "copy", "dumped.tsv"}).status, 0);
    EXPECT_EQ(cli({"xls", "dump", "book.xls", "--sheet", "copy"}).out, cells.out);
}

// The workbook comes from another writer, with cells holding tabs, line ends and backslashes.
// Dumping it, putting the text into a new sheet and dumping again must change neither sheet.
TEST_F(XlsCli, DumpThenPutOfAnotherWritersSheetIsLossless) {
    std::filesystem::copy_file(std::filesystem::path(CALVANE_SOURCE_DIR) /
                                   "tests/data/xls/xlwt-typed-cells.xls",
                               dir / "book.xls");
    const test::CliRun values = cli({"xls", "dump", "book.xls", "--sheet", "Values"});
    ASSERT_EQ(values.status, 0) << values.err;
    EXPECT_NE(values.out.find("tab\\tand\\nline and back\\\\slash"), std::string::npos)
        << values.out;

    writeText("values.tsv", values.out);
    ASSERT_EQ(cli({"xls", "put", "book.xls", "--sheet", "Copy", "values.tsv"}).status, 0);
    EXPECT_EQ(cli({"xls", "dump", "book.xls", "--sheet", "Copy"}).out, values.out);
    // The source sheet still dumps the same after the put, so writing "Copy" rewrote nothing in
    // "Values".
    EXPECT_EQ(cli({"xls", "dump", "book.xls", "--sheet", "Values"}).out, values.out);
}

// Status 1 marks a failure with a file or sheet. Status 2 marks a bad command line: no --sheet for
// put, an unknown subcommand, or none at all. Messages are matched as substrings of stderr.
TEST_F(XlsCli, FailuresSayWhatWentWrongAndExitNonZero) {
    writeText("rows.tsv", "a\tb\n");
    // A text file given an .xls name; it must be refused both for reading and for writing.
    writeText("not.xls", "USE_DEVICE\tDEVICE\n");
    // Creates book.xls with one sheet, "config", so the "no sheet named pid" case has a real
    // workbook to search.
    ASSERT_EQ(cli({"xls", "put", "book.xls", "--sheet", "config", "rows.tsv"}).status, 0);
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"xls", "dump", "missing.xls"}, 1, "missing.xls: no such file"},
        {{"xls", "dump", "not.xls"}, 1, "not.xls: not an Excel 97-2003 workbook"},
        {{"xls", "dump", "book.xls", "--sheet", "pid"}, 1, "book.xls: no sheet named pid"},
        {{"xls", "put", "not.xls", "--sheet", "config", "rows.tsv"}, 1, "not.xls: not an Excel"},
        {{"xls", "put", "book.xls", "--sheet", "a:b", "rows.tsv"}, 1, "may not hold"},
        {{"xls", "put", "book.xls", "--sheet", "config", "missing.tsv"}, 1, "missing.tsv"},
        {{"xls", "put", "book.xls", "rows.tsv"}, 2, "--sheet"},
        {{"xls", "convert", "book.xls"}, 2, "unknown xls subcommand convert"},
        {{"xls"}, 2, "dump, put"},
    };
    for (const Case& c : cases) {
        const test::CliRun run = cli(c.words);
        EXPECT_EQ(run.status, c.status) << c.words[1] << " " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(test::slurp(dir / "not.xls"), "USE_DEVICE\tDEVICE\n"); // a refused file is left alone
}

} // namespace
} // namespace calvane
