// What the explorer writes: the DUMP2TXT text, the rows of both ADD TO DEF buttons and
// UPDATE_DEF, checked in the definition files they produce.

#include "explorer/ExplorerDefRows.h"
#include "EditFixture.h"
#include "support/SyntheticBin.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvane::test {
namespace {

using explorer::ExplorerFields;

// Fields of a 30-row word function at 6de2 with points 12 and 4, an unsigned first column and a
// signed second one; each test takes a fresh copy and changes only what its case is about.
ExplorerFields mafFields() {
    ExplorerFields fields;
    fields.address = "6de2";
    fields.rows = "30";
    fields.cols = "2";
    fields.data_type = "2 Unsigned Bytes";
    fields.data_type2 = "Signed";
    fields.xbp = "12";
    fields.ybp = "4";
    return fields;
}

// A definition with A9L-like rows on disk.
std::filesystem::path writeDefinition(const TempDir& dir) {
    // Two tags that become rows 1 and 2: mafxfr carries a row name, a type and its own multipliers
    // so the update test can show they survive, and accel_enrich sits at 7160.
    const DefFile def = makeDef({
        {.name = "mafxfr",
         .addr = "6DE2",
         .size = 2,
         .ysign = 1,
         .xbp = 12,
         .rows = 30,
         .cols = 2,
         .rowName = "volts",
         .type = "Function",
         .xmult = "1",
         .ymult = "0.5"},
        {.name = "accel_enrich", .addr = "7160", .rows = 7, .cols = 2, .type = "Function"},
    });
    const auto saved = SaveDefFile(def, dir / "a9l.def");
    EXPECT_TRUE(saved) << saved.message();
    return *saved;
}

// On a failed read the expectation records the message and an empty definition is returned, so the
// caller's assertions fail rather than reading from an empty result.
DefFile readBack(const std::filesystem::path& file) {
    auto def = readDefinitionFile(file);
    EXPECT_TRUE(def) << def.message();
    return def ? std::move(*def) : DefFile();
}

// Rows 2, with columns and address at their defaults, give two word pairs from 7160, each row 4
// bytes on: 0x0064 = 100 and 0x0FA0 = 4000 times 0.01 show as 1 and 40, the next pair 200 and 8000
// as 2 and 80.
TEST(ExplorerDump, TheTableTextHasTheFieldsLineAndEveryRowWithItsAddress) {
    Bytes image(0x8000, 0x00);
    putWord(image, 0x7160, 0x0064);
    putWord(image, 0x7162, 0x0FA0);
    putWord(image, 0x7164, 0x00C8);
    putWord(image, 0x7166, 0x1F40);
    ExplorerFields fields;
    fields.rows = "2";
    fields.data_type = "2 Unsigned Bytes";
    fields.multiplier = "0.01";
    const auto view = explorer::loadView(image, fields);
    // The text opens with a dashed line and the fields line with rows x columns, then a header of
    // byte offsets within a row, then one line per row led by its hexadecimal address; each line
    // after the fields line begins with its newline.
    EXPECT_EQ(explorer::dumpText(fields, view.grid),
              "-------------------------------------------------------------------\n"
              "addr: 7160 size: 2x2 type: 2 Unsigned Bytes\n\n"
              "\n    0  2"
              "\n  7160  1  40"
              "\n  7164  2  80"
              "\n\n");
}

// Two appends to a file that did not exist must leave both texts in order, so the first call
// creates the file and the second adds to it.
TEST(ExplorerDump, AppendingKeepsWhatTheFileHeld) {
    TempDir dir;
    const auto file = dir / explorer::kTableFileName;
    ASSERT_TRUE(explorer::appendToFile(file, "first\n"));
    ASSERT_TRUE(explorer::appendToFile(file, "second\n"));
    const Bytes bytes = readBytes(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first\nsecond\n");
    EXPECT_FALSE(explorer::appendToFile(dir.path(), "x")); // a folder is no text file
}

// The type and column count typed for one case, with the 19-cell row the first button is expected
// to build from them.
struct UnknownRowCase {
    const char* type;
    const char* cols;
    TextGrid::Row row;
};

// In both cases the name keeps the typed lower case address while the address cell is upper case,
// and both sign cells follow data_type alone, so the signed second column of mafFields does not
// show; two columns give Function, 16 give Unknown.
TEST(ExplorerAddToDef, TheFirstButtonsRowIsNamedAfterTheAddressAndTypedAfterTheFields) {
    const std::vector<UnknownRowCase> cases = {
        {"2 Unsigned Bytes",
         "2",
         {"UNKNOWN@6de2", "6DE2", "2", "0", "0", "12", "4", "30", "2", "", "", "", "", "", "",
          "Function", "1", "1", "1"}},
        {"1 Signed Byte",
         "16",
         {"UNKNOWN@6de2", "6DE2", "1", "1", "1", "12", "4", "30", "16", "", "", "", "", "", "",
          "Unknown", "1", "1", "1"}},
    };
    for (const UnknownRowCase& c : cases) {
        ExplorerFields fields = mafFields();
        fields.data_type = c.type;
        fields.cols = c.cols;
        EXPECT_EQ(explorer::unknownTagRow(fields), c.row) << c.type;
    }
}

// The opened definition is the file's two tags plus the new row, held in memory only: the file's
// bytes afterwards equal those before.
TEST(ExplorerAddToDef, TheFirstButtonOpensTheChosenDefinitionWithTheRowAndSavesNothing) {
    TempDir dir;
    const auto file = writeDefinition(dir);
    const Bytes before = readBytes(file);
    const auto opened = explorer::definitionWithUnknownTag(file, mafFields());
    ASSERT_TRUE(opened) << opened.message();
    const TextGrid& cells = opened->def.cells();
    // Rows 1 to 3 are tags, the new one appended last at 3.
    ASSERT_EQ(cells.rowCount(), 4);
    EXPECT_EQ(cells.row(3), explorer::unknownTagRow(mafFields()));
    EXPECT_EQ(opened->topRow, 1); // "6de2" is mafxfr's "6DE2" ignoring case
    EXPECT_EQ(readBytes(file), before);

    ExplorerFields elsewhere = mafFields();
    elsewhere.address = "7A7E";
    // No saved tag lies at 7A7E, so the row chosen is the added one itself.
    EXPECT_EQ(explorer::definitionWithUnknownTag(file, elsewhere)->topRow, 3);
    // A definition that cannot be read gives a failed result instead of a definition.
    EXPECT_FALSE(explorer::definitionWithUnknownTag(dir / "missing.def", elsewhere));
}

// The scaling checkboxes and column count for one case, with the name and type the added row
// should get.
struct NamingCase {
    bool xscaling;
    bool yscaling;
    const char* cols;
    const char* name;
    const char* type;
};

// Neither scaling gives _new_item_3, x scaling x_00_3, y scaling y_00_3, and both together also
// y_00_3; the type follows the columns: 2 Function, 1 Scalar, 12 Table, 0 an empty cell.
TEST(ExplorerAddToDef, TheSecondButtonWritesANamedRowIntoTheLinkedDefinitionSorted) {
    const std::vector<NamingCase> cases = {
        {false, false, "2", "_new_item_3", "Function"},
        {true, false, "1", "x_00_3", "Scalar"},
        {false, true, "12", "y_00_3", "Table"},
        {true, true, "0", "y_00_3", ""},
    };
    // Each case starts from a freshly written two-tag file, so the count is 3 after one add.
    for (const NamingCase& c : cases) {
        TempDir dir;
        const auto file = writeDefinition(dir);
        ExplorerFields fields = mafFields();
        fields.xscaling = c.xscaling;
        fields.yscaling = c.yscaling;
        fields.cols = c.cols;
        ASSERT_TRUE(explorer::addRowToLinkedDefinition(file, fields)) << c.name;
        const DefFile def = readBack(file);
        ASSERT_EQ(def.tagCount(), 3) << c.name;
        // FindTagByName returning 0 means no tag of that name was found.
        const int row = def.FindTagByName(c.name);
        ASSERT_NE(row, 0) << c.name;
        // Unlike the first button's row, the second sign cell here follows data_type2, where
        // "Signed" gives 1, and the last cell is 5 rather than 1.
        EXPECT_EQ(def.cells().row(row),
                  (TextGrid::Row{c.name, "6DE2", "2", "0", "1", "12", "4", "30", c.cols, "", "", "",
                                 "", "", "", c.type, "1", "1", "5"}))
            << c.name;
        // Sorted by name byte by byte: "_" and lower case letters after upper case.
        for (int r = 2; r <= def.tagCount(); ++r)
            EXPECT_LE(def.cell(r - 1, colNAME), def.cell(r, colNAME)) << c.name;
    }
    // An empty path and a file that does not exist both fail, and the attempt does not create the
    // missing file.
    EXPECT_FALSE(explorer::addRowToLinkedDefinition({}, mafFields()));
    TempDir empty;
    EXPECT_FALSE(explorer::addRowToLinkedDefinition(empty / "gone.def", mafFields()));
    EXPECT_FALSE(fileExists(empty / "gone.def"));
}

// The fields move mafxfr four bytes on, shorten it by a row, flip both signs and lower the x point
// by one.
TEST(ExplorerUpdateDef, TheTagsRowTakesTheFieldsAndKeepsItsNamesAndScaling) {
    TempDir dir;
    const auto file = writeDefinition(dir);
    ExplorerFields fields = mafFields();
    fields.address = "6de6"; // the table one pair further on, as typed
    fields.rows = "29";
    fields.data_type = "2 Signed Bytes";
    fields.data_type2 = "Unsigned";
    fields.xbp = "11";
    // The tag is looked up as "MAFXFR" although saved as "mafxfr", so the name match ignores case.
    const auto updated = explorer::updateDefinitionRow(file, "MAFXFR", fields);
    ASSERT_TRUE(updated) << updated.message();
    // The call must succeed and its value must be true, telling that a matching tag was updated.
    EXPECT_TRUE(*updated);
    const DefFile def = readBack(file);
    ASSERT_EQ(def.tagCount(), 2);
    // The address is stored exactly as typed, lower case included, while the name, row name, type
    // and both multipliers are kept from the saved row; signs 1 and 0 come from "2 Signed Bytes"
    // and "Unsigned".
    EXPECT_EQ(def.cells().row(def.FindTagByName("mafxfr")),
              (TextGrid::Row{"mafxfr", "6de6", "2", "1", "0", "11", "4", "29", "2", "volts", "", "",
                             "", "", "", "Function", "1", "0.5", "1"}));

    // A name that matches no tag is a successful call whose value is false, and the file stays
    // byte for byte the same.
    const Bytes before = readBytes(file);
    const auto missing = explorer::updateDefinitionRow(file, "no_such_tag", fields);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    EXPECT_EQ(readBytes(file), before);
}

} // namespace
} // namespace calvane::test
