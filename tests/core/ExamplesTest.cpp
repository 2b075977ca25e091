/*
 * Checks the bundled example bins and their definitions against a table of what each file is meant
 * to be: its size on disk, its bank count, its image length after loading, and the strategy it
 * identifies as and by which route. Bins are loaded in Ford byte order. Definitions are loaded
 * from temporary copies, and each copy must come through byte-identical. Cells are decoded as the
 * data editor decodes them, and the tests then check every tag's name, address, type, level and
 * placement against the image and its calibration pointer table. Running the example generator
 * into a temporary folder must reproduce every committed file exactly.
 */
#include "defs/DefFile.h"
#include "image/BankLayout.h"
#include "image/BinImage.h"
#include "image/Strategy.h"
#include "mkexample/Generate.h"
#include "support/TempDir.h"
#include "util/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace calvane {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;

// Every bin and definition the tests read is found under this folder.
const fs::path kExamples = fs::path(CALVANE_SOURCE_DIR) / "examples";

// The route names the part of the bin that identification rests on; the route test picks which
// bytes to spoil from it.
enum class Route { FirstMarkerSet, SecondMarkerSet, HexText };

// Size is the file on disk and imageLength the image after loading; they differ for the 64 KB chip
// (0x10000 against 0xE000) and the four-bank file (0x40000 against 0x38000).
struct Expected {
    const char* file;
    std::uintmax_t size;
    const char* strategy;
    Route route;
    int countBanks;
    std::uint32_t imageLength;
};

// What each bundled bin is meant to be. Every route of identification appears once at least.
const Expected kExpected[] = {
    {"eec4_a9l.bin", 0xE000, "A9L", Route::FirstMarkerSet, 1, 0xE000},
    {"eec4_a9l_64k.bin", 0x10000, "A9L", Route::SecondMarkerSet, 1, 0xE000},
    {"eec5_two_bank.bin", 0x1C000, "X3Z", Route::SecondMarkerSet, 2, 0x1C000},
    // Banks 0, 1, 8, 9 as 64 KB blocks: only the bank signatures recognise this layout.
    {"eec5_four_bank.bin", 0x40000, "QZX41", Route::HexText, 0, 0x38000},
};

// Collects bare names of every entry, subfolders included, so two folders compare regardless of
// listing order.
std::set<std::string> fileNamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A bin's definition is named after its strategy, so "A9L" maps to definitions/A9L.def.
fs::path definitionOf(const Expected& ex) {
    return kExamples / "definitions" / (std::string(ex.strategy) + ".def");
}

// Loads a copy, since loading may rewrite the file it reads.
DefFile loadDefinitionCopy(const fs::path& def, const TempDir& temp) {
    const fs::path copy = temp / def.filename().string();
    // Overwriting lets tests that share one TempDir reload the same definition for each bin.
    fs::copy_file(def, copy, fs::copy_options::overwrite_existing);
    DefFile loaded;
    const Result<DefLoadReport> report = LoadDefFile(loaded, copy);
    EXPECT_TRUE(report.ok()) << report.message();
    if (report.ok()) {
        // Any of these flags means the loader would rewrite the file, which the bundled
        // definitions must never need.
        EXPECT_FALSE(report->fileMissing || report->convertedToScrambled || report->namesCorrected)
            << def << " would be rewritten on loading";
    }
    EXPECT_EQ(readBytes(copy), readBytes(def)) << def << " changed on loading";
    return loaded;
}

BinImage loadImage(const Expected& ex) {
    Result<BinImage> image = BinImage::load(kExamples / "bins" / ex.file, kByteOrderFord);
    EXPECT_TRUE(image.ok()) << image.message();
    // The failure is already recorded above; an image built from no bytes still gives the caller a
    // value to work with.
    return image.ok() ? std::move(*image) : BinImage::fromFileBytes({}, ex.file, kByteOrderFord);
}

// The value of one cell as the data editor decodes it: raw ÷ 2^bp × mult.
double cellValue(const BinImage& image, std::uint32_t at, int size, bool isSigned, int bp,
                 float mult) {
    // Cells are little-endian: the low byte is at `at` and a word's high byte follows it.
    const Bytes& b = image.working();
    long raw = b[at];
    if (size == 2)
        raw |= static_cast<long>(b[at + 1]) << 8;
    const long top = size == 2 ? 0x8000 : 0x80;
    // Two's complement by hand, for example one signed byte 0xF0 is 240, at least 0x80, so it
    // becomes 240 − 256 = −16.
    if (isSigned && raw >= top)
        raw -= 2 * top;
    // ldexp scales by a power of two: raw 0x1000 with bp 12 and mult 1 decodes to 1.0.
    return std::ldexp(static_cast<double>(raw), -bp) * mult;
}

// Column 0 (x) or 1 (y) of a Function's points.
std::vector<double> functionColumn(const BinImage& image, const TagDef& tag, int column) {
    std::vector<double> values;
    for (int r = 0; r < tag.rows; ++r) {
        // Points are stored row by row, so with 2-byte cells and 2 columns the y of row 3 lies
        // (3·2 + 1)·2 = 14 bytes past addr.
        const auto at = tag.addr + static_cast<std::uint32_t>((r * tag.cols + column) * tag.size);
        values.push_back(column == 0
                             ? cellValue(image, at, tag.size, tag.xsign == 1, tag.xbp, tag.xmult)
                             : cellValue(image, at, tag.size, tag.ysign == 1, tag.ybp, tag.ymult));
    }
    return values;
}

TEST(Examples, EveryBundledBinIsListedWithItsLayoutAndStrategy) {
    std::set<std::string> listed;
    for (const Expected& ex : kExpected)
        listed.insert(ex.file);
    // Comparing sets makes an unlisted bin in the folder, or a listed bin that is absent, fail the
    // test.
    EXPECT_EQ(fileNamesIn(kExamples / "bins"), listed);

    for (const Expected& ex : kExpected) {
        SCOPED_TRACE(ex.file);
        const fs::path bin = kExamples / "bins" / ex.file;
        ASSERT_TRUE(fs::exists(bin));
        EXPECT_EQ(fs::file_size(bin), ex.size);
        EXPECT_EQ(CountBanks(bin), ex.countBanks);
        const BinImage image = loadImage(ex);
        // Every bundled bin is expected to come out rearranged, whatever its layout on disk.
        EXPECT_TRUE(image.rearranged());
        EXPECT_EQ(image.imageLength(), ex.imageLength);

        const std::string strategy = IdentifyStrategy(bin);
        EXPECT_EQ(strategy, ex.strategy);
        EXPECT_TRUE(fs::exists(kExamples / "definitions" / (strategy + ".def")));
    }
}

TEST(Examples, EachBinIsIdentifiedByItsIntendedRoute) {
    for (const Expected& ex : kExpected) {
        SCOPED_TRACE(ex.file);
        const Bytes file = readBytes(kExamples / "bins" / ex.file);
        std::size_t spoilAt = 0;
        switch (ex.route) {
        case Route::FirstMarkerSet:
            // The first marker set is spoiled at offset 10; the second at 0x200A, the same spot
            // 0x2000 further on.
            spoilAt = 10;
            break;
        case Route::SecondMarkerSet:
            spoilAt = 0x200A;
            break;
        case Route::HexText: {
            const std::string text(file.begin(), file.end());
            spoilAt = text.find(".HEX");
            ASSERT_NE(spoilAt, std::string::npos);
            // The strategy name is the five characters starting seven before ".HEX".
            EXPECT_EQ(text.substr(spoilAt - 7, 5), ex.strategy);
            break;
        }
        }
        // Without the key word (or the text) the strategy must be lost.
        Bytes spoiled = file;
        // XOR with the nonzero 0x5A changes both bytes, whatever they held.
        spoiled[spoilAt] ^= 0x5A;
        spoiled[spoilAt + 1] ^= 0x5A;
        // The untouched bytes must still identify, so only the spoiling explains a lost strategy.
        EXPECT_EQ(IdentifyStrategy(std::span<const std::uint8_t>(file)), ex.strategy);
        EXPECT_NE(IdentifyStrategy(std::span<const std::uint8_t>(spoiled)), ex.strategy);
    }
}

TEST(Examples, DefinitionsLoadAndEveryTagLiesInsideTheImage) {
    auto isLowerName = [](const std::string& t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        });
    };
    auto isAddress = [](const std::string& t) {
        // Address cells are checked as written: at least four uppercase hex digits, so an unpadded
        // "2" fails.
        return t.size() >= 4 && std::all_of(t.begin(), t.end(), [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
               });
    };
    const std::set<std::string> types = {"Scalar", "Table", "Function"};
    TempDir temp;
    for (const Expected& ex : kExpected) {
        SCOPED_TRACE(ex.file);
        const DefFile def = loadDefinitionCopy(definitionOf(ex), temp);
        const BinImage image = loadImage(ex);
        ASSERT_GT(def.tagCount(), 0);
        // Tag rows are numbered from 1 up to tagCount.
        for (int r = 1; r <= def.tagCount(); ++r) {
            const TagDef tag = def.readTag(r);
            SCOPED_TRACE(tag.name);
            EXPECT_TRUE(isLowerName(tag.name));
            EXPECT_TRUE(isAddress(def.cell(r, colADDR)));
            EXPECT_TRUE(types.count(tag.type));
            EXPECT_TRUE(tag.level >= 1 && tag.level <= 3);
            EXPECT_GT(tag.extent(), 0u);
            // The tag's last byte must fall inside the loaded image, not merely inside the file.
            EXPECT_LE(tag.addr + tag.extent(), image.imageLength());
        }
    }
}

TEST(Examples, TableLabelsResolveToNormalizersThatIndexEveryRowAndColumn) {
    TempDir temp;
    for (const Expected& ex : kExpected) {
        SCOPED_TRACE(ex.file);
        const DefFile def = loadDefinitionCopy(definitionOf(ex), temp);
        const BinImage image = loadImage(ex);
        int tables = 0;
        for (int r = 1; r <= def.tagCount(); ++r) {
            const TagDef table = def.readTag(r);
            if (table.type != "Table")
                continue;
            ++tables;
            SCOPED_TRACE(table.name);
            EXPECT_EQ(table.rowLabelName.rfind("x_", 0), 0u);
            EXPECT_EQ(table.colLabelName.rfind("y_", 0), 0u);
            const struct {
                std::uint32_t addr;
                const char* pointer;
                int entries;
            } labels[] = {{table.rowLabel, "COL_PTR", table.cols},
                          {table.colLabel, "ROW_PTR", table.rows}};
            for (const auto& label : labels) {
                const TagDef norm = def.readTag(def.FindTagByAddress(label.addr));
                SCOPED_TRACE(norm.name);
                EXPECT_EQ(norm.type, "Function");
                EXPECT_EQ(norm.colName, label.pointer);
                ASSERT_EQ(norm.rows, label.entries);
                // Highest input first, index 0 last: the header scan then fills every entry.
                const std::vector<double> index = functionColumn(image, norm, 1);
                for (int k = 0; k < norm.rows; ++k)
                    EXPECT_EQ(index[static_cast<std::size_t>(k)], norm.rows - 1 - k);
            }
        }
        // Each bundled definition must have at least two tables, so this check cannot pass
        // vacuously.
        EXPECT_GE(tables, 2);
    }
}

TEST(Examples, FunctionInputsFallStrictlyAndTheMafCurveIsMonotonic) {
    TempDir temp;
    for (const Expected& ex : kExpected) {
        SCOPED_TRACE(ex.file);
        const DefFile def = loadDefinitionCopy(definitionOf(ex), temp);
        const BinImage image = loadImage(ex);
        for (int r = 1; r <= def.tagCount(); ++r) {
            const TagDef tag = def.readTag(r);
            if (tag.type != "Function")
                continue;
            SCOPED_TRACE(tag.name);
            const std::vector<double> x = functionColumn(image, tag, 0);
            // less_equal finds the first pair whose second value is not smaller; finding none
            // means the inputs fall strictly.
            EXPECT_TRUE(std::adjacent_find(x.begin(), x.end(), std::less_equal<>()) == x.end());
        }
        const TagDef maf = def.tagByName("maf_transfer_function");
        ASSERT_EQ(maf.rows, 30);
        // The first x word of the MAF table must be 0xFFFF.
        EXPECT_EQ(image.working()[maf.addr], 0xFF); // top row: any voltage above the table
        EXPECT_EQ(image.working()[maf.addr + 1], 0xFF);
        const std::vector<double> flow = functionColumn(image, maf, 1);
        // Sorted when read backwards means the flow never rises from row to row.
        EXPECT_TRUE(std::is_sorted(flow.rbegin(), flow.rend()));
        EXPECT_GT(flow.front(), 500.0);
        EXPECT_EQ(flow.back(), 0.0);
    }
}

TEST(Examples, CalibrationPointersMarkOutTheAreaOfTheTags) {
    TempDir temp;
    for (const Expected& ex : kExpected) {
        SCOPED_TRACE(ex.file);
        const BinImage image = loadImage(ex);
        const Bytes& b = image.working();
        auto word = [&](std::uint32_t at) {
            // The bytes promote to int before shifting, so the high byte is not lost.
            return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
        };
        // Only the one-bank layout has a 0xE000 image; every other layout keeps its pointer table
        // at 0x62 behind the word 0x0108.
        const bool eec4 = image.imageLength() == 0xE000;
        std::uint32_t table = 0x22;
        if (!eec4) {
            EXPECT_EQ(word(0x60), 0x0108u);
            table = 0x62;
        }
        // Pointers are CPU addresses; EEC-V ones point into bank 1, the second slot.
        std::vector<std::uint32_t> areas;
        for (std::uint32_t i = 0; i < 8; ++i)
            areas.push_back(word(table + 2 * i) - 0x2000 + (eec4 ? 0 : 0xE000));
        // The first and last pointers then bound the calibration area every tag must fit inside.
        EXPECT_TRUE(std::is_sorted(areas.begin(), areas.end()));

        const DefFile def = loadDefinitionCopy(definitionOf(ex), temp);
        for (int r = 1; r <= def.tagCount(); ++r) {
            const TagDef tag = def.readTag(r);
            SCOPED_TRACE(tag.name);
            EXPECT_GE(tag.addr, areas.front());
            EXPECT_LE(tag.addr + tag.extent(), areas.back());
        }
    }
}

TEST(Examples, RegeneratingGivesTheCommittedFilesByteForByte) {
    TempDir temp;
    const auto written = examples::generateExamples(temp.path());
    ASSERT_TRUE(written.ok()) << written.message();
    // An empty result would let the folder comparisons below pass on nothing.
    EXPECT_FALSE(written->empty());
    for (const char* folder : {"bins", "definitions"}) {
        SCOPED_TRACE(folder);
        const std::set<std::string> names = fileNamesIn(temp.path() / folder);
        // Equal name sets fail on a file the generator no longer writes as well as on a new one.
        EXPECT_EQ(names, fileNamesIn(kExamples / folder));
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(readBytes(temp.path() / folder / name) ==
                        readBytes(kExamples / folder / name));
        }
    }
}

} // namespace
} // namespace calvane
