// "Create New DEF File From Bin": a definition carried over to a bin of the same strategy
// whose calibration blocks moved, by the differences of the two calibration pointer tables.

#include "EditFixture.h"
#include "analysis/AnalysisReports.h"
#include "image/BinImage.h"
#include "support/SyntheticBin.h"
#include "util/Format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>

namespace calvane {
namespace {

namespace fs = std::filesystem;
using analysis::PortedDefinition;
using test::makeDef;
using test::putWord;

using Words = std::array<std::uint16_t, 8>;

// A bank-8 head as the port reads it: 08 01 at 0x60, the eight pointers from 0x62.
Bytes eecvHead(const Words& words) {
    Bytes image(0x80, 0x00);
    putWord(image, 0x60, 0x0108);
    for (std::size_t k = 0; k < words.size(); ++k)
        putWord(image, 0x62 + 2 * k, words[k]);
    return image;
}

// Blocks (image offset = word + 0xC000): E060, E444, E6E6, E896, EAAA, ED6C, EF3A, F5C8.
constexpr Words kFrom = {0x2060, 0x2444, 0x26E6, 0x2896, 0x2AAA, 0x2D6C, 0x2F3A, 0x35C8};
// REG_F2 and REG_FE moved up by 0x10, REG_F6 down by 0x10.
constexpr Words kTo = {0x2060, 0x2454, 0x26E6, 0x2886, 0x2AAA, 0x2D6C, 0x2F3A, 0x35D8};

DefFile rowsAt(std::initializer_list<std::string> addresses) {
    DefFile def = makeDef({});
    int n = 0;
    for (const std::string& addr : addresses) {
        // Every other column differs from row to row and must come through as it is.
        def.cells().appendRow({"tag_" + std::to_string(++n), addr, std::to_string(1 + n % 2), "0",
                               "1", std::to_string(n % 11), "2", "3", "4", "RPM", "rpm", "E444",
                               "Load", "%", "e6e6", n % 2 ? "Table" : "Scalar", "0.7", "0.0048876",
                               std::to_string(1 + n % 3)});
    }
    def.rebuildIndexes();
    return def;
}

std::vector<std::string> column(const DefFile& def, DefColumn c) {
    std::vector<std::string> cells;
    for (int r = 1; r < def.cells().rowCount(); ++r)
        cells.push_back(def.cell(r, c));
    return cells;
}

// Every cell of every row except ADDR is the source's.
void expectOtherColumnsKept(const DefFile& ported, const DefFile& source) {
    ASSERT_EQ(ported.cells().rowCount(), source.cells().rowCount());
    for (int c = 0; c < kDefColumnCount; ++c) {
        if (c == colADDR)
            continue;
        EXPECT_EQ(column(ported, DefColumn(c)), column(source, DefColumn(c))) << c;
    }
}

PortedDefinition port(const Bytes& from, const Bytes& to, const DefFile& def) {
    return analysis::PortDefinition(from, "/bins/one.bin", to, "/bins/two.bin", def);
}

TEST(PortDefinition, MovesEachRowByTheShiftOfItsBlock) {
    const DefFile def =
        rowsAt({"E000", "E100", "e444", "E6E5", "E6E6", "E900", "FFFE", "FFFF", "a10", "zz"});
    const PortedDefinition ported = port(eecvHead(kFrom), eecvHead(kTo), def);
    EXPECT_EQ(column(ported.def, colADDR),
              (std::vector<std::string>{"E000",    // before the first block: kept
                                        "E100",    // REG_F0, no shift
                                        "E454",    // REG_F2 from its first byte
                                        "E6F5",    // to its last
                                        "E6E6",    // REG_F4, no shift
                                        "E8F0",    // REG_F6, down
                                        "1000E",   // REG_FE runs to FFFE
                                        "FFFF",    // past it: kept
                                        "0A10",    // at least four digits
                                        "0000"})); // not hexadecimal: read as 0
    expectOtherColumnsKept(ported.def, def);
}

TEST(PortDefinition, ReportListsBothTablesAndTheShifts) {
    const PortedDefinition ported = port(eecvHead(kFrom), eecvHead(kTo), rowsAt({}));
    EXPECT_EQ(ported.report.file, fs::path("/bins/asm.txt"));
    EXPECT_FALSE(ported.report.openViewer);
    EXPECT_EQ(ported.report.text, "/bins/one.bin\n\n"
                                  "Calibration Pointers:\n\n"
                                  "  cal_ptr[F0] = E060\n"
                                  "  cal_ptr[F2] = E444\n"
                                  "  cal_ptr[F4] = E6E6\n"
                                  "  cal_ptr[F6] = E896\n"
                                  "  cal_ptr[F8] = EAAA\n"
                                  "  cal_ptr[FA] = ED6C\n"
                                  "  cal_ptr[FC] = EF3A\n"
                                  "  cal_ptr[FE] = F5C8\n"
                                  "\n\n\n\n/bins/two.bin\n\n"
                                  "Calibration Pointers:\n\n"
                                  "  cal_ptr2[F0] = E060\n"
                                  "  cal_ptr2[F2] = E454\n"
                                  "  cal_ptr2[F4] = E6E6\n"
                                  "  cal_ptr2[F6] = E886\n"
                                  "  cal_ptr2[F8] = EAAA\n"
                                  "  cal_ptr2[FA] = ED6C\n"
                                  "  cal_ptr2[FC] = EF3A\n"
                                  "  cal_ptr2[FE] = F5D8\n"
                                  "\n\n\n\n"
                                  " 0060 0060 + 0000\n0000\n"
                                  " 0444 0454 - 0010\n0010\n"
                                  " 06E6 06E6 + 0000\n0000\n"
                                  " 0896 0886 + 0010\nFFFFFFF0\n"
                                  " 0AAA 0AAA + 0000\n0000\n"
                                  " 0D6C 0D6C + 0000\n0000\n"
                                  " 0F3A 0F3A + 0000\n0000\n"
                                  " 15C8 15D8 - 0010\n0010\n");
}

TEST(PortDefinition, PointerBelowTheBankIsANegativeOffset) {
    Words low = kFrom;
    low[0] = 0x1F00; // block at DF00
    const PortedDefinition ported = port(eecvHead(low), eecvHead(kFrom), rowsAt({"DF00"}));
    EXPECT_NE(ported.report.text.find("  cal_ptr[F0] = DF00\n"), std::string::npos);
    EXPECT_NE(ported.report.text.find("\n\n\n\n FFFFFF00 0060 - 0160\n0160\n"), std::string::npos);
    EXPECT_EQ(column(ported.def, colADDR), std::vector<std::string>{"E060"});
}

TEST(PortDefinition, EqualTablesKeepEveryAddressInFourDigitsAtLeast) {
    const DefFile def = rowsAt({"e444", "a10", "F5C8", "1C000"});
    const PortedDefinition ported = port(eecvHead(kFrom), eecvHead(kFrom), def);
    EXPECT_EQ(column(ported.def, colADDR),
              (std::vector<std::string>{"E444", "0A10", "F5C8", "1C000"}));
    expectOtherColumnsKept(ported.def, def);
}

TEST(PortDefinition, IsAProperDefinitionForTheEditor) {
    const PortedDefinition ported =
        port(eecvHead(kFrom), eecvHead(kTo), rowsAt({"e444", "E900", "a10"}));
    for (int c = 0; c < kDefColumnCount; ++c)
        EXPECT_EQ(ported.def.cell(0, DefColumn(c)), kDefColumnNames[static_cast<std::size_t>(c)]);
    EXPECT_EQ(ported.def.cells().fixedRows(), 1);
    EXPECT_EQ(ported.def.counterText(), "Tags[3]");
    // Its indexes are built on the ported addresses.
    EXPECT_EQ(ported.def.FindTagByAddress(0xE454), 1);
    EXPECT_EQ(ported.def.FindTagByAddress(0xE8F0), 2);
    EXPECT_EQ(ported.def.FindTagByAddress(0xE444), 0);
    EXPECT_EQ(ported.def.FindTagByName("tag_3"), 3);
}

TEST(PortDefinition, WithoutBothTablesEveryRowKeepsItsAddress) {
    const DefFile def = rowsAt({"e444", "E900"});
    // The word at 0x60 is not 0108 and the image ends long before 0x28062.
    const PortedDefinition ported = port(eecvHead(kFrom), Bytes(0x80, 0x00), def);
    EXPECT_EQ(ported.report.text.substr(ported.report.text.find("\n\n\n\n/bins/two.bin")),
              "\n\n\n\n/bins/two.bin\n\n"
              "Calibration pointers not found: the table (at 0x62 when 0x60 holds 0108, else at "
              "0x28062) lies past the end of the image.\n"
              "\n\n\n\n"
              "No shifts without both pointer tables: every row keeps its address.\n");
    EXPECT_EQ(column(ported.def, colADDR), (std::vector<std::string>{"E444", "E900"}));
    expectOtherColumnsKept(ported.def, def);
}

// ---- The bundled examples and the real images --------------------------------------------

const fs::path kExamples = fs::path(CALVANE_SOURCE_DIR) / "examples";

Bytes imageOf(const fs::path& bin) {
    const Result<BinImage> loaded = BinImage::load(bin, kByteOrderFord);
    EXPECT_TRUE(loaded) << bin;
    if (!loaded)
        return {};
    const auto bytes = loaded->imageBytes();
    return Bytes(bytes.begin(), bytes.end());
}

DefFile definition(const std::string& name) {
    Result<DefFile> def = readDefinitionFile(kExamples / "definitions" / name);
    EXPECT_TRUE(def) << name;
    return def ? *def : DefFile();
}

// Where each block of an EEC-V image starts, and the end of bank 1's slot after the last.
std::array<std::size_t, 9> blockStarts(const analysis::CalPointers& pointers) {
    std::array<std::size_t, 9> starts{};
    for (std::size_t k = 0; k < 8; ++k)
        starts[k] = pointers.words[k] + 0xC000u;
    starts[8] = 0x1C000;
    return starts;
}

// A copy whose calibration blocks are moved down by `down` bytes each, with the pointers
// rewritten. The amounts never grow from one block to the next, so no moved block lands on
// another.
Bytes shiftedCopy(const Bytes& image, const Words& down) {
    const analysis::CalPointers pointers = *analysis::portPointers(image);
    const auto starts = blockStarts(pointers);
    Bytes copy = image;
    for (std::size_t k = 0; k < 8; ++k) {
        std::copy(image.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                  image.begin() + static_cast<std::ptrdiff_t>(starts[k + 1]),
                  copy.begin() + static_cast<std::ptrdiff_t>(starts[k] - down[k]));
        putWord(copy, pointers.tableOffset + 2 * k,
                static_cast<std::uint16_t>(pointers.words[k] - down[k]));
    }
    return copy;
}

// How far each row's address should move: the shift of the block it lies in, or none.
std::size_t expectedDown(std::size_t addr, const std::array<std::size_t, 9>& starts,
                         const Words& down) {
    for (std::size_t k = 0; k < 7; ++k)
        if (starts[k] <= addr && addr < starts[k + 1])
            return down[k];
    return starts[7] <= addr && addr <= 0xFFFE ? down[7] : 0;
}

// Ports the definition from the image to its shifted copy; every row moves with its block
// and still names the same bytes.
void expectRowsFollowTheirBlocks(const Bytes& image, const DefFile& def) {
    ASSERT_FALSE(image.empty());
    const Words down = {0x40, 0x40, 0x30, 0x20, 0x20, 0x10, 0x10, 0x00};
    const Bytes copy = shiftedCopy(image, down);
    const auto starts = blockStarts(*analysis::portPointers(image));
    const PortedDefinition ported = port(image, copy, def);
    expectOtherColumnsKept(ported.def, def);

    std::set<std::size_t> shiftsSeen;
    for (int r = 1; r < def.cells().rowCount(); ++r) {
        const std::size_t addr = scanHex32(def.cell(r, colADDR));
        const std::size_t moved = expectedDown(addr, starts, down);
        EXPECT_EQ(ported.def.cell(r, colADDR), hexAddr(static_cast<std::uint32_t>(addr - moved)))
            << def.cell(r, colNAME);
        if (moved == 0 || addr + 2 > image.size())
            continue;
        shiftsSeen.insert(moved);
        EXPECT_EQ(copy[addr - moved], image[addr]) << def.cell(r, colNAME);
        EXPECT_EQ(copy[addr - moved + 1], image[addr + 1]) << def.cell(r, colNAME);
    }
    // Rows of several blocks moved, by different amounts.
    EXPECT_GE(shiftsSeen.size(), 2u);
}

TEST(PortDefinitionExample, FourBankRowsMoveWithTheirBlocks) {
    const Bytes image = imageOf(kExamples / "bins/eec5_four_bank.bin");
    expectRowsFollowTheirBlocks(image, definition("QZX41.def"));
}

TEST(PortDefinitionExample, TwoBankRowsMoveWithTheirBlocks) {
    const Bytes image = imageOf(kExamples / "bins/eec5_two_bank.bin");
    expectRowsFollowTheirBlocks(image, definition("X3Z.def"));
}

// The port reads the EEC-V table position only; a single-bank EEC-IV image holds neither
// 0108 at 0x60 nor anything at 0x28062, so its rows are carried over unmoved, and the report
// says why.
TEST(PortDefinitionExample, EecivImageHasNoTableThePortReads) {
    const Bytes image = imageOf(kExamples / "bins/eec4_a9l.bin");
    ASSERT_EQ(image.size(), 0xE000u);
    // The same bin with the REG_F4 block moved down by 0x10 and its pointer rewritten.
    Bytes copy = image;
    const std::size_t f4 = (image[0x26] | image[0x27] << 8) - 0x2000;
    const std::size_t f6 = (image[0x28] | image[0x29] << 8) - 0x2000;
    std::copy(image.begin() + static_cast<std::ptrdiff_t>(f4),
              image.begin() + static_cast<std::ptrdiff_t>(f6),
              copy.begin() + static_cast<std::ptrdiff_t>(f4 - 0x10));
    putWord(copy, 0x26, static_cast<std::uint16_t>(f4 + 0x2000 - 0x10));

    const DefFile def = definition("A9L.def");
    ASSERT_GT(def.tagCount(), 10);
    const PortedDefinition ported = port(image, copy, def);
    const std::string notFound = "Calibration pointers not found: the table (at 0x62 when 0x60 "
                                 "holds 0108, else at 0x28062) lies past the end of the image.\n";
    EXPECT_EQ(ported.report.text, "/bins/one.bin\n\n" + notFound + "\n\n\n\n/bins/two.bin\n\n" +
                                      notFound + "\n\n\n\n" +
                                      "No shifts without both pointer tables: every row keeps "
                                      "its address.\n");
    EXPECT_EQ(ported.def.cells(), def.cells());
}

fs::path realImage(const char* name) {
    return fs::path(CALVANE_REALDATA_DIR) / name;
}

TEST(PortDefinitionRealImage, Cbr2PointersAndRowsThatFollowTheirBlocks) {
    if (!fs::exists(realImage("CBR2.bin")))
        GTEST_SKIP() << "no real images";
    const Bytes image = imageOf(realImage("CBR2.bin"));
    const std::optional<analysis::CalPointers> pointers = analysis::portPointers(image);
    ASSERT_TRUE(pointers);
    EXPECT_EQ(pointers->tableOffset, 0x62u);
    EXPECT_EQ(pointers->words,
              (Words{0x2060, 0x2444, 0x26E6, 0x3896, 0x44AA, 0x536C, 0x593A, 0x75C8}));
    expectRowsFollowTheirBlocks(image, definition("QZX41.def"));
}

} // namespace
} // namespace calvane
