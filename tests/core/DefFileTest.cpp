/*
 * Checks the .def definition file from bytes up to tags: the plain container that stores a
 * TextGrid column by column, the scrambled layout wrapped around it, loading and saving with their
 * checks and rewrites on disk, tag name corrections, the name and address indexes, typed tag
 * reading with saturating numbers and capped extents, and sorting. Tests build definitions with
 * makeDef, which fills the named columns and rebuilds the indexes that lookups rely on, and they
 * write their files into a temporary folder.
 */
#include "defs/DefFile.h"
#include "defs/PlainContainer.h"
#include "defs/Scramble.h"
#include "editor/EditResult.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calvane {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// A definition with the given tag rows (NAME, ADDR, TYPE, ROW_LABEL, COL_LABEL).
struct Row {
    std::string name, addr, type, rowLabel, colLabel;
};

// Row 0 stays the header and tag r sits on row r. The indexes are rebuilt because lookups do not
// see edits until then.
DefFile makeDef(const std::vector<Row>& rows) {
    DefFile def;
    def.cells().resize(static_cast<int>(rows.size()) + 1, kDefColumnCount);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        def.cells().setCell(r, colNAME, rows[i].name);
        def.cells().setCell(r, colADDR, rows[i].addr);
        def.cells().setCell(r, colTYPE, rows[i].type);
        def.cells().setCell(r, colROW_LABEL, rows[i].rowLabel);
        def.cells().setCell(r, colCOL_LABEL, rows[i].colLabel);
    }
    def.rebuildIndexes();
    return def;
}

// A plain container with an arbitrary column count, as a damaged or foreign file might hold.
Bytes containerWithColumns(int rows, int cols) {
    // Header cells C0, C1 and so on are enough for a valid container; only the column count
    // differs from a real definition.
    TextGrid grid(rows, cols);
    for (int c = 0; c < cols; ++c)
        grid.setCell(0, c, "C" + std::to_string(c));
    return encodeContainer(grid);
}

TEST(DefContainer, SizesOfHeaderOnlyAndFreshDefinitions) {
    DefFile fresh;
    // The scrambled size is 8208 + 2n for n plain bytes: 8208 + 534 = 8742 and 8208 + 382 = 8590.
    // The fresh definition's extra blank row costs 76 bytes, 19 empty cells of a 4-byte length
    // each.
    EXPECT_EQ(fresh.plainContainer().size(), 267u);
    EXPECT_EQ(scrambleBytes(fresh.plainContainer()).size(), 8742u);

    DefFile headerOnly;
    headerOnly.cells().resize(1, kDefColumnCount);
    EXPECT_EQ(headerOnly.plainContainer().size(), 191u);
    EXPECT_EQ(scrambleBytes(headerOnly.plainContainer()).size(), 8590u);
}

TEST(DefContainer, EncodesColumnByColumnWithLittleEndianLengths) {
    TextGrid grid(2, 2);
    grid.setCell(0, 0, "a");
    grid.setCell(1, 0, "");
    grid.setCell(0, 1, "bc");
    grid.setCell(1, 1, "d");
    // The counts and each cell length are 32-bit little-endian. A cell is its length followed by
    // its bytes with no terminator, so an empty cell is four zero bytes.
    const Bytes expected = {2, 0, 0, 0, 2,   0,   0, 0,             // rows, columns
                            1, 0, 0, 0, 'a', 0,   0, 0, 0,          // column 0: "a", ""
                            2, 0, 0, 0, 'b', 'c', 1, 0, 0, 0, 'd'}; // column 1: "bc", "d"
    EXPECT_EQ(encodeContainer(grid), expected);
    auto back = decodeContainer(expected, "t");
    ASSERT_TRUE(back.ok()) << back.message();
    EXPECT_EQ(back->cell(0, 1), "bc");
    EXPECT_EQ(back->cell(1, 0), "");
}

TEST(DefContainer, RefusesDamagedDataWithoutHugeAllocations) {
    const Bytes good = containerWithColumns(3, 19);
    struct Case {
        const char* what;
        Bytes data;
    };
    // Each case claims more data than it holds, or a negative count or length. Every refusal must
    // name the file.
    std::vector<Case> cases = {
        {"empty", {}},
        {"counts cut short", {1, 0, 0}},
        {"huge row count", {0xFF, 0xFF, 0xFF, 0x7F, 19, 0, 0, 0}},
        {"negative column count", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"cell cut short", Bytes(good.begin(), good.end() - 1)},
        {"cell length past the end", {1, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x00, 0x00, 0x40, 'x'}},
        {"negative cell length", {1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        auto result = decodeContainer(c.data, "damaged.def");
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_NE(result.message().find("damaged.def"), std::string::npos) << c.what;
    }
}

TEST(DefScramble, LayoutRoundTripsAndKeepsTheLastPlainByte) {
    const Bytes plain = DefFile().plainContainer();
    const Bytes scrambled = scrambleBytes(plain);
    const std::size_t n = plain.size();
    ASSERT_EQ(scrambled.size(), 8208 + 2 * n);
    EXPECT_EQ(std::string(scrambled.begin(), scrambled.begin() + 7), "CALVANE");
    EXPECT_EQ(std::string(scrambled.end() - 5, scrambled.end()), "VER22");
    // Offset 4106 holds the last plain byte unmasked. From 4108 on, the even offsets hold masked
    // plain bytes, starting with the last byte and ending at 4106 + 2n with the first.
    EXPECT_EQ(scrambled[4106], plain.back());
    EXPECT_EQ(scrambled[4108], plain.back() ^ kScrambleMask);
    EXPECT_EQ(scrambled[4106 + 2 * n], plain.front() ^ kScrambleMask);
    // Filler never holds 0xFF: the first filler block and the interleaved filler bytes.
    for (std::size_t i = 7; i < 7 + 4095; ++i)
        ASSERT_NE(scrambled[i], 0xFF) << i;
    // The odd offsets between them, 4109 to 4107 + 2n, are filler.
    for (std::size_t k = 1; k <= n; ++k)
        ASSERT_NE(scrambled[4107 + 2 * k], 0xFF) << k;

    auto back = unscrambleBytes(scrambled, "x.def");
    ASSERT_TRUE(back.ok()) << back.message();
    EXPECT_EQ(*back, plain);
}

TEST(DefScramble, RefusesDataThatIsNotScrambled) {
    const Bytes plain = DefFile().plainContainer();
    auto notMarked = unscrambleBytes(plain, "p.def");
    ASSERT_FALSE(notMarked.ok());
    EXPECT_NE(notMarked.message().find("This file is already UNENCRYPTED!"), std::string::npos);

    Bytes cut = scrambleBytes(plain);
    // A scrambled file one byte short, or three bytes that only begin like the marker, are refused
    // as well.
    cut.pop_back();
    EXPECT_FALSE(unscrambleBytes(cut, "cut.def").ok());
    EXPECT_FALSE(unscrambleBytes(Bytes{'C', 'A', 'L'}, "short.def").ok());
}

TEST(DefScramble, ScramblingTwiceIsRefusedAndLeavesTheFileAlone) {
    TempDir dir;
    const auto path = dir / "a.def";
    writeBytes(path, DefFile().plainContainer());
    ASSERT_TRUE(ScrambleDefFile(path).ok());
    const auto once = readBytes(path);
    EXPECT_TRUE(IsScrambledDef(path));
    // A second scramble fails and leaves the bytes exactly as they were after the first.
    EXPECT_FALSE(ScrambleDefFile(path).ok());
    EXPECT_EQ(readBytes(path), once);
}

TEST(DefScramble, NeverTouchesAUsersTempDef) {
    TempDir dir;
    const std::vector<unsigned char> mine = {'m', 'i', 'n', 'e'};
    // A file already named temp.def in the folder must come through the scramble unchanged, and no
    // other file may be left behind.
    writeBytes(dir / "temp.def", mine);
    writeBytes(dir / "a.def", DefFile().plainContainer());
    ASSERT_TRUE(ScrambleDefFile(dir / "a.def").ok());
    EXPECT_EQ(readBytes(dir / "temp.def"), mine);
    // Nothing but the two files is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(DefLoad, RefusesColumnCountsOtherThan19AndKeepsTheTable) {
    TempDir dir;
    // 18 and 20 lie on either side of kDefColumnCount. Each refusal names the path and leaves the
    // table that was loaded before it.
    for (int cols : {18, 20, 2}) {
        const auto path = dir / ("c" + std::to_string(cols) + ".def");
        writeBytes(path, scrambleBytes(containerWithColumns(2, cols)));
        DefFile def = makeDef({{"kept", "1234", "Scalar", "", ""}});
        auto result = LoadDefFile(def, path);
        EXPECT_FALSE(result.ok()) << cols;
        EXPECT_NE(result.message().find(path.string()), std::string::npos);
        EXPECT_EQ(def.cell(1, colNAME), "kept") << cols;
    }
}

TEST(DefLoad, AcceptsAnyRowCountWith19Columns) {
    TempDir dir;
    for (int rows : {1, 2, 50}) {
        const auto path = dir / ("r" + std::to_string(rows) + ".def");
        writeBytes(path, scrambleBytes(containerWithColumns(rows, kDefColumnCount)));
        DefFile def;
        auto result = LoadDefFile(def, path);
        ASSERT_TRUE(result.ok()) << result.message();
        EXPECT_EQ(def.cells().rowCount(), rows);
        // The counter leaves out the header row, so a single row gives "Tags[0]".
        EXPECT_EQ(def.counterText(), "Tags[" + std::to_string(rows - 1) + "]");
        EXPECT_EQ(def.path(), path);
    }
}

TEST(DefLoad, PlainFileIsLeftScrambledOnDisk) {
    TempDir dir;
    const auto path = dir / "plain.def";
    DefFile source = makeDef({{"spark_table", "1A00", "Table", "", ""}});
    const Bytes plain = source.plainContainer();
    // The container is written unscrambled. Loading accepts it, reports convertedToScrambled and
    // rewrites the file scrambled, 8208 + 2n bytes long.
    writeBytes(path, plain);

    DefFile def;
    auto result = LoadDefFile(def, path);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_TRUE(result->convertedToScrambled);
    EXPECT_EQ(def.cell(1, colNAME), "spark_table");
    const auto onDisk = readBytes(path);
    EXPECT_EQ(onDisk.size(), 8208 + 2 * plain.size());
    EXPECT_TRUE(IsScrambledDef(path));
}

TEST(DefLoad, MissingFileGivesTheHeaderAndSaysSo) {
    TempDir dir;
    DefFile def;
    // A missing file is not an error: the definition gets the header row and no file is created.
    auto result = LoadDefFile(def, dir / "none.def");
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->fileMissing);
    EXPECT_EQ(def.cell(0, colNAME), "NAME");
    EXPECT_EQ(def.cell(0, colLEVEL), "LEVEL");
    EXPECT_FALSE(std::filesystem::exists(dir / "none.def"));
}

TEST(DefNames, CorrectionRules) {
    struct Case {
        const char* in;
        const char* out;
        bool changed;
    };
    // The "ratio_factor" case shows a rule fires inside a name, not only at its end. Each rule
    // changes only its first match, and when several rules match only the last rule's change is
    // returned.
    const Case cases[] = {
        {"fuel_multipy", "fuel_multiplier", true},
        {"fuel_multiply_2", "fuel_multiplier_2", true},
        {"gear_ratio_f", "gear_ratio_1", true},
        {"gear_ratio_i", "gear_ratio_2", true},
        {"rear_axel_ratio", "rear_axle_ratio", true},
        {"ratio_factor", "ratio_1actor", true},
        {"axel_axel", "axle_axel", true},       // only the first occurrence
        {"multipy_axel", "multipy_axle", true}, // the later rule's result is kept
        {"fuel_multiplier", "fuel_multiplier", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        const auto [out, changed] = correctTagName(c.in);
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_EQ(changed, c.changed) << c.in;
    }
}

TEST(DefNames, CorrectedNamesAreSavedAtOnceOneRuleAtATime) {
    TempDir dir;
    const auto path = dir / "names.def";
    // The saved name matches two rules. Each load applies one of them and writes the corrected
    // name back at once, so the third load finds nothing left to correct.
    auto saved = SaveDefFile(makeDef({{"multipy_axel", "2000", "Scalar", "", ""}}), path);
    ASSERT_TRUE(saved.ok()) << saved.message();

    DefFile first;
    auto r1 = LoadDefFile(first, path);
    ASSERT_TRUE(r1.ok());
    EXPECT_TRUE(r1->namesCorrected);
    EXPECT_EQ(first.cell(1, colNAME), "multipy_axle");

    DefFile second;
    auto r2 = LoadDefFile(second, path);
    ASSERT_TRUE(r2.ok());
    EXPECT_TRUE(r2->namesCorrected);
    EXPECT_EQ(second.cell(1, colNAME), "multiplier_axle");

    DefFile third;
    auto r3 = LoadDefFile(third, path);
    ASSERT_TRUE(r3.ok());
    EXPECT_FALSE(r3->namesCorrected);
}

TEST(DefSave, ForcesTheDefExtension) {
    struct Case {
        const char* in;
        const char* out;
    };
    // ".def" in any case is kept. Any other last extension, or none at all, becomes ".DEF", so
    // "a.b.cfg" keeps "a.b".
    const Case cases[] = {{"a.txt", "a.DEF"}, {"a", "a.DEF"},     {"a.def", "a.def"},
                          {"a.Def", "a.Def"}, {"a.DEF", "a.DEF"}, {"a.b.cfg", "a.b.DEF"}};
    for (const Case& c : cases)
        EXPECT_EQ(forceDefExtension(c.in).string(), c.out) << c.in;
}

TEST(DefSave, WritesScrambledAndReportsAFolderThatIsMissing) {
    TempDir dir;
    DefFile def = makeDef({{"a", "2000", "Scalar", "", ""}});
    // The returned path is the file actually written, with its extension forced.
    auto saved = SaveDefFile(def, dir / "out.txt");
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->filename(), "out.DEF");
    EXPECT_TRUE(IsScrambledDef(*saved));

    auto failed = SaveDefFile(def, dir / "missing" / "out.def");
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.message().find("out.def"), std::string::npos);
}

TEST(DefIndex, FindsByLowerCasedNameAndByAddress) {
    DefFile def = makeDef({{"Spark_Table", "1A00", "Table", "", ""},
                           {"fuel", "0200", "Table", "", ""},
                           {"zeta", "FFFF", "Scalar", "", ""}});
    // The indexes map lower-cased names and parsed hex addresses to row numbers, with 0 meaning
    // not found since row 0 is the header. "0200" parses as 0x200.
    EXPECT_EQ(def.FindTagByName("spark_table"), 1);
    EXPECT_EQ(def.FindTagByName("Spark_Table"), 0); // the key must be lower-cased by callers
    EXPECT_EQ(def.FindTagByName("fuel"), 2);
    EXPECT_EQ(def.FindTagByName("nothing"), 0);
    EXPECT_EQ(def.FindTagByAddress(0x1A00), 1);
    EXPECT_EQ(def.FindTagByAddress(0x200), 2);
    EXPECT_EQ(def.FindTagByAddress(0xFFFF), 3);
    EXPECT_EQ(def.FindTagByAddress(0x1234), 0);

    // Edits are not seen until the indexes are rebuilt.
    def.cells().setCell(2, colNAME, "petrol");
    EXPECT_EQ(def.FindTagByName("petrol"), 0);
    def.rebuildIndexes();
    EXPECT_EQ(def.FindTagByName("petrol"), 2);
}

TEST(DefTag, TypedReadingWithLabelNames) {
    DefFile def = makeDef({{"x_rpm", "1000", "Function", "", ""},
                           {"y_load", "1020", "Function", "", ""},
                           {"x_rpm_later", "1000", "Function", "", ""},
                           {"spark", "2000", "Table", "1000", "1020"},
                           {"odd", "2100", "Unknown", "1000", ""}});
    auto& cells = def.cells();
    // "8abc" reads as its leading 8, while "junk" and "V" read as 0. The long multiplier is kept
    // to float precision.
    cells.setCell(4, colSIZE, "2");
    cells.setCell(4, colXSIGN, "1");
    cells.setCell(4, colXBP, "-3");
    cells.setCell(4, colROWS, "8abc");
    cells.setCell(4, colCOLS, "junk");
    cells.setCell(4, colXMULT, "0.0048875855327468230694037145650049");
    cells.setCell(4, colYMULT, "V");
    cells.setCell(4, colLEVEL, "3");
    def.rebuildIndexes();

    const TagDef t = def.tagByName("spark");
    EXPECT_EQ(t.addr, 0x2000u);
    EXPECT_EQ(t.size, 2);
    EXPECT_EQ(t.xsign, 1);
    EXPECT_EQ(t.xbp, -3);
    EXPECT_EQ(t.rows, 8);
    EXPECT_EQ(t.cols, 0);
    EXPECT_FLOAT_EQ(t.xmult, 0.0048875855327468230694037145650049f);
    EXPECT_EQ(t.ymult, 0.0f);
    EXPECT_EQ(t.level, 3);
    EXPECT_EQ(t.rowLabelName, "x_rpm_later"); // the last row with the address wins
    EXPECT_EQ(t.colLabelName, "y_load");

    // Only Tables resolve label names; unknown names read as all zero.
    EXPECT_EQ(def.tagByName("odd").rowLabelName, "");
    const TagDef none = def.tagByName("missing");
    EXPECT_EQ(none.addr, 0u);
    EXPECT_EQ(none.name, "");
}

TEST(DefTag, DamagedNumbersSaturateInsteadOfWrapping) {
    struct Case {
        const char* text;
        int integer;       // ROWS, COLS, SIZE, XBP, LEVEL...
        std::uint32_t hex; // ADDR, ROW_LABEL, COL_LABEL
    };
    // Integer columns clamp to the int32 range and stop at the first letter, so "1FFFFFFFF" reads
    // as 1. Hexadecimal columns read the same text as hex: "2147483647" is 0x2147483647 and clamps
    // to 0xFFFFFFFF, and a leading minus gives 0.
    const std::vector<Case> cases = {
        {"4294967298", INT32_MAX, 0xFFFFFFFFu}, // 2^32 + 2 would wrap to 2
        {"2147483648", INT32_MAX, 0xFFFFFFFFu},
        {"2147483647", INT32_MAX, 0xFFFFFFFFu},
        {"-2147483649", INT32_MIN, 0u}, // hexadecimal cells carry no sign
        {"-99999999999999999999", INT32_MIN, 0u},
        {"99999999999999999999", INT32_MAX, 0xFFFFFFFFu},
        {"1FFFFFFFF", 1, 0xFFFFFFFFu},
        {"12", 12, 0x12u},
    };
    for (const Case& c : cases) {
        DefFile def = makeDef({{"t", c.text, "Table", c.text, c.text}});
        for (const DefColumn col :
             {colSIZE, colXSIGN, colYSIGN, colXBP, colYBP, colROWS, colCOLS, colLEVEL})
            def.cells().setCell(1, col, c.text);
        const TagDef tag = def.readTag(1);
        for (const int value :
             {tag.size, tag.xsign, tag.ysign, tag.xbp, tag.ybp, tag.rows, tag.cols, tag.level})
            EXPECT_EQ(value, c.integer) << c.text;
        EXPECT_EQ(tag.addr, c.hex) << c.text;
        EXPECT_EQ(tag.rowLabel, c.hex) << c.text;
        EXPECT_EQ(tag.colLabel, c.hex) << c.text;
        // The address index holds the clamped value, so a lookup by it finds the row.
        EXPECT_EQ(def.FindTagByAddress(c.hex), 1) << c.text;
    }
}

TEST(DefTag, ExtentNeverWraps) {
    struct Case {
        int rows, cols, size;
        std::uint64_t extent;
    };
    // The extent is rows × cols × size, 0 for zero or negative rows, and capped at kMaxTagExtent.
    // For example 8 × 10 × 2 = 160, while 2^21 × 2^21 × 2^22 = 2^64 would wrap to 0 in 64 bits.
    // The last case, 2^62 − 2^40, stays under the cap unchanged.
    const std::vector<Case> cases = {
        {8, 10, 2, 160},
        {1, 1, 1, 1},
        {0, 10, 2, 0},
        {-4, 10, 2, 0},
        {1 << 21, 1 << 21, 1 << 22, kMaxTagExtent}, // exactly 2^64: wrapped to 0 once
        {INT32_MAX, INT32_MAX, INT32_MAX, kMaxTagExtent},
        {1 << 20, 1 << 20, 1 << 22, kMaxTagExtent}, // 2^62: the cap itself
        {1 << 20, 1 << 20, (1 << 22) - 1, (std::uint64_t{1} << 62) - (std::uint64_t{1} << 40)},
    };
    for (const Case& c : cases) {
        TagDef tag;
        tag.rows = c.rows;
        tag.cols = c.cols;
        tag.size = c.size;
        EXPECT_EQ(tag.extent(), c.extent) << c.rows << " x " << c.cols << " x " << c.size;
    }

    // A damaged tag covers the image from its address to the end, so Undo Tag and the hex
    // editor's colours reach every byte its edits can touch.
    TagDef huge;
    huge.addr = 0xFFFFFFF0u;
    huge.rows = huge.cols = huge.size = INT32_MAX;
    // A start address past the 0xE000-byte image gives an empty range. From 0x100 the range runs
    // to the end of the image: 0xE000 − 0x100 = 0xDF00 bytes.
    EXPECT_EQ(tagRange(0xE000, huge).count, 0u);
    huge.addr = 0x100;
    const ByteRange range = tagRange(0xE000, huge);
    EXPECT_EQ(range.first, 0x100u);
    EXPECT_EQ(range.count, 0xE000u - 0x100u);
}

TEST(DefSort, SortsByNameBytewiseAndMovesWholeRows) {
    DefFile def = makeDef({{"beta", "0002", "Scalar", "", ""},
                           {"Zed", "0003", "Scalar", "", ""},
                           {"alpha", "0001", "Scalar", "", ""},
                           {"\xC4mne", "0004", "Scalar", "", ""}});
    int calls = 0;
    // The progress callback gets the tag count, 4, as its total, and it is called at least once.
    def.SortTagsByName([&](int, int total) {
        ++calls;
        EXPECT_EQ(total, 4);
    });
    EXPECT_GT(calls, 0);
    // Bytewise order puts upper-case 'Z' (0x5A) before 'a' (0x61) and the byte 0xC4 after all
    // ASCII. ADDR moves with each name, and the header stays in place.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Zed", "0003"}, {"alpha", "0001"}, {"beta", "0002"}, {"\xC4mne", "0004"}};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(def.cell(r, colNAME), expected[static_cast<std::size_t>(r - 1)].first);
        EXPECT_EQ(def.cell(r, colADDR), expected[static_cast<std::size_t>(r - 1)].second);
    }
    EXPECT_EQ(def.cell(0, colNAME), "NAME");
}

} // namespace
} // namespace calvane
