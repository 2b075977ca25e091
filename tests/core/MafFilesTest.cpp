// The MAF editor's files: ".MAF" words, the tuner's ".EEC" text, a MAF calculator's ".txt"
// export, the clipboard text, "formula.txt", and opening by extension.

#include "MafFixture.h"
#include "support/TempDir.h"

#include "maf/MafClipboard.h"
#include "maf/MafFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvane::maf {
namespace {

namespace fs = std::filesystem;

// Each pair becomes x then y, and each 16-bit word is written low byte first, so every table row
// takes 4 bytes.
Bytes wordPairs(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs) {
    Bytes bytes;
    for (const auto& [x, y] : pairs)
        for (const std::uint16_t word : {x, y}) {
            bytes.push_back(static_cast<std::uint8_t>(word & 0xFF)); // low byte first
            bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        }
    return bytes;
}

// Row 1's 0xFFFF / 4096 reads as 15.9998 V, and 0x0B40 = 2880 divided by 3.1496427 reads as
// 914.3894. Row 2's 0x4D50 = 19792 gives 4.8320 V, and 0x0AA0 = 2720 gives 863.5900. Writing the
// table back must give the same 120 bytes.
TEST(MafFile, OneHundredTwentyBytesReadAsThirtyRows) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs = {{0xFFFF, 0x0B40}};
    for (int i = 1; i < 30; ++i)
        pairs.push_back({static_cast<std::uint16_t>(0x5000 - i * 0x2B0),
                         static_cast<std::uint16_t>(0x0B00 - i * 0x60)});
    const Bytes bytes = wordPairs(pairs);
    ASSERT_EQ(bytes.size(), 120u);
    MafTable table;
    ASSERT_TRUE(readMafBytes(table, bytes).ok());
    EXPECT_EQ(table.count(), 30);
    EXPECT_EQ(table.rowCount(), 30);
    EXPECT_EQ(table.grid().row(1), (TextGrid::Row{"1", "15.9998", "914.3894", "FFFF", "0B40"}));
    EXPECT_EQ(table.grid().row(2), (TextGrid::Row{"2", "4.8320", "863.5900", "4D50", "0AA0"}));
    EXPECT_EQ(table.grid().cell(30, colLabel), "30");
    EXPECT_EQ(mafFileBytes(table), bytes);
}

// 5.3 V lies above 5.2 V, so its x word is FFFF, and its flow gives 800 × 3.1496427 ≈ 2519.7, cut
// to 2519. 2.5 V gives 2.5 × 4096 = 0x2800, and 86.25 gives 271.66, cut to 271.
TEST(MafFile, RowAboveFivePointTwoVoltsIsWrittenAsFFFF) {
    const MafTable table = typedTable({{5.3, 800.0}, {2.5, 86.25}});
    EXPECT_EQ(mafFileBytes(table), wordPairs({{0xFFFF, 2519}, {0x2800, 271}}));
}

TEST(MafFile, ReadingAndWritingKeepsEveryWord) {
    // Words whose four-decimal texts multiply back to one unit less.
    const Bytes bytes = wordPairs({{0x0001, 0x0100}, {0x0003, 0x0007}, {0x4E20, 0x2710}});
    MafTable table;
    ASSERT_TRUE(readMafBytes(table, bytes).ok());
    EXPECT_EQ(mafFileBytes(table), bytes);
}

// 502 rows (2008 bytes) are refused with the grid unchanged. 501 rows plus three spare bytes read
// as 501 rows, so the incomplete trailing pair is dropped.
TEST(MafFile, MoreRowsThanAFitTakesAreRefused) {
    MafTable table = typedTable(ninePoints());
    const TextGrid before = table.grid();
    EXPECT_FALSE(readMafBytes(table, Bytes(502 * 4, 0x10)).ok());
    EXPECT_EQ(table.grid(), before);
    EXPECT_TRUE(readMafBytes(table, Bytes(501 * 4 + 3, 0x10)).ok());
    EXPECT_EQ(table.count(), 501);
}

// Each row is written as "( volts , flow )" with four decimals, three groups to a line, after the
// "MAF_FUNCTION  #" line.
TEST(EecText, RowsThreeToALine) {
    const MafTable table =
        typedTable({{4.5, 620.0}, {3.5, 250.0}, {2.5, 86.0}, {1.5, 21.75}, {0.5, 2.0}});
    EXPECT_EQ(eecText(table), "MAF_FUNCTION  #\n"
                              "( 4.5000 , 620.0000 ) ( 3.5000 , 250.0000 ) ( 2.5000 , 86.0000 )\n"
                              "( 1.5000 , 21.7500 ) ( 0.5000 , 2.0000 )\n");
}

// Reading skips the lines up to MAF_FUNCTION and stops at the next "#" line (LOAD_TABLE). It
// accepts CRLF endings and groups without spaces, and turns a zero flow into 0.000001. In the
// table, 1.5 V gives 6144 = 0x1800, and 20 × 3.1496427 = 62.99 is cut to 0x3E.
TEST(EecText, ReadsTheGroupsUpToTheNextHashAndAZeroFlowAsAMillionth) {
    const std::string text = "; tuner export\r\n"
                             "FUEL_TABLE  #\r\n"
                             "MAF_FUNCTION  #\r\n"
                             "( 4.0000 , 400.0000 ) ( 2.0000 , 45.0000 ) ( 0.0000 , 0.0000 )\r\n"
                             "(1.5,20)\r\n"
                             "LOAD_TABLE  #\r\n"
                             "( 9.0 , 9.0 )\r\n";
    const auto points = parseEecText(text);
    ASSERT_TRUE(points.ok());
    ASSERT_EQ(points->size(), 4u);
    EXPECT_EQ((*points)[0].volts, 4.0);
    EXPECT_EQ((*points)[0].flow, 400.0);
    EXPECT_EQ((*points)[2].volts, 0.0);
    EXPECT_EQ((*points)[2].flow, 0.000001);
    EXPECT_EQ((*points)[3].flow, 20.0);

    MafTable table;
    ASSERT_TRUE(readEecText(table, text).ok());
    EXPECT_EQ(table.count(), 4);
    EXPECT_EQ(table.grid().row(3), (TextGrid::Row{"3", "0.0000", "0.0000", "0000", "0000"}));
    EXPECT_EQ(table.grid().row(4), (TextGrid::Row{"4", "1.5000", "20.0000", "1800", "003E"}));
}

// Without the MAF_FUNCTION heading the read fails, and the table keeps its nine rows.
TEST(EecText, WithoutMafFunctionNothingIsRead) {
    MafTable table = typedTable(ninePoints());
    EXPECT_FALSE(readEecText(table, "( 1.0 , 2.0 )\n").ok());
    EXPECT_EQ(table.count(), 9);
}

TEST(EecText, WrittenTextReadsBackToTheSameRows) {
    const MafTable table = typedTable(ninePoints());
    MafTable back;
    ASSERT_TRUE(readEecText(back, eecText(table)).ok());
    EXPECT_EQ(back.grid(), table.grid());
}

// A calculator export: a title, the header line, then rows; the first data row has its flow
// at character 30.
std::string calculatorText(const std::string& layoutLine, const std::string& rows) {
    // The layout name is the second line, and the header carries "Volts" and "APROX". "0.20" plus
    // 26 spaces puts the first row's flow at zero-based character 30; that row always yields the
    // first point.
    return "MAF Transfer Calculator\n" + layoutLine + "\n" + "Volts    Stock    New    APROX\n" +
           "0.20" + std::string(26, ' ') + "1.5000   0.0   0.0\n" + rows;
}

// For "5.0L" each later row has five numbers, and the third is the flow; with the first row there
// are three points.
TEST(CalculatorText, FiveColumnsWithTheFlowThird) {
    const auto points = parseCalculatorText(
        calculatorText("5.0L", "0.40 1.0 2.25 3.0 4.0\n4.80 1.0 880.5 3.0 4.0\n"));
    ASSERT_TRUE(points.ok()) << points.message();
    ASSERT_EQ(points->size(), 3u);
    EXPECT_EQ((*points)[0].volts, 0.2);
    EXPECT_EQ((*points)[0].flow, 1.5);
    EXPECT_EQ((*points)[1].flow, 2.25);
    EXPECT_EQ((*points)[2].volts, 4.8);
    EXPECT_EQ((*points)[2].flow, 880.5);
}

// Each named layout gives rows of seven numbers, and the flow is taken from the fourth.
TEST(CalculatorText, SevenColumnsForTheNamedLayoutsWithTheFlowFourth) {
    for (const char* layout : {"STP 70mm", "96GT", "96Cob 4.6"}) {
        const auto points = parseCalculatorText(
            calculatorText(layout, "0.40 1.0 2.0 3.5 5.0 6.0 7.0\n0.60 1 2 6.25 5 6 7\n"));
        ASSERT_TRUE(points.ok()) << layout;
        ASSERT_EQ(points->size(), 3u) << layout;
        EXPECT_EQ((*points)[1].flow, 3.5) << layout;
        EXPECT_EQ((*points)[2].flow, 6.25) << layout;
    }
}

// −3.5 in the flow column becomes 0, while the row itself is still kept.
TEST(CalculatorText, ANegativeFlowOfARowReadsAsZero) {
    const auto points =
        parseCalculatorText(calculatorText("5.0L", "0.40 1 -3.5 3 4\n0.60 1 4.0 3 4\n"));
    ASSERT_TRUE(points.ok());
    EXPECT_EQ((*points)[1].flow, 0.0);
    EXPECT_EQ((*points)[2].flow, 4.0);
}

// The first row plus 150 more rows are cut to 100 points.
TEST(CalculatorText, AtMostOneHundredRows) {
    std::string rows;
    for (int i = 0; i < 150; ++i)
        rows += "0.40 1 2 3 4\n";
    const auto points = parseCalculatorText(calculatorText("5.0L", rows));
    ASSERT_TRUE(points.ok());
    EXPECT_EQ(points->size(), 100u);
}

TEST(CalculatorText, WithoutTheHeaderLineItIsRefused) {
    EXPECT_FALSE(parseCalculatorText("Volts 1 2\n0.20 1 2 3 4\n").ok());
    EXPECT_FALSE(parseCalculatorText("Volts APROX\nno data here\n").ok());
}

// The 6.00 V row ends up in row 1 with its 950 flow but takes row 2's 4.8 V, and the rows below
// run down to 0.2 V. Scales are reset to their defaults.
TEST(CalculatorText, TableIsSortedAndATopRowTakesRowTwosVolts) {
    MafTable table;
    ASSERT_TRUE(
        readCalculatorText(table, calculatorText("5.0L", "6.00 1 950 3 4\n4.80 1 880 3 4\n")).ok());
    EXPECT_EQ(table.count(), 3);
    EXPECT_EQ(table.grid().cell(1, colVolts), "4.8000");
    EXPECT_EQ(table.grid().cell(1, colFlow), "950.0000");
    EXPECT_EQ(table.grid().cell(2, colVolts), "4.8000");
    EXPECT_EQ(table.grid().cell(3, colVolts), "0.2000");
    EXPECT_EQ(table.scales(), MafScales{});
}

// Every field that is no number, refused where the editor would read 0; the same texts with
// numbers read as before.
TEST(MafTextFields, RefusedFieldsNameTheirRowAndTheEditorStillReadsThemAsZero) {
    struct Case {
        const char* what;
        std::string text;
        bool calculator;
        std::string says;
    };
    const std::string eec = "MAF_FUNCTION  #\n( 4.0 , 400.0 ) ";
    const Case cases[] = {
        {"an .eec flow abc", eec + "( 2.0 , abc )\n", false,
         "group 2 \"( 2.0 , abc )\": the flow is not a number"},
        {"an .eec volts abc", eec + "( abc , 45.0 )\n", false,
         "group 2 \"( abc , 45.0 )\": the volts are not a number"},
        {"an .eec flow nan", eec + "( 2.0 , nan )\n", false, "the flow is not a number"},
        {"an .eec volts inf", eec + "( inf , 2.0 )\n", false, "the volts are not a number"},
        {"an .eec group without its flow", eec + "( 2.0 )\n", false, "the flow is not a number"},
        {"an .eec group cut short", eec + "( 2.0 , 45.0 4.0\n", false, "no \")\" after the flow"},
        {"a calculator flow abc", calculatorText("5.0L", "0.40 1.0 abc 3.0 4.0\n"), true,
         "row 2 \"0.40 1.0 abc 3.0 4.0\": not 5 numbers"},
        {"a calculator row of text", calculatorText("5.0L", "0.40 1.0 2.0 3.0 4.0\nend\n"), true,
         "row 3 \"end\": not 5 numbers"},
        {"a calculator first row without its flow",
         "Volts APROX\n0.20" + std::string(26, ' ') + "n/a\n", true,
         "row 1 \"0.20                          n/a\": no number at character 30 (the flow)"},
    };
    // Each text must fail under FieldCheck::Refuse, with a message naming the group or row. The
    // default read of the same text must still succeed.
    for (const Case& c : cases) {
        const auto refused = c.calculator ? parseCalculatorText(c.text, FieldCheck::Refuse)
                                          : parseEecText(c.text, FieldCheck::Refuse);
        ASSERT_FALSE(refused.ok()) << c.what;
        EXPECT_NE(refused.message().find(c.says), std::string::npos)
            << c.what << ": " << refused.message();
        const auto read = c.calculator ? parseCalculatorText(c.text) : parseEecText(c.text);
        EXPECT_TRUE(read.ok()) << c.what << ": " << read.message();
    }
    // Texts made only of numbers pass the refusing check, and a trailing blank line after the
    // calculator rows adds no point.
    const auto numbers = parseEecText(eec + "( 2.0 , 45.0 )\n", FieldCheck::Refuse);
    ASSERT_TRUE(numbers.ok()) << numbers.message();
    EXPECT_EQ(numbers->size(), 2u);
    const auto rows = parseCalculatorText(calculatorText("5.0L", "0.40 1.0 2.25 3.0 4.0\n\n"),
                                          FieldCheck::Refuse);
    ASSERT_TRUE(rows.ok()) << rows.message();
    EXPECT_EQ(rows->size(), 2u);
}

// Each value is printed ten characters wide with six decimals, volts and flow split by a tab, one
// line per row.
TEST(MafClipboard, CopyWritesVoltsAndFlowPerRow) {
    const MafTable table = typedTable({{4.5, 620.0}, {0.5, 2.125}});
    EXPECT_EQ(clipboardText(table), "  4.500000\t620.000000\n  0.500000\t  2.125000\n");
}

// Lines split on a tab or a space, and CRLF endings are accepted. "abc" still makes a row of
// zeros. Cells keep the pasted text while raw words are computed: 4.5 × 4096 = 0x4800, and 620 ×
// 3.1496427 = 1952.8, cut to 0x07A0. The grid keeps 30 rows, the sample and the fit's points are
// cleared, and the y range is 620 + 100.
TEST(MafClipboard, PasteMakesARowOfEachLine) {
    MafTable table = typedTable(ninePoints());
    table.makeSample();
    table.fit().SetNumberPoints(9);
    ASSERT_TRUE(pasteClipboardText(table, "4.5\t620\r\n2.5 86.25\r\nabc\n").ok());
    EXPECT_EQ(table.count(), 3);
    EXPECT_EQ(table.rowCount(), 30);
    EXPECT_EQ(table.grid().row(1), (TextGrid::Row{"1", "4.5", "620", "4800", "07A0"}));
    EXPECT_EQ(table.grid().row(2), (TextGrid::Row{"2", "2.5", "86.25", "2800", "010F"}));
    EXPECT_EQ(table.grid().row(3), (TextGrid::Row{"3", "0", "0", "0000", "0000"}));
    EXPECT_EQ(table.grid().cell(4, colVolts), "");
    EXPECT_TRUE(table.pasted());
    EXPECT_FALSE(table.sampleActive());
    EXPECT_EQ(table.fit().GetNumberPoints(), 0);
    EXPECT_DOUBLE_EQ(table.yRange(), 720.0);
}

TEST(MafClipboard, CopiedTextPastesBackToTheSameValues) {
    const MafTable table = typedTable(ninePoints());
    MafTable back;
    ASSERT_TRUE(pasteClipboardText(back, clipboardText(table)).ok());
    // enter() rewrites the pasted texts in the table's four-decimal form, which makes the grids
    // comparable.
    back.enter();
    EXPECT_EQ(back.grid(), table.grid());
}

// 502 lines exceed what a fit takes, so the paste is refused and the count stays 9.
TEST(MafClipboard, MoreLinesThanAFitTakesAreRefused) {
    MafTable table = typedTable(ninePoints());
    std::string text;
    for (int i = 0; i < 502; ++i)
        text += "1.0\t2.0\n";
    EXPECT_FALSE(pasteClipboardText(table, text).ok());
    EXPECT_EQ(table.count(), 9);
}

class MafFolder : public ::testing::Test {
protected:
    test::TempDir m_folder;
};

// The extension is matched in any case, and opening recomputes the y range. The .csv name is
// refused with a message that names the file.
TEST_F(MafFolder, FilesOpenByTheirExtensionInAnyCase) {
    const MafTable table = typedTable(ninePoints());
    ASSERT_TRUE(writeMafFile(m_folder.path() / "curve.MAF", table).ok());
    ASSERT_TRUE(writeEecFile(m_folder.path() / "curve.Eec", table).ok());
    const DefFile def;
    for (const char* name : {"curve.MAF", "curve.Eec"}) {
        MafTable opened;
        AddressBox box;
        ASSERT_TRUE(openMafPath(opened, m_folder / name, def, box).ok()) << name;
        EXPECT_EQ(opened.count(), 9) << name;
        EXPECT_EQ(opened.grid().cell(1, colVolts), "4.7000") << name;
        EXPECT_GT(opened.yRange(), 850.0) << name; // recomputed: 760 kg/h + 100
    }
    MafTable opened;
    AddressBox box;
    const Status unknown = openMafPath(opened, m_folder.path() / "curve.csv", def, box);
    EXPECT_FALSE(unknown.ok());
    EXPECT_NE(unknown.message().find("curve.csv"), std::string::npos);
}

TEST_F(MafFolder, FormulaFileHoldsTheFormulaAndANewline) {
    ASSERT_TRUE(writeFormulaFile(m_folder.path() / "formula.txt", " + 1.000000 + 2.000000*X").ok());
    std::ifstream in(m_folder.path() / "formula.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, " + 1.000000 + 2.000000*X\n");
}

// The kind follows only the last extension, in any case, so ".bak" hides ".maf". No extension is
// added when the path already contains ".maf" in any case, even when it appears only in a folder
// name.
TEST(MafFileNames, KindsAndSaveAsExtensions) {
    EXPECT_EQ(fileKindOf("a/B.BIN"), MafFileKind::Bin);
    EXPECT_EQ(fileKindOf("tune.pbf"), MafFileKind::Bin);
    EXPECT_EQ(fileKindOf("x.eec"), MafFileKind::Eec);
    EXPECT_EQ(fileKindOf("calc.TXT"), MafFileKind::Txt);
    EXPECT_EQ(fileKindOf("c.maf"), MafFileKind::Maf);
    EXPECT_EQ(fileKindOf("c.maf.bak"), MafFileKind::Unknown);
    EXPECT_EQ(withExtensionUnlessContained("tunes/stock", ".maf"), fs::path("tunes/stock.maf"));
    EXPECT_EQ(withExtensionUnlessContained("tunes/stock.MAF", ".maf"), fs::path("tunes/stock.MAF"));
    EXPECT_EQ(withExtensionUnlessContained("my.maf.files/a", ".maf"), fs::path("my.maf.files/a"));
}

} // namespace
} // namespace calvane::maf
