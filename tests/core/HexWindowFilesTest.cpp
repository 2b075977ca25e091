/*
 * Checks the hex window's file helpers: deciding from a path whether the window holds a text
 * report, choosing the path written by Save As for reports and for bins, turning report text into
 * CRLF lines and writing it, and the notice listing cells whose text did not encode to a plain
 * byte. The notice tests run encodeHexGrid first and pass its invalidCells and wideCells lists to
 * hexSaveNotice.
 */
#include "hexedit/HexWindowFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace calvane {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// The .txt suffix is matched in any case and needs its dot: ".txt" alone counts, while "/tmp/txt",
// "a.tx" and ".txt" followed by another extension do not.
TEST(HexWindowTextReport, CaptionEndingInTxtInAnyCaseIsATextReport) {
    struct Case {
        const char* path;
        bool report;
    };
    for (const Case& c :
         {Case{"/tmp/asm.txt", true}, Case{"C:\\REPORTS\\SPARK.TXT", true}, Case{"maf.Txt", true},
          Case{".txt", true}, Case{"/tmp/car.bin", false}, Case{"/tmp/notes.txt.bin", false},
          Case{"/tmp/txt", false}, Case{"", false}, Case{"a.tx", false}})
        EXPECT_EQ(isTextReportPath(c.path), c.report) << c.path;
}

// Only the last extension is replaced, always by lower-case .txt ("a.b.c" becomes "a.b.txt"). A
// dot in a folder name is not taken as an extension.
TEST(HexWindowTextReport, SaveAsForcesTheTxtExtension) {
    struct Case {
        const char* chosen;
        const char* written;
    };
    for (const Case& c :
         {Case{"/r/report", "/r/report.txt"}, Case{"/r/report.dat", "/r/report.txt"},
          Case{"/r/report.TXT", "/r/report.txt"}, Case{"/r/a.b.c", "/r/a.b.txt"},
          Case{"/r.d/report", "/r.d/report.txt"}})
        EXPECT_EQ(forceTxtExtension(c.chosen).string(), c.written) << c.chosen;
}

// .EEC is added only when the file name has no extension; any typed extension is kept, in its
// case.
TEST(HexWindowBytes, SaveAsAddsTheDefaultExtensionOnlyWhenNoneIsTyped) {
    struct Case {
        const char* chosen;
        const char* written;
    };
    for (const Case& c : {Case{"/b/tune", "/b/tune.EEC"}, Case{"/b.d/tune", "/b.d/tune.EEC"},
                          Case{"/b/tune.bin", "/b/tune.bin"}, Case{"/b/tune.BIN", "/b/tune.BIN"},
                          Case{"/b/tune.eec", "/b/tune.eec"}, Case{"/b/a.b.c", "/b/a.b.c"},
                          Case{"tune", "tune.EEC"}})
        EXPECT_EQ(hexSaveAsTarget(c.chosen).string(), c.written) << c.chosen;
}

// Each line ends in CRLF. A final break adds no empty line, and a lone CR counts as a break, so
// "a\rb" becomes two lines. Blank lines in between are kept, and empty text gives an empty file.
TEST(HexWindowTextReport, EveryLineEndsInCrLfWhateverBreaksTheTextHad) {
    struct Case {
        const char* text;
        const char* file;
    };
    for (const Case& c : {Case{"", ""}, Case{"one", "one\r\n"}, Case{"a\nb", "a\r\nb\r\n"},
                          Case{"a\nb\n", "a\r\nb\r\n"}, Case{"a\r\nb\r\n", "a\r\nb\r\n"},
                          Case{"a\rb", "a\r\nb\r\n"}, Case{"\n", "\r\n"},
                          Case{"a\n\nb", "a\r\n\r\nb\r\n"}, Case{"a\n\n", "a\r\n\r\n"}})
        EXPECT_EQ(textReportFileText(c.text), c.file) << c.text;
}

// The 100-byte file is replaced whole, so no x bytes remain after the shorter report. Writing into
// a folder that does not exist fails.
TEST(HexWindowTextReport, SaveReplacesTheFileWithTheLines) {
    TempDir dir;
    const auto path = dir / "report.txt";
    writeBytes(path, std::vector<unsigned char>(100, 'x'));
    ASSERT_TRUE(saveTextReport(path, "Addr 1E20\nvalue 7").ok());
    const auto bytes = readBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Addr 1E20\r\nvalue 7\r\n");

    EXPECT_FALSE(saveTextReport(dir / "missing-folder" / "r.txt", "x").ok());
}

// Each entry gives the 4-digit hex offset, the cell text in quotes and the byte written. "1G"
// keeps its leading hex digit, 01. "1FF" is 0x1FF, written as its low 8 bits, FF. An empty cell
// writes 00 and is listed as not plain hex.
TEST(HexWindowSaveNotice, NamesEachOddCellWithTheByteWritten) {
    HexGrid grid("x.bin", Bytes(0x30, 0x00));
    ASSERT_TRUE(grid.setCellText(1, 4, "ZZ"));  // offset 3: nothing hex, 00
    ASSERT_TRUE(grid.setCellText(1, 5, "1G"));  // offset 4: leading digit read, 01
    ASSERT_TRUE(grid.setCellText(2, 1, "1FF")); // offset 0x10: low 8 bits, FF
    ASSERT_TRUE(grid.setCellText(3, 16, ""));   // offset 0x2F: empty reads 00
    const HexEncoding encoded = encodeHexGrid(grid);
    const HexSaveReport report{"x.bin", encoded.invalidCells, encoded.wideCells};
    EXPECT_EQ(hexSaveNotice(grid, report),
              "Cells that are not plain hexadecimal, with the byte written for each:\n"
              "0003 \"ZZ\" -> 00\n"
              "0004 \"1G\" -> 01\n"
              "002F \"\" -> 00\n"
              "Cells holding more than a byte, written as their low 8 bits:\n"
              "0010 \"1FF\" -> FF");
    EXPECT_EQ(encoded.bytes[4], 0x01);
    EXPECT_EQ(encoded.bytes[0x10], 0xFF);
}

// With 32 invalid cells the notice lists offsets 0000 to 0013 (20 cells) and then "... and 12
// more" for the rest, so 0014 never appears.
TEST(HexWindowSaveNotice, EmptyForPlainBytesAndShortenedForManyCells) {
    HexGrid grid("x.bin", Bytes(0x40, 0x00));
    ASSERT_TRUE(grid.setCellText(1, 1, "AB"));
    HexEncoding encoded = encodeHexGrid(grid);
    EXPECT_EQ(hexSaveNotice(grid, {"x.bin", encoded.invalidCells, encoded.wideCells}), "");

    for (int col = 1; col <= 16; ++col) {
        ASSERT_TRUE(grid.setCellText(1, col, "?"));
        ASSERT_TRUE(grid.setCellText(2, col, "?"));
    }
    encoded = encodeHexGrid(grid);
    ASSERT_EQ(encoded.invalidCells.size(), 32u);
    const std::string notice =
        hexSaveNotice(grid, {"x.bin", encoded.invalidCells, encoded.wideCells});
    EXPECT_NE(notice.find("0013 \"?\" -> 00\n... and 12 more"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("0014"), std::string::npos) << notice;
}

} // namespace
} // namespace calvane
