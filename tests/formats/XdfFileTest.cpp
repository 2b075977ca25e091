/*
 * Tests that importing an XDF file decodes every text encoding to the same Windows-1252 cells, and
 * that it refuses binary, empty and damaged input with a message that begins with the file name.
 * They also check that entities are never expanded, that imported rows survive a save and reload
 * as a DEF file unchanged, and that importing by path reports the file's bare name. Each test
 * builds XDF text with the XdfText helpers, turns it into bytes, imports it, then reads single
 * cells or the report.
 */
#include "support/Imported.h"
#include "support/XdfText.h"

#include "../core/support/TempDir.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using namespace calvane::test;

// A constant whose units are "°F", in the given encoding of "°" (UTF-8 C2 B0 or Latin B0).
std::string degreesDocument(const std::string& degree) {
    // The constant sits at 0x3000; through the header's base offset of 0x2000 it lands at image
    // offset 1000, which every encoding case then checks.
    return xdfDocument(
        constant({.title = "ECT Limit", .address = "0x3000", .units = degree + "F"}));
}

// All ten cases carry the same single constant, so any difference in the result comes from how the
// bytes were decoded.
TEST(XdfFile, EveryEncodingRealFilesUseGivesTheSameWindows1252Cells) {
    // The degree sign as the single byte B0, reused as the source text for the Windows-1252,
    // ISO-8859-1 and UTF-16 cases.
    const std::string latin = degreesDocument("\xB0");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"UTF-8 without declaration", bytesOf(degreesDocument("\xC2\xB0"))},
        {"UTF-8 with a mark", bytesOf("\xEF\xBB\xBF" + degreesDocument("\xC2\xB0"))},
        {"Windows-1252 without declaration", bytesOf(latin)},
        {"declared ISO-8859-1",
         bytesOf("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + latin)},
        {"declared UTF-8",
         bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + degreesDocument("\xC2\xB0"))},
        {"UTF-16LE with a mark", utf16Of(latin, true, true)},
        {"UTF-16BE with a mark", utf16Of(latin, false, true)},
        {"UTF-16LE without a mark", utf16Of(latin, true, false)},
        {"UTF-16BE without a mark", utf16Of(latin, false, false)},
        {"UTF-16LE declared",
         utf16Of("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + latin, true, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XdfImport imported = importedText(c.bytes);
        ASSERT_EQ(imported.definition.tagCount(), 1);
        // The title "ECT Limit" becomes the name by lower-casing it and turning the space into an
        // underscore.
        EXPECT_EQ(cellOf(imported, 1, colNAME), "ect_limit");
        // The literal is split because "\xB0F" would be read as one hex escape, \xB0F, instead of
        // B0 followed by F.
        EXPECT_EQ(cellOf(imported, 1, colROW_UNITS), "\xB0"
                                                     "F");
        EXPECT_EQ(cellOf(imported, 1, colADDR), "1000");
    }
}

// Every case must fail, and its message must begin with the expected text; the rest of the message
// is left free.
TEST(XdfFile, BinaryAndDamagedFilesAreRefusedWithWhatToDo) {
    const std::string damaged = "<!-- Written 07/04/2020 20:15:28 -->\n"
                                "<XDFFORMAT version=\"1.60\">\n"
                                "  <XDFCONSTANT uniqueid=\"0x1\">\n"
                                "    <title>A</title>\n"
                                "    <units>rpm</unit>\n"
                                "  </XDFCONSTANT>\n"
                                "</XDFFORMAT>\n";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"binary form",
         {0x58, 0x44, 0x46, 0x01, 0x00, 0x02, 0x3C, 0x00, 0x10},
         "A1C.xdf is a binary XDF file; save it as XML first"},
        {"NUL inside text", bytesOf(std::string("<XDFFORMAT>\0</XDFFORMAT>", 24)),
         "A1C.xdf is a binary XDF file; save it as XML first"},
        {"UTF-16 that is not XML", utf16Of("XDF binary", true, true),
         "A1C.xdf is a binary XDF file; save it as XML first"},
        {"empty", {}, "A1C.xdf is empty"},
        {"blank", bytesOf(" \r\n\t"), "A1C.xdf is a binary XDF file"},
        {"mismatched tag", bytesOf(damaged), "A1C.xdf line 5: Opening and ending tag mismatch"},
        {"cut short", bytesOf(damaged.substr(0, damaged.find("    <title>"))), "A1C.xdf line 4: "},
        {"damaged UTF-16", utf16Of(damaged, true, true), "A1C.xdf line 5: "},
        {"not an XDF", bytesOf("<?xml version=\"1.0\"?>\n<html></html>\n"),
         "A1C.xdf is not an XDF definition (its root element is html, not XDFFORMAT)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = importXdf(c.bytes, "A1C.xdf");
        ASSERT_FALSE(result.ok());
        // rfind with position 0 can only match at the start, so comparing the result with 0 is a
        // starts-with test.
        EXPECT_EQ(result.message().rfind(c.message, 0), 0u) << result.message();
    }
}

// The DOCTYPE declares an external entity that points at a real file; the import must neither read
// it nor put its text into any cell.
TEST(XdfFile, EntitiesAreNeverExpandedNorExternalFilesRead) {
    TempDir dir;
    writeBytes(dir / "secret.txt", {'s', 'e', 'c', 'r', 'e', 't'});
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE XDFFORMAT [\n"
        "  <!ENTITY leak SYSTEM \"file://" +
        (dir / "secret.txt").string() + "\">\n]>\n" +
        xdfDocument(constant({.title = "A &leak; B", .units = "&leak;"}), xdfHeader()).substr(37);
    const XdfImport imported = importedText(bytesOf(text));
    ASSERT_EQ(imported.definition.tagCount(), 1);
    // The unexpanded entity drops out of "A &leak; B", and the spaces around it collapse into one
    // underscore.
    EXPECT_EQ(cellOf(imported, 1, colNAME), "a_b");
    // Units made only of the entity come out empty, not holding the secret file's text.
    EXPECT_EQ(cellOf(imported, 1, colROW_UNITS), "");
}

// Two constants, one function and one table linked to that function take four rows; every row must
// read back exactly as it was written.
TEST(XdfFile, ImportedRowsSavedAndLoadedBackAreTheSame) {
    const std::string text = xdfDocument(
        constant({.title = "Injector Slope",
                  .address = "0x2822",
                  .bits = 16,
                  .equation = "X/582.53333333333",
                  .units = "\xC2\xB0"
                           "F"},
                 "0x1") +
        constant({.title = "Rev Multiply", .equation = "X*1.8+32"}, "0x2") +
        function("X Normalizer", {.address = "0x3100"}, {.address = "0x3102"}, "0x460D") +
        table({.title = "Base Fuel", .xLink = "0x460D", .yLink = "0x460D"}, "0x3"));
    const XdfImport imported = importedText(bytesOf(text));
    ASSERT_EQ(imported.definition.tagCount(), 4);
    TempDir dir;
    const auto saved = SaveDefFile(imported.definition, dir / "imported");
    ASSERT_TRUE(saved.ok()) << saved.message();
    // The saved path is the given base name with ".DEF" appended.
    EXPECT_EQ(saved->filename(), "imported.DEF");
    DefFile loaded;
    const auto report = LoadDefFile(loaded, *saved);
    ASSERT_TRUE(report.ok()) << report.message();
    // The loader corrects no names, so every name the import produced is already one the DEF
    // format accepts.
    EXPECT_FALSE(report->namesCorrected);
    ASSERT_EQ(loaded.cells().rowCount(), imported.definition.cells().rowCount());
    // The loop starts at row 0, so the row before the first tag row is compared too.
    for (int r = 0; r < loaded.cells().rowCount(); ++r)
        EXPECT_EQ(loaded.cells().row(r), imported.definition.cells().row(r)) << "row " << r;
}

// The same text written to disk must import exactly as it does from memory; only the file name is
// used in messages.
TEST(XdfFile, AFileIsReadByPathAndNamedInMessages) {
    TempDir dir;
    const std::string text = degreesDocument("\xB0");
    writeBytes(dir / "A1C.xdf", {text.begin(), text.end()});
    const auto imported = importXdfFile(dir / "A1C.xdf");
    ASSERT_TRUE(imported.ok()) << imported.message();
    EXPECT_EQ(imported->definition.tagCount(), 1);
    writeBytes(dir / "BIN.xdf", {0x01, 0x02, 0x03});
    // The full message names BIN.xdf without its directory and tells the user how to save an XML
    // copy.
    EXPECT_EQ(importXdfFile(dir / "BIN.xdf").message(),
              "BIN.xdf is a binary XDF file; save it as XML first (in the XDF editor: save as "
              "XML), then import that file");
    // A path that does not exist yields a failed result rather than an exception.
    EXPECT_FALSE(importXdfFile(dir / "missing.xdf").ok());
}

} // namespace
} // namespace calvane
