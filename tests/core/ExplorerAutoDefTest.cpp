// AUTO_DEF: each tag's block of bytes found again in another bin, with the report, the ported
// rows and the files written beside the definition.

#include "EditFixture.h"
#include "explorer/AutoDef.h"
#include "settings/MemorySettingsStore.h"
#include "support/TempDir.h"
#include "util/Format.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace calvane::test {
namespace {

using explorer::BlockSensitivity;
using explorer::portByBlocks;
using explorer::PortedRows;

// Bytes without repeats worth speaking of: any 4 of them occur once in a bin this size.
Bytes randomBytes(std::size_t length, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(length);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(generator());
    return bytes;
}

// A MAF function, a spark table with its axis labels, an idle rpm word, a row of a type the
// editor does not know, a scalar in the first bytes and a table that runs past the bin's end.
DefFile a9lLikeDefinition() {
    return makeDef({
        {.name = "maf_transfer",
         .addr = "1000",
         .size = 2,
         .ysign = 1,
         .xbp = 12,
         .rows = 30,
         .cols = 2,
         .type = "Function",
         .xmult = "1",
         .ymult = "0.01"},
        {.name = "spark_base",
         .addr = "2000",
         .rows = 16,
         .cols = 16,
         .rowLabel = "1000",
         .colLabel = "3000",
         .type = "Table",
         .xmult = "0.25"},
        {.name = "idle_rpm", .addr = "3000", .size = 2, .type = "Scalar", .xmult = "0.25"},
        {.name = "flags", .addr = "4000", .rows = 4, .type = "Bits"},
        {.name = "cal_levels", .addr = "2", .type = "Scalar"},
        {.name = "past_the_end", .addr = "7FF0", .rows = 16, .cols = 16, .type = "Table"},
    });
}

std::vector<std::string> addresses(const DefFile& def) {
    std::vector<std::string> list;
    for (int r = 1; r <= def.tagCount(); ++r)
        list.push_back(def.cell(r, colNAME) + "@" + def.cell(r, colADDR));
    return list;
}

TEST(ExplorerAutoDef, ABinComparedWithItselfFindsEveryTagAtItsOwnAddress) {
    const Bytes bin = randomBytes(0x8000, 1);
    const PortedRows ported =
        portByBlocks(bin, "/bins/a9l.bin", bin, "/bins/a9l.bin", a9lLikeDefinition(), {});
    EXPECT_EQ(ported.report, "File1=/bins/a9l.bin  \nFile2=/bins/a9l.bin\n\n"
                             "maf_transfer   addr=1000  0-\n"
                             "spark_base   addr=2000  0-\n"
                             "idle_rpm   addr=3000  0-\n"
                             "flags   addr=4000  0-\n"
                             "cal_levels   addr=2  0-\n");
    EXPECT_EQ(addresses(ported.def),
              (std::vector<std::string>{"maf_transfer@1000", "spark_base@2000", "idle_rpm@3000",
                                        "flags@4000", "cal_levels@0002"}));
    EXPECT_FALSE(ported.cancelled);
}

TEST(ExplorerAutoDef, AShiftedCopyMovesEveryRowAndClearsTheAxisLabels) {
    const Bytes bin = randomBytes(0x8000, 2);
    Bytes other = randomBytes(0x123, 3);
    other.insert(other.end(), bin.begin(), bin.end());
    const DefFile def = a9lLikeDefinition();
    const PortedRows ported = portByBlocks(bin, "a.bin", other, "b.bin", def, {});
    EXPECT_EQ(ported.report, "File1=a.bin  \nFile2=b.bin\n\n"
                             "maf_transfer   addr=1123  123+\n"
                             "spark_base   addr=2123  123+\n"
                             "idle_rpm   addr=3123  123+\n"
                             "flags   addr=4123  123+\n"
                             "cal_levels   addr=125  123+\n");
    // Every other cell is the tag's own.
    const TextGrid& rows = ported.def.cells();
    ASSERT_EQ(rows.rowCount(), 6);
    TextGrid::Row expected = def.cells().row(2);
    expected[colADDR] = "2123";
    expected[colROW_LABEL] = "";
    expected[colCOL_LABEL] = "";
    EXPECT_EQ(rows.row(2), expected);
    EXPECT_EQ(rows.row(0), def.cells().row(0));

    // Moved down instead: the distance is written with "-".
    const Bytes lower(bin.begin() + 0x40, bin.end());
    const PortedRows back = portByBlocks(bin, "a.bin", lower, "c.bin", def, {});
    EXPECT_NE(back.report.find("maf_transfer   addr=FC0  40-\n"), std::string::npos);
}

TEST(ExplorerAutoDef, ScalarsNearEitherEndAreSearchedWithTheirBlockMovedInsideTheBin) {
    // 16-byte blocks: a word scalar 8 bytes from either end cannot be centred.
    const Bytes bin = randomBytes(0x8000, 9);
    Bytes other = randomBytes(0x10, 10);
    other.insert(other.end(), bin.begin(), bin.end());
    const DefFile def = makeDef({
        {.name = "checksum_fix", .addr = "0", .size = 2, .type = "Scalar"},
        {.name = "cal_levels", .addr = "6", .size = 2, .type = "Scalar"},
        {.name = "last_word", .addr = "7FFE", .size = 2, .type = "Scalar"},
    });
    const PortedRows ported = portByBlocks(bin, "a", other, "b", def, {});
    EXPECT_EQ(addresses(ported.def),
              (std::vector<std::string>{"checksum_fix@0010", "cal_levels@0016", "last_word@800E"}));
    EXPECT_EQ(addresses(portByBlocks(bin, "a", bin, "a", def, {}).def),
              (std::vector<std::string>{"checksum_fix@0000", "cal_levels@0006", "last_word@7FFE"}));
}

TEST(ExplorerAutoDef, EveryMatchIsARowAndTheBlockIsAsManyRowsAsTheSensitivitySays) {
    Bytes bin = randomBytes(0x8000, 4);
    const DefFile def = makeDef({
        {.name = "fuel_table", .addr = "5000", .rows = 20, .cols = 8, .type = "Table"},
        {.name = "flags", .addr = "4000", .rows = 4, .type = "Bits"},
    });
    // The other bin holds the first 10 rows of the table (the rest differ) and the flags twice.
    Bytes other = randomBytes(0x8000, 5);
    std::copy_n(bin.begin() + 0x5000, 80, other.begin() + 0x5100);
    std::copy_n(bin.begin() + 0x4000, 4, other.begin() + 0x100);
    std::copy_n(bin.begin() + 0x4000, 4, other.begin() + 0x7FFC); // the last 4 bytes
    PortedRows ported = portByBlocks(bin, "a", other, "b", def, {8, 10, 10});
    EXPECT_EQ(addresses(ported.def),
              (std::vector<std::string>{"fuel_table@5100", "flags@0100", "flags@7FFC"}));
    ported = portByBlocks(bin, "a", other, "b", def, {8, 11, 10});
    EXPECT_EQ(addresses(ported.def), (std::vector<std::string>{"flags@0100", "flags@7FFC"}));
}

TEST(ExplorerAutoDef, ProgressCountsTagsAndFalseCancelsTheRun) {
    const Bytes bin = randomBytes(0x8000, 6);
    std::vector<std::pair<int, int>> calls;
    const PortedRows ported =
        portByBlocks(bin, "a", bin, "a", a9lLikeDefinition(), {}, [&](int done, int total) {
            calls.emplace_back(done, total);
            return done < 2;
        });
    EXPECT_TRUE(ported.cancelled);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 6}, {2, 6}}));
    EXPECT_EQ(addresses(ported.def),
              (std::vector<std::string>{"maf_transfer@1000", "spark_base@2000"}));
}

TEST(ExplorerAutoDef, SensitivitiesComeFromTheSetupValuesAndNeverMakeAnEmptyBlock) {
    MemorySettingsStore store;
    Settings settings(store, "/program");
    const BlockSensitivity defaults = explorer::blockSensitivity(settings);
    EXPECT_EQ((std::vector<int>{defaults.scalar, defaults.table, defaults.function}),
              (std::vector<int>{8, 10, 10}));
    ASSERT_TRUE(settings.writeText(SettingsKey::Main, kConfigurationSection, "ScalarSens", "0"));
    ASSERT_TRUE(settings.writeText(SettingsKey::Main, kConfigurationSection, "TableSens", "3"));
    ASSERT_TRUE(settings.writeText(SettingsKey::Main, kConfigurationSection, "FunctionSens", "x"));
    const BlockSensitivity read = explorer::blockSensitivity(settings);
    EXPECT_EQ((std::vector<int>{read.scalar, read.table, read.function}),
              (std::vector<int>{1, 3, 1}));
}

// The files and the definition of one run.
struct PortedRowsOnDisk {
    explorer::AutoDefOutcome outcome;
    DefFile source;
};

// The whole command on files: bins, a definition and the link list in a folder.
class ExplorerAutoDefFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "definitions");
        bin = randomBytes(0x8000, 7);
        Bytes other = randomBytes(0x123, 8);
        other.insert(other.end(), bin.begin(), bin.end());
        writeBytes(binPath, bin);
        writeBytes(otherPath, other);
        ASSERT_TRUE(SaveDefFile(a9lLikeDefinition(), defPath));
        // The last link of the bin wins, whatever the case of its path.
        links.addLinkRow(binPath.string(), (dir / "definitions" / "old.def").string());
        links.addLinkRow(toUpper(binPath.string()), defPath.string());
    }

    TempDir dir;
    Bytes bin;
    std::filesystem::path binPath = dir / "a9l.bin";
    std::filesystem::path otherPath = dir / "a9l_2.bin";
    std::filesystem::path defPath = dir / "definitions" / "a9l.def";
    std::filesystem::path autoGenPath = dir / "definitions" / "auto_gen.def";
    DefLinkList links;
};

TEST_F(ExplorerAutoDefFiles, TheReportGoesBesideTheOtherBinAndAutoGenBesideTheDefinition) {
    const auto run = explorer::runAutoDef(binPath, otherPath, links, {}, kByteOrderFord);
    ASSERT_TRUE(run) << run.message();
    EXPECT_FALSE(run->cancelled);
    EXPECT_EQ(run->reportFile, dir / "a9l_2.TXT");
    EXPECT_EQ(run->defFile, autoGenPath);
    const Bytes reportBytes = readBytes(run->reportFile);
    const std::string report(reportBytes.begin(), reportBytes.end());
    const std::string head = "File1=" + binPath.string() + "  \nFile2=" + otherPath.string() +
                             "\n\nmaf_transfer   addr=1123  123+\n";
    EXPECT_EQ(report.substr(0, head.size()), head);
    EXPECT_NE(report.find("cal_levels   addr=125  123+\nStart    : "), std::string::npos);
    EXPECT_NE(report.find("\nEnd      : "), std::string::npos);
    EXPECT_NE(report.find("\nRead Time: 00:00:0"), std::string::npos);

    const auto saved = readDefinitionFile(autoGenPath);
    ASSERT_TRUE(saved) << saved.message();
    EXPECT_EQ(saved->cells(), run->def.cells());
    EXPECT_EQ(addresses(*saved),
              (std::vector<std::string>{"maf_transfer@1123", "spark_base@2123", "idle_rpm@3123",
                                        "flags@4123", "cal_levels@0125"}));
}

TEST_F(ExplorerAutoDefFiles, ACancelledRunLeavesTheEarlierFilesAsTheyWere) {
    writeBytes(autoGenPath, {'o', 'l', 'd'});
    const auto run = explorer::runAutoDef(binPath, otherPath, links, {}, kByteOrderFord,
                                          [](int, int) { return false; });
    ASSERT_TRUE(run) << run.message();
    EXPECT_TRUE(run->cancelled);
    EXPECT_EQ(readBytes(autoGenPath), (std::vector<unsigned char>{'o', 'l', 'd'}));
    EXPECT_FALSE(fileExists(dir / "a9l_2.TXT"));
}

TEST_F(ExplorerAutoDefFiles, ABinWithoutALinkOrAMissingOtherBinIsRefused) {
    const auto unlinked = explorer::runAutoDef(otherPath, binPath, links, {}, kByteOrderFord);
    ASSERT_FALSE(unlinked);
    EXPECT_NE(unlinked.message().find(otherPath.string()), std::string::npos);
    EXPECT_FALSE(explorer::runAutoDef(binPath, dir / "none.bin", links, {}, kByteOrderFord));
    EXPECT_FALSE(fileExists(autoGenPath));
}

// The bundled examples and their copies in other file layouts: the definitions' addresses
// are image offsets, so a copy of any layout holds every tag at its own address.
class ExplorerAutoDefLayouts : public ::testing::Test {
protected:
    static Bytes example(const char* name) {
        return readBytes(std::filesystem::path(CALVANE_SOURCE_DIR) / "examples/bins" / name);
    }

    std::filesystem::path place(const std::string& name, const Bytes& bytes) {
        writeBytes(dir / name, bytes);
        return dir / name;
    }

    // Links bin to a copy of a bundled definition and ports it to other.
    PortedRowsOnDisk port(const std::filesystem::path& bin, const std::filesystem::path& other,
                          const char* definition) {
        const std::filesystem::path def = dir / definition;
        std::filesystem::copy_file(std::filesystem::path(CALVANE_SOURCE_DIR) /
                                       "examples/definitions" / definition,
                                   def, std::filesystem::copy_options::overwrite_existing);
        DefLinkList links;
        links.addLinkRow(bin.string(), def.string());
        auto run = explorer::runAutoDef(bin, other, links, {}, kByteOrderFord);
        EXPECT_TRUE(run) << run.message();
        auto source = readDefinitionFile(def);
        EXPECT_TRUE(source) << source.message();
        return {run ? std::move(*run) : explorer::AutoDefOutcome{},
                source ? std::move(*source) : DefFile{}};
    }

    TempDir dir;
};

// How the ported rows of an identical copy stand against the definition, as "NAME@ADDR":
// tags holding bytes in the image without a row at their own address, and rows put anywhere
// else. Rows that hold no bytes are not searched.
struct OwnAddresses {
    std::vector<std::string> missing;
    std::vector<std::string> elsewhere;
};

OwnAddresses ownAddresses(const PortedRowsOnDisk& ported, std::size_t imageLength) {
    std::set<std::pair<std::string, std::uint32_t>> own;
    OwnAddresses result;
    for (int r = 1; r <= ported.source.tagCount(); ++r) {
        const TagDef tag = ported.source.readTagFields(r);
        own.emplace(tag.name, tag.addr);
    }
    std::set<std::pair<std::string, std::uint32_t>> found;
    for (int r = 1; r <= ported.outcome.def.tagCount(); ++r) {
        const TagDef row = ported.outcome.def.readTagFields(r);
        found.emplace(row.name, row.addr);
        if (!own.count({row.name, row.addr}))
            result.elsewhere.push_back(row.name + "@" + hexAddr(row.addr));
    }
    for (int r = 1; r <= ported.source.tagCount(); ++r) {
        const TagDef tag = ported.source.readTagFields(r);
        const bool holdsBytes =
            tag.rows > 0 && tag.cols > 0 && tag.addr + tag.extent() <= imageLength;
        if (holdsBytes && !found.count({tag.name, tag.addr}))
            result.missing.push_back(tag.name + "@" + hexAddr(tag.addr));
    }
    return result;
}

void expectEveryTagAtItsOwnAddressOnly(const PortedRowsOnDisk& ported, std::size_t imageLength) {
    const OwnAddresses found = ownAddresses(ported, imageLength);
    EXPECT_EQ(found.missing, std::vector<std::string>{});
    EXPECT_EQ(found.elsewhere, std::vector<std::string>{});
    EXPECT_EQ(ported.outcome.def.tagCount(), ported.source.tagCount());
}

TEST_F(ExplorerAutoDefLayouts, EveryFileOfOneBankPortsEveryTagToItsOwnAddress) {
    const Bytes bank = example("eec4_a9l.bin");
    ASSERT_EQ(bank.size(), 0xE000u);
    // The 64 KB chip holds the bank at 0x2000 behind 8 KB of erased memory; the 256 KB dump
    // repeats the chip four times.
    Bytes chip(0x2000, 0xFF);
    chip.insert(chip.end(), bank.begin(), bank.end());
    Bytes dump;
    for (int copy = 0; copy < 4; ++copy)
        dump.insert(dump.end(), chip.begin(), chip.end());
    const std::vector<std::filesystem::path> files = {
        place("a9l_56k.bin", bank), place("a9l_64k.bin", chip), place("a9l_256k.bin", dump),
        place("a9l_bundled_64k.bin", example("eec4_a9l_64k.bin"))};
    for (const auto& from : files)
        for (const auto& to : files) {
            SCOPED_TRACE(from.filename().string() + " to " + to.filename().string());
            expectEveryTagAtItsOwnAddressOnly(port(from, to, "A9L.def"), 0xE000);
        }
}

TEST_F(ExplorerAutoDefLayouts, AFourBankBinAndItsCopyPortEveryTagToItsOwnAddress) {
    const auto bin = place("eec5_four_bank.bin", example("eec5_four_bank.bin"));
    const auto copy = place("eec5_four_bank_copy.bin", example("eec5_four_bank.bin"));
    const PortedRowsOnDisk ported = port(bin, copy, "QZX41.def");
    expectEveryTagAtItsOwnAddressOnly(ported, 0x38000);
    // The report speaks of image addresses too: every distance is 0.
    const Bytes report = readBytes(ported.outcome.reportFile);
    const std::string text(report.begin(), report.end());
    EXPECT_NE(text.find("addr="), std::string::npos);
    for (std::size_t at = text.find("addr="); at != std::string::npos;
         at = text.find("addr=", at + 1))
        EXPECT_EQ(text.substr(text.find("  ", at), 5), "  0-\n") << text.substr(at, 30);
}

// A real four-bank bin (banks 0, 1, 8, 9 as 64 KB blocks) and its copy: the calibration
// pointer table in bank 8 and a block of each calibration it points to in bank 1, at their
// image addresses.
TEST_F(ExplorerAutoDefLayouts, ARealFourBankBinAndItsCopyPortEveryTagToItsOwnAddress) {
    const std::filesystem::path real = std::filesystem::path(CALVANE_REALDATA_DIR) / "CBR2.bin";
    if (!fileExists(real))
        GTEST_SKIP() << "real images not available";
    const auto bin = place("cbr2.bin", readBytes(real));
    const auto copy = place("cbr2_copy.bin", readBytes(real));
    DefFile def =
        makeDef({{.name = "cal_pointers", .addr = "62", .size = 2, .cols = 8, .type = "Table"}});
    for (const std::uint32_t pointer : {0x2444, 0x26E6, 0x3896, 0x44AA, 0x536C, 0x593A, 0x75C8}) {
        TextGrid::Row row = def.cells().row(1);
        row[colNAME] = "cal_" + hexAddr(pointer);
        row[colADDR] = hexAddr(0xE000 + pointer - 0x2000); // bank 1's slot
        row[colROWS] = "8";
        def.cells().appendRow(std::move(row));
    }
    def.rebuildIndexes();
    const std::filesystem::path defPath = dir / "cbr2.def";
    ASSERT_TRUE(SaveDefFile(def, defPath));
    DefLinkList links;
    links.addLinkRow(bin.string(), defPath.string());
    auto run = explorer::runAutoDef(bin, copy, links, {}, kByteOrderFord);
    ASSERT_TRUE(run) << run.message();
    auto source = readDefinitionFile(defPath);
    ASSERT_TRUE(source) << source.message();
    expectEveryTagAtItsOwnAddressOnly({std::move(*run), std::move(*source)}, 0x38000);
}

} // namespace
} // namespace calvane::test
