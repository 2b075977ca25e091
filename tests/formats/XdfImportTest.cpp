/*
 * Tests how the XDF import turns each XML object into a definition row. Constants become Scalar
 * rows, functions stored as x,y pairs become Function rows, and tables become Table rows. Each
 * test writes XDF text with the XdfText helpers, imports it, then checks cells, the report's
 * counts, notes, skipped and overlap lists, and the values gridText reads from a zeroed image. The
 * cases cover equation scaling, element width and sign, layouts the definition cannot hold, axis
 * links, shared bytes, address mapping across banks, and how titles are turned into names.
 */
#include "support/Imported.h"
#include "support/XdfText.h"

#include "editor/TagTree.h"

#include <gtest/gtest.h>

#include <tuple>

namespace calvane {
namespace {

using namespace calvane::test;

// A 56 KB image; an EEC-IV XDF addresses it from CPU 0x2000 (BASEOFFSET 8192, subtract).
std::vector<std::uint8_t> blankImage() {
    // 0xE000 bytes is 57344, or 56 KB: the span from CPU 0x2000 up to 0xFFFF.
    return std::vector<std::uint8_t>(0xE000, 0);
}

bool mentions(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// bp and mult are the expected XBP and XMULT cells, and raw means the equation cannot be expressed
// as a pure scale.
struct ScalarCase {
    const char* equation;
    const char* bp;
    const char* mult;
    const char* shown; // raw 0x0100 at the constant's address
    bool raw;
};

// A linear factor is split into a power of two, which goes into XBP, and any remainder, which goes
// into XMULT. X/64 gives bp 6, so raw 256 reads 4. X/0.25 gives bp -2 and reads 1024. X*3/4 has no
// power-of-two form, so mult is 0.75 and it reads 192. An added offset leaves the row unscaled,
// with "_raw" on its name and its equation listed in the report.
TEST(XdfImport, ConstantsBecomeScalarsScaledByTheirEquation) {
    const ScalarCase cases[] = {
        {"X/64", "6", "1", "4", false},         {"0.5*X", "1", "1", "128", false},
        {"X", "0", "1", "256", false},          {"x/4", "2", "1", "64", false},
        {"X / 0.25", "-2", "1", "1024", false}, {"X*0.75", "0", "0.75", "192", false},
        {"X*1.8+32", "0", "1", "256", true},    {"(X/256) + 0.5", "0", "1", "256", true},
        {"(X / 8) * 2", "2", "1", "64", false}, {"X*0.5/4", "3", "1", "32", false},
        {"1.5*X/3", "1", "1", "128", false},    {"X*3/4", "0", "0.75", "192", false},
        {"X/256 + 0.5", "0", "1", "256", true},
    };
    std::vector<std::uint8_t> image = blankImage();
    // With the low byte stored first, these two bytes read as 0x0100, which is 256, at image
    // offset 1000 where the constant at 0x3000 lands.
    image[0x1000] = 0x00;
    image[0x1001] = 0x01;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equation);
        const XdfImport imported = importedText(bytesOf(xdfDocument(constant(
            {.title = "Idle Speed", .address = "0x3000", .bits = 16, .equation = c.equation}))));
        ASSERT_EQ(imported.definition.tagCount(), 1);
        EXPECT_EQ(cellOf(imported, 1, colTYPE), "Scalar");
        EXPECT_EQ(cellOf(imported, 1, colADDR), "1000");
        EXPECT_EQ(cellOf(imported, 1, colXBP), c.bp);
        EXPECT_EQ(cellOf(imported, 1, colXMULT), c.mult);
        // Only the unscaled rows get the suffix, so the name looked up in the grid depends on the
        // case.
        const std::string name = c.raw ? "idle_speed_raw" : "idle_speed";
        EXPECT_EQ(cellOf(imported, 1, colNAME), name);
        EXPECT_EQ(gridText(image, imported.definition, name), std::string(c.shown) + "\n");
        EXPECT_EQ(imported.report.constants, 1);
        ASSERT_EQ(imported.report.raw.size(), c.raw ? 1u : 0u);
        if (c.raw) {
            EXPECT_EQ(imported.report.raw[0].equation, c.equation);
        }
    }
}

// size and sign are the expected SIZE and XSIGN cells; shown is what FF FF reads as.
struct WidthCase {
    int bits;
    const char* flags;
    const char* size;
    const char* sign;
    const char* shown; // bytes FF FF at the address
};

// Per these cases, flag bit 0x01 makes the value signed, so FF reads as -1 at 8 bits and FF FF as
// -1 at 16. Without it, 8 bits reads 255 and 16 bits reads 65535.
TEST(XdfImport, ElementSizeAndSignComeFromTheEmbeddedDataOrTheDefaults) {
    const WidthCase cases[] =
        {
            {8, "0x02", "1", "0", "255"},    {8, "0x03", "1", "1", "-1"},
            {16, "0x02", "2", "0", "65535"}, {16, "0x03", "2", "1", "-1"},
            {16, "", "2", "0", "65535"}, // no flags: DEFAULTS signed="0" lsbfirst="1"
        };
    std::vector<std::uint8_t> image = blankImage();
    image[0x1000] = image[0x1001] = 0xFF;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, flags " + c.flags);
        std::string text = xdfDocument(
            constant({.title = "Value", .address = "0x3000", .bits = c.bits, .flags = c.flags}));
        // Deleting the 17 characters of `mmedtypeflags="" `, including the trailing space, removes
        // the attribute entirely so that the file's DEFAULTS apply.
        if (std::string(c.flags).empty())
            text.replace(text.find("mmedtypeflags=\"\" "), 17, "");
        const XdfImport imported = importedText(bytesOf(text));
        ASSERT_EQ(imported.definition.tagCount(), 1);
        EXPECT_EQ(cellOf(imported, 1, colSIZE), c.size);
        EXPECT_EQ(cellOf(imported, 1, colXSIGN), c.sign);
        EXPECT_EQ(gridText(image, imported.definition, "value"), std::string(c.shown) + "\n");
    }
}

// Each case must give no row and exactly one skipped entry, carrying the title, the kind
// "constant" and a reason with the given words. Flags 0x00 lacks the 0x02 bit and is reported as
// high byte first; 0x10002 is reported as floating-point.
TEST(XdfImport, ValuesADefinitionCannotHoldAreSkippedWithTheirReason) {
    struct Case {
        ConstantXml xml;
        const char* reason;
    };
    const Case cases[] = {
        {{.title = "Wide", .bits = 32}, "32 bits wide"},
        {{.title = "Float", .bits = 16, .flags = "0x10002"}, "floating-point"},
        {{.title = "Motorola", .bits = 16, .flags = "0x00"}, "high byte first"},
        {{.title = "Nowhere", .address = ""}, "no address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml.title);
        const XdfImport imported = importedText(bytesOf(xdfDocument(constant(c.xml))));
        EXPECT_EQ(imported.definition.tagCount(), 0);
        ASSERT_EQ(imported.report.skipped.size(), 1u);
        EXPECT_EQ(imported.report.skipped[0].title, c.xml.title);
        EXPECT_EQ(imported.report.skipped[0].kind, "constant");
        EXPECT_TRUE(mentions(imported.report.skipped[0].reason, c.reason))
            << imported.report.skipped[0].reason;
    }
}

// The x axis is signed and divided by 64, giving XBP 6. The y equation has an offset, so the whole
// row stays raw and the report lists both axes' equations in one string.
TEST(XdfImport, AFunctionStoredAsXYPairsBecomesAFunctionRow) {
    const std::string text = xdfDocument(function(
        "FN018B - ISC Multiplier",
        {.address = "0x3000", .flags = "0x03", .count = 3, .equation = "X/64", .units = "ATMR1"},
        {.address = "0x3002",
         .flags = "0x02",
         .count = 3,
         .equation = "X*1.8+32",
         .units = "\xC2\xB0"
                  "F"}));
    const XdfImport imported = importedText(bytesOf(text));
    ASSERT_EQ(imported.definition.tagCount(), 1);
    const TextGrid::Row expected = {"fn018b_isc_multiplier_raw",
                                    "1000",
                                    "2",
                                    "1",
                                    "0",
                                    "6",
                                    "0",
                                    "3",
                                    "2",
                                    "ATMR1",
                                    "ATMR1",
                                    "",
                                    "\xB0"
                                    "F",
                                    "\xB0"
                                    "F",
                                    "",
                                    "Function",
                                    "1",
                                    "1",
                                    "1"};
    EXPECT_EQ(imported.definition.cells().row(1), expected);
    ASSERT_EQ(imported.report.raw.size(), 1u);
    EXPECT_EQ(imported.report.raw[0].equation, "x: X/64, y: X*1.8+32");
    // Pairs (x, y): (-64, 10), (128, 20), (0, 0): x signed in 1/64, y raw.
    std::vector<std::uint8_t> image = blankImage();
    const std::uint8_t pairs[] = {0xC0, 0xFF, 10, 0, 0x00, 0x20, 20, 0};
    std::copy(std::begin(pairs), std::end(pairs), image.begin() + 0x1000);
    EXPECT_EQ(gridText(image, imported.definition, "fn018b_isc_multiplier_raw"),
              "ATMR1\t\xB0"
              "F\n-1\t10\n128\t20\n0\t0\n");
}

// Only x and y words that alternate, pair after pair, fit a Function row. Values laid out axis
// after axis, a y that does not follow x directly, a negative stride, mixed widths or unequal
// counts are each skipped with a matching reason.
TEST(XdfImport, FunctionsInAnyOtherLayoutAreSkipped) {
    struct Case {
        AxisXml x;
        AxisXml y;
        const char* reason;
    };
    const Case cases[] = {
        // x values one after the other, then the y values.
        {{.address = "0x3000", .majorStride = 0},
         {.address = "0x3006", .majorStride = 0},
         "x,y pairs"},
        {{.address = "0x3000"}, {.address = "0x3004"}, "x,y pairs"},
        {{.address = "0x3000", .majorStride = -64},
         {.address = "0x3002", .majorStride = -64},
         "x,y pairs"},
        {{.address = "0x3000", .bits = 8}, {.address = "0x3001"}, "differ in size"},
        {{.address = "0x3000", .count = 4}, {.address = "0x3002", .count = 3}, "points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const XdfImport imported = importedText(bytesOf(xdfDocument(function("F", c.x, c.y))));
        EXPECT_EQ(imported.definition.tagCount(), 0);
        ASSERT_EQ(imported.report.skipped.size(), 1u);
        EXPECT_EQ(imported.report.skipped[0].kind, "function");
        EXPECT_TRUE(mentions(imported.report.skipped[0].reason, c.reason))
            << imported.report.skipped[0].reason;
    }
}

// FN007's embedded count of 3 would cover image 1000 to 100B, running into FN008 at 1008; using
// indexcount 2 ends it at 1007, so no overlap is listed.
TEST(XdfImport, AFunctionHasAsManyPointsAsItsIndexCountSays) {
    // The first function's embedded data claims 3 pairs, which would run into the second
    // function at 0x3008; its indexcount says 2.
    const std::string text =
        xdfDocument(function("FN007", {.address = "0x3000", .count = 2, .embeddedCount = 3},
                             {.address = "0x3002", .count = 2, .embeddedCount = 3}, "0x10") +
                    function("FN008", {.address = "0x3008", .count = 2},
                             {.address = "0x300A", .count = 2}, "0x11") +
                    function("No Index", {.address = "0x3100", .count = 3, .hasIndexCount = false},
                             {.address = "0x3102", .count = 3, .hasIndexCount = false}, "0x12"));
    const XdfImport imported = importedText(bytesOf(text));
    ASSERT_EQ(imported.definition.tagCount(), 3);
    EXPECT_EQ(cellOf(imported, 1, colROWS), "2");
    EXPECT_EQ(cellOf(imported, 2, colROWS), "2");
    // Without an indexcount the embedded data's count stands.
    EXPECT_EQ(cellOf(imported, 3, colROWS), "3");
    // One note per axis names both counts and the number actually used.
    const std::vector<std::string> notes = {
        "FN007: the x axis has indexcount 2 but mmedcolcount 3; 2 points imported",
        "FN007: the y axis has indexcount 2 but mmedcolcount 3; 2 points imported"};
    EXPECT_EQ(imported.report.notes, notes);
    EXPECT_TRUE(imported.report.overlaps.empty());
    std::vector<std::uint8_t> image = blankImage();
    // Three pairs are written, but only the first two appear because the row has 2 points; the
    // header line is just a tab because neither axis has units.
    const std::uint8_t pairs[] = {1, 0, 10, 0, 2, 0, 20, 0, 3, 0, 30, 0};
    std::copy(std::begin(pairs), std::end(pairs), image.begin() + 0x1000);
    EXPECT_EQ(gridText(image, imported.definition, "fn007"), "\t\n1\t10\n2\t20\n");
}

// Word covers image bytes 1000 to 1001, so High Byte shares 1001, while Next at 1002 only touches
// it and is not listed. Inside covers 2004 to 2005 and Again sits at 2000, both within Table. All
// six rows are kept.
TEST(XdfImport, RowsTheXdfPlacesOnTheSameBytesAreKeptAndListed) {
    const std::string text =
        xdfDocument(constant({.title = "Word", .address = "0x3000", .bits = 16}, "0x1") +
                    constant({.title = "High Byte", .address = "0x3001"}, "0x2") +
                    constant({.title = "Next", .address = "0x3002"}, "0x3") +
                    table({.title = "Table", .address = "0x4000", .rows = 2, .cols = 3}, "0x4") +
                    constant({.title = "Inside", .address = "0x4004", .bits = 16}, "0x5") +
                    constant({.title = "Again", .address = "0x4000"}, "0x6"));
    const XdfImport imported = importedText(bytesOf(text));
    ASSERT_EQ(imported.definition.tagCount(), 6);
    // The pairs are ordered by their first shared byte: Again, at 2000, comes before Inside, at
    // 2004, even though Inside comes first in the document.
    const std::vector<std::tuple<std::string, std::string, std::uint32_t, std::uint32_t>> expected =
        {{"word", "high_byte", 0x1001, 0x1001},
         {"table", "again", 0x2000, 0x2000},
         {"table", "inside", 0x2004, 0x2005}};
    std::vector<std::tuple<std::string, std::string, std::uint32_t, std::uint32_t>> found;
    for (const XdfOverlap& o : imported.report.overlaps)
        found.emplace_back(o.first, o.second, o.from, o.to);
    EXPECT_EQ(found, expected);
    const std::string summary = summaryText(imported.report);
    // A single shared byte is written as "byte 1001" and a run as "bytes 2004-2005".
    EXPECT_TRUE(mentions(summary, "\noverlap: word and high_byte share image byte 1001, as the XDF "
                                  "places them\n"))
        << summary;
    EXPECT_TRUE(mentions(summary, "\noverlap: table and inside share image bytes 2004-2005, as "
                                  "the XDF places them\n"))
        << summary;
}

// Rows are numbered in document order: Rev Limit 1, RPM Normalizer 2, Other 3, Spark 4, Fuel 5.
// The x link fills ROW_LABEL and the y link fills COL_LABEL with the function's image address,
// 1100. Links to a constant, a table or the table itself leave the label empty and add a note, in
// x-then-y document order.
TEST(XdfImport, AnAxisLinkedToAnythingButAFunctionHasNoLabelAndANote) {
    const std::string text = xdfDocument(
        constant({.title = "Rev Limit", .address = "0x3000"}, "0x1") +
        function("RPM Normalizer", {.address = "0x3100"}, {.address = "0x3102"}, "0x2") +
        table({.title = "Other", .address = "0x4100", .xLink = "0x2", .yLink = "0x2"}, "0x5") +
        table({.title = "Spark", .address = "0x4200", .xLink = "0x1", .yLink = "0x3"}, "0x3") +
        table({.title = "Fuel", .address = "0x4300", .xLink = "0x5", .yLink = "0x2"}, "0x4"));
    const XdfImport imported = importedText(bytesOf(text));
    ASSERT_EQ(imported.definition.tagCount(), 5);
    // The function still labels the tables that link to it.
    EXPECT_EQ(cellOf(imported, 3, colROW_LABEL), "1100");
    EXPECT_EQ(cellOf(imported, 3, colCOL_LABEL), "1100");
    EXPECT_EQ(cellOf(imported, 4, colROW_LABEL), "");
    EXPECT_EQ(cellOf(imported, 4, colCOL_LABEL), "");
    EXPECT_EQ(cellOf(imported, 5, colROW_LABEL), "");
    EXPECT_EQ(cellOf(imported, 5, colCOL_LABEL), "1100");
    const std::vector<std::string> notes = {
        "Spark: the x axis links to constant \"Rev Limit\", not a function; no label",
        "Spark: the y axis links to the table itself, not a function; no label",
        "Fuel: the x axis links to table \"Other\", not a function; no label"};
    EXPECT_EQ(imported.report.notes, notes);
    EXPECT_TRUE(mentions(reportText(imported.report),
                         "\nnote: Spark: the y axis links to the table itself, not a function; no "
                         "label\n"));
}

// The values' column count of 3 wins over the axis's indexcount of 4. Only the first note is
// checked, because the links to the absent object 0x9 may add more.
TEST(XdfImport, ATableAxisCountThatDisagreesWithTheValuesIsNoted) {
    const XdfImport imported = importedText(bytesOf(xdfDocument(table(
        {.title = "T", .rows = 2, .cols = 3, .xIndexCount = 4, .xLink = "0x9", .yLink = "0x9"}))));
    ASSERT_EQ(imported.definition.tagCount(), 1);
    EXPECT_EQ(cellOf(imported, 1, colCOLS), "3");
    ASSERT_FALSE(imported.report.notes.empty());
    EXPECT_EQ(imported.report.notes[0],
              "T: the x axis has indexcount 4 but the values mmedcolcount 3; 3 imported");
}

// The two functions take rows 1 and 2, so the table is row 3. Its label cells hold the functions'
// image addresses, 1100 and 1200, and the tag also records their names. With both links resolved,
// no note is added.
TEST(XdfImport, LinkedTableAxesPointAtTheirFunctionRows) {
    const std::string text =
        xdfDocument(function("RPM Normalizer", {.address = "0x3100", .count = 3},
                             {.address = "0x3102", .count = 3}, "0x460D") +
                    function("Load Normalizer", {.address = "0x3200", .count = 2},
                             {.address = "0x3202", .count = 2}, "0x52F8") +
                    table({.title = "Spark Table",
                           .address = "0x4000",
                           .flags = "0x03",
                           .equation = "X/4",
                           .xLink = "0x460D",
                           .yLink = "0x52F8"}));
    const XdfImport imported = importedText(bytesOf(text));
    ASSERT_EQ(imported.definition.tagCount(), 3);
    const TextGrid::Row expected = {"spark_table", "2000",  "1",    "1",   "0",    "2",   "0",
                                    "2",           "3",     "LOAD", "deg", "1100", "RPM", "",
                                    "1200",        "Table", "1",    "1",   "1"};
    EXPECT_EQ(imported.definition.cells().row(3), expected);
    EXPECT_EQ(imported.definition.readTag(3).rowLabelName, "rpm_normalizer");
    EXPECT_EQ(imported.definition.readTag(3).colLabelName, "load_normalizer");
    EXPECT_EQ(imported.report.functions, 2);
    EXPECT_EQ(imported.report.tables, 1);
    EXPECT_TRUE(imported.report.notes.empty());
}

TEST(XdfImport, FixedLabelsAndLinksToNothingAreNotedAndLeaveTheLabelEmpty) {
    // Fixed label values cannot become a label row, and link 0x99 matches no object, so both label
    // cells stay empty and each axis gets one note.
    const XdfImport imported = importedText(bytesOf(xdfDocument(table(
        {.title = "Fixed", .xLink = "", .yLink = "0x99", .xLabels = {"500", "1000", "1500"}}))));
    ASSERT_EQ(imported.definition.tagCount(), 1);
    EXPECT_EQ(cellOf(imported, 1, colROW_LABEL), "");
    EXPECT_EQ(cellOf(imported, 1, colCOL_LABEL), "");
    ASSERT_EQ(imported.report.notes.size(), 2u);
    EXPECT_TRUE(mentions(imported.report.notes[0], "Fixed: the x axis labels (3 fixed)"))
        << imported.report.notes[0];
    EXPECT_TRUE(mentions(imported.report.notes[1], "links to object 0x99, which was not imported"))
        << imported.report.notes[1];
}

// A stride of 0 and the 24/8 pair, in either sign, count as values packed row by row. Gapped
// strides such as 32/0 or 0/16, and flags 0x06 even with packed strides, are skipped with one
// entry.
TEST(XdfImport, TableStridesThatPackTheValuesRowByRowAreAccepted) {
    struct Case {
        int major;
        int minor;
        const char* flags;
        bool imported;
    };
    const Case cases[] = {
        {0, 0, "0x02", true},   {24, 8, "0x02", true},  {-24, -8, "0x02", true},
        {32, 0, "0x02", false}, {0, 16, "0x02", false}, {0, 0, "0x06", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "/" + std::to_string(c.minor) + " " + c.flags);
        const XdfImport imported = importedText(bytesOf(xdfDocument(table(
            {.title = "T", .flags = c.flags, .majorStride = c.major, .minorStride = c.minor}))));
        EXPECT_EQ(imported.definition.tagCount(), c.imported ? 1 : 0);
        EXPECT_EQ(imported.report.skipped.size(), c.imported ? 0u : 1u);
    }
}

// An empty addr means the constant must be skipped with an address reason.
struct AddressCase {
    int baseOffset;
    int subtract;
    const char* region;
    const char* address;
    const char* addr; // empty: skipped
};

// With subtract set, the base is taken off: 0x3000 - 0x2000 gives 1000. Without it, the base is
// added. With a 0x40000 region, each 64 KB block maps to a bank whose CPU 0x2000 to 0xFFFF fills a
// 0xE000-byte slot. For example, 0x3FFFF is block 3, slot 3: 3 × 0xE000 + (0xFFFF - 0x2000) =
// 37FFF. Addresses below 0x2000 within a block fall outside every slot.
TEST(XdfImport, AddressesMapThroughTheBaseOffsetAndTheRegionIntoTheImage) {
    const AddressCase cases[] = {
        {0x2000, 1, "0xE000", "0x3000", "1000"}, // CPU addresses of one bank
        {0x2000, 1, "0xE000", "0x2000", "0000"},
        {0x2000, 1, "0xE000", "0xFFFF", "DFFF"},
        {0x2000, 1, "0xE000", "0x1FFF", ""},  // before the bank
        {0x2000, 1, "0xE000", "0x10000", ""}, // past it
        {0, 0, "0xE000", "0x1000", "1000"},   // file offsets
        {0x1000, 0, "0xE000", "0x0", "1000"}, // added
        {0, 0, "0x10000", "0x3000", "1000"},  // 64 KB chip file: the bank 0x2000 in
        {0, 0, "0x10000", "0x1000", ""},
        {0, 0, "0x40000", "0x2000", "1C000"},  // block 0 = bank 0, slot 2
        {0, 0, "0x40000", "0x12010", "E010"},  // block 1 = bank 1, slot 1
        {0, 0, "0x40000", "0x22010", "0010"},  // block 2 = bank 8, slot 0
        {0, 0, "0x40000", "0x3FFFF", "37FFF"}, // block 3 = bank 9, slot 3
        {0, 0, "0x40000", "0x31000", ""},      // the 8 KB before bank 9
        {0, 0, "0x40000", "0x40000", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.region) + " " + c.address);
        const XdfImport imported =
            importedText(bytesOf(xdfDocument(constant({.title = "C", .address = c.address}),
                                             xdfHeader(c.baseOffset, c.subtract, c.region))));
        if (std::string(c.addr).empty()) {
            EXPECT_EQ(imported.definition.tagCount(), 0);
            ASSERT_EQ(imported.report.skipped.size(), 1u);
            EXPECT_TRUE(mentions(imported.report.skipped[0].reason, "address "));
        } else {
            ASSERT_EQ(imported.definition.tagCount(), 1);
            EXPECT_EQ(cellOf(imported, 1, colADDR), c.addr);
        }
    }
}

// 0x1FFFF is the last byte of block 1, so a 16-bit word there would need its second byte from the
// next block.
TEST(XdfImport, AFourBankWordThatWouldRunIntoTheNextBlockIsSkipped) {
    const XdfImport imported = importedText(bytesOf(xdfDocument(
        constant({.title = "C", .address = "0x1FFFF", .bits = 16}), xdfHeader(0, 0, "0x40000"))));
    ASSERT_EQ(imported.report.skipped.size(), 1u);
    EXPECT_TRUE(mentions(imported.report.skipped[0].reason, "runs past the end of bank 1"));
}

TEST(XdfImport, TitlesBecomeUniqueLowerCaseNamesWithACategoryPrefix) {
    const std::string categories = "    <CATEGORY index=\"0x0\" name=\"Fuel Injector\" />\n"
                                   "    <CATEGORY index=\"0x1\" name=\"Ignition\" />\n"
                                   "    <CATEGORY index=\"0x2\" name=\"Limiters\" />\n";
    // A member's category number is one above the CATEGORY index: member(3) means Limiters and
    // member(1) means Fuel Injector.
    auto member = [](int category) {
        return "    <CATEGORYMEM index=\"0\" category=\"" + std::to_string(category) + "\" />\n";
    };
    // Two identical titles test the "_2" suffix, the padded and punctuated title tests collapsing
    // into single underscores, and "&&&", having no letters, tests the fallback name "constant".
    const std::string objects =
        constant({.title = "NLMT - Rev Limiter", .extra = member(3)}, "0x1") +
        constant({.title = "NLMT - Rev Limiter", .extra = member(3)}, "0x2") +
        constant({.title = "  AHISL -- (High) Slope!! ",
                  .extra = member(1) + "    <description>lb/hr per ms</description>\n"},
                 "0x3") +
        constant({.title = "Spark Multiply", .extra = member(2)}, "0x4") +
        constant({.title = "Fuel Adder", .extra = member(1)}, "0x5") +
        constant({.title = "&amp;&amp;&amp;"}, "0x6");
    const XdfImport imported =
        importedText(bytesOf(xdfDocument(objects, xdfHeader(0x2000, 1, "0xE000", categories))));
    ASSERT_EQ(imported.definition.tagCount(), 6);
    const char* names[] = {"limiters_nlmt_rev_limiter",
                           "limiters_nlmt_rev_limiter_2",
                           "fuel_ahisl_high_slope",
                           "spark_multiplier",
                           "fuel_adder",
                           "constant"};
    const char* roots[] = {"Miscellaneous", "Miscellaneous", "Fuel",
                           "Spark",         "Fuel",          "Miscellaneous"};
    // Rows start at 1, so name i belongs to row i + 1, and each name must fall under its expected
    // tree root.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cellOf(imported, i + 1, colNAME), names[i]);
        EXPECT_EQ(treeRootOf(names[i]), roots[i]) << names[i];
    }
    // The third row's report entry keeps the category's full name and the description, which the
    // report text prints under the row's name.
    EXPECT_EQ(imported.report.rows[2].category, "Fuel Injector");
    EXPECT_EQ(imported.report.rows[2].description, "lb/hr per ms");
    EXPECT_TRUE(mentions(reportText(imported.report),
                         "fuel_ahisl_high_slope\n  category: Fuel Injector\n  lb/hr per ms\n"));
}

} // namespace
} // namespace calvane
