// Runs `calvane-cli pointers` and `calvane-cli report` as a user would, on small bins made
// here with planted pointer tables and instructions, and on the shared real images.

#include "../core/support/SyntheticBin.h"
#include "support/CliRunner.h"

#include "analysis/AnalysisReports.h"
#include "analysis/ByteCompare.h"
#include "analysis/DumpMaf.h"
#include "analysis/FindDlog.h"
#include "analysis/FindFuel.h"
#include "analysis/FindGear.h"
#include "analysis/FindIdle.h"
#include "analysis/FindInjectorSlopes.h"
#include "analysis/FindLimiters.h"
#include "analysis/FindMaf.h"
#include "analysis/FindRegLoads.h"
#include "analysis/FindSpark.h"
#include "analysis/FindTxt.h"
#include "analysis/FindWot.h"
#include "defs/DefFile.h"
#include "editor/TagTree.h"
#include "image/BinImage.h"
#include "util/Format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

namespace calvane {
namespace {

using test::putBytes;
using test::putWord;
using test::slurp;

// Tests that use this folder skip themselves when it is absent.
const std::filesystem::path kRealData = CALVANE_REALDATA_DIR;
const std::filesystem::path kExamples = std::string(CALVANE_SOURCE_DIR) + "/examples";

// Every run sees the settings of its own folder, never the user's.
class AnalysisCli : public test::CliFolderTest {
protected:
    // The overwrite flag replaces any inherited value, so "settings set" runs write under this
    // test's folder; TearDown removes the variable instead of restoring an earlier value.
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    // Returns the bare name, which the tests pass to cli as a path relative to the test folder.
    std::string write(const std::string& name, const Bytes& bytes) {
        test::writeBytes(dir / name, bytes);
        return name;
    }
    // The absolute form, for reports whose printed path the CLI gives in full.
    std::string full(const std::string& name) const { return (dir.path() / name).string(); }
};

// The words in order REG_F0 to REG_FE, as the expected output lists them.
const std::uint16_t kA9lPointers[8] = {0x8C00, 0x8E5A, 0x8FD6, 0x93A8,
                                       0x9430, 0x97A8, 0x9A7E, 0x9E5A};

// One EEC-IV bank with the A9L pointer words at 0x22, as the example bin holds them.
Bytes eecivBank() {
    // 0xE000 is 57344 bytes, the length the byte-compare note below reports for an EEC-IV image;
    // the words fill 0x22 through 0x31.
    Bytes bank = test::makeFile(0xE000);
    for (std::size_t k = 0; k < 8; ++k)
        putWord(bank, 0x22 + 2 * k, kA9lPointers[k]);
    return bank;
}

// Two EEC-V banks in slot order with 0x0108 at `marker` and pointers behind it, the first
// one 0x1F00 (below the bank: its base wraps to FF00).
Bytes eecvBanks(std::size_t marker) {
    Bytes image = test::twoBankSlotFile();
    // The words go right after the marker, so a marker at 0x60 puts the table at 0x62.
    putWord(image, marker, 0x0108);
    const std::uint16_t words[8] = {0x1F00, 0x2444, 0x26E6, 0x3896, 0x44AA, 0x536C, 0x593A, 0x75C8};
    for (std::size_t k = 0; k < 8; ++k)
        putWord(image, marker + 2 + 2 * k, words[k]);
    return image;
}

TEST_F(AnalysisCli, PointersPrintTheTableOfTheImagesBankLayout) {
    struct Case {
        const char* what;
        Bytes bin;
        const char* out;
    };
    // In the EEC-V cases the first four words map to E000 plus base (FF00 gives 1DF00) and the
    // last four to 10000 plus base (24AA gives 104AA); EEC-IV maps each word to word minus 2000 in
    // both columns.
    const std::vector<Case> cases = {
        {"one EEC-IV bank: the table at 0x22, offsets CPU - 2000", eecivBank(),
         "convention: EEC-IV\ntable: 0022\n"
         "REG_F0 8C00 base 6C00 image 6C00\nREG_F2 8E5A base 6E5A image 6E5A\n"
         "REG_F4 8FD6 base 6FD6 image 6FD6\nREG_F6 93A8 base 73A8 image 73A8\n"
         "REG_F8 9430 base 7430 image 7430\nREG_FA 97A8 base 77A8 image 77A8\n"
         "REG_FC 9A7E base 7A7E image 7A7E\nREG_FE 9E5A base 7E5A image 7E5A\n"},
        {"EEC-V with 0108 at 0x60: the table at 0x62, bank 1 at E000", eecvBanks(0x60),
         "convention: EEC-V\ntable: 0062\n"
         "REG_F0 1F00 base FF00 image 1DF00\nREG_F2 2444 base 0444 image E444\n"
         "REG_F4 26E6 base 06E6 image E6E6\nREG_F6 3896 base 1896 image F896\n"
         "REG_F8 44AA base 24AA image 104AA\nREG_FA 536C base 336C image 1136C\n"
         "REG_FC 593A base 393A image 1193A\nREG_FE 75C8 base 55C8 image 135C8\n"},
        {"EEC-V with 0108 only at 0xE060: the table at 0xE062", eecvBanks(0xE060),
         "convention: EEC-V\ntable: E062\n"
         "REG_F0 1F00 base FF00 image 1DF00\nREG_F2 2444 base 0444 image E444\n"
         "REG_F4 26E6 base 06E6 image E6E6\nREG_F6 3896 base 1896 image F896\n"
         "REG_F8 44AA base 24AA image 104AA\nREG_FA 536C base 336C image 1136C\n"
         "REG_FC 593A base 393A image 1193A\nREG_FE 75C8 base 55C8 image 135C8\n"},
    };
    // Every case rewrites the same case.bin, so nothing is left over from an earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = cli({"pointers", write("case.bin", c.bin)});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(AnalysisCli, PointersOfAnEecvImageWithoutTheMarkerFail) {
    // With no marker at any probed offset, the message lists all four offsets in the order they
    // are tried.
    const auto run = cli({"pointers", write("none.bin", test::twoBankSlotFile())});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "calvane-cli: none.bin: no calibration pointer table: none of 0x60, "
                       "0x28060, 0xE060, 0x22060 holds 0108\n");
}

TEST_F(AnalysisCli, PointersReadTheImageInTheStoredByteOrder) {
    // A bin saved by a GM-order tool: every word's bytes swapped. With the byte order set to
    // GM the editor swaps them back, and so does the command.
    Bytes swapped = eecivBank();
    // Swaps each byte pair; the image length is even, so no byte is left unpaired.
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    write("gm.bin", swapped);
    // This writes to the config folder SetUp chose, and the next run reads the setting from there.
    ASSERT_EQ(cli({"settings", "set", "main:Configuration/ByteConfig", "0"}).status, 0);
    const auto run = cli({"pointers", "gm.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Checking the first and last rows is enough to show that every word was read back in Ford
    // order.
    EXPECT_NE(run.out.find("REG_F0 8C00 base 6C00"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("REG_FE 9E5A base 7E5A"), std::string::npos) << run.out;
}

TEST_F(AnalysisCli, PointersOfTheRealImages) {
    if (!std::filesystem::exists(kRealData))
        GTEST_SKIP() << "no real images at " << kRealData;
    struct Case {
        const char* bin;
        const char* table;
        const char* words;
    };
    const Case cases[] = {
        {"A9L.BIN", "0022", "8C00 8E5A 8FD6 93A8 9430 97A8 9A7E 9E5A"},
        {"CBR2.bin", "0062", "2060 2444 26E6 3896 44AA 536C 593A 75C8"},
        {"12AF_NGIC9A5.256k.bin", "0062", "2060 26DC 3518 497E 5178 58CA 5D2C 7ED6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bin);
        const auto run = cli({"pointers", (kRealData / c.bin).string()});
        ASSERT_EQ(run.status, 0) << run.err;
        // The first line holds the convention and the second the table; from each later line,
        // characters 7 to 10 are the word, for example "8C00" in "REG_F0 8C00 base …".
        std::istringstream lines(run.out);
        std::string line;
        std::getline(lines, line);
        std::getline(lines, line);
        EXPECT_EQ(line, std::string("table: ") + c.table);
        std::string words;
        while (std::getline(lines, line))
            words += (words.empty() ? "" : " ") + line.substr(7, 4);
        EXPECT_EQ(words, c.words);
    }
}

// The spark finder on an NGIC9 bin adds each load's offset to REG_F8's real pointer (5178, bank
// 1: image 0x11178), not to the junk a file shown as read gives.
TEST_F(AnalysisCli, SparkReferencesOfAnAustralianBinUseItsCalibrationPointer) {
    const std::filesystem::path bin = kRealData / "12AF_NGIC9A5.256k.bin";
    if (!std::filesystem::exists(bin))
        GTEST_SKIP() << bin << " not available";
    const auto run = cli({"report", "spark", bin.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream report(dir.path() / "spark.txt");
    // Captures each reference's offset and address; for instance an offset of 70 with an address
    // of 111E8 gives the 0x11178 that is expected.
    const std::regex reference(R"(\d+ code: [0-9A-F]+  offset: ([0-9A-F]+)  addr: ([0-9A-F]+) *)");
    std::size_t references = 0;
    for (std::string line; std::getline(report, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, reference))
            continue;
        ++references;
        EXPECT_EQ(std::stoul(m[2], nullptr, 16) - std::stoul(m[1], nullptr, 16), 0x11178u) << line;
    }
    // Requiring at least one reference keeps the loop from passing when it checks nothing.
    EXPECT_GT(references, 0u);
}

// ---- report ------------------------------------------------------------------------------

using namespace analysis;

Bytes exampleBin(const std::string& name) {
    return test::readBytes(kExamples / "bins" / name);
}

// Takes the bytes by value, so the caller's copy stays unplanted.
Bytes withBytes(Bytes bytes, std::size_t offset, const Bytes& what) {
    putBytes(bytes, offset, what);
    return bytes;
}

// The image and definition as the editor holds them, for the reports the tests expect.
BinImage heldImage(const std::filesystem::path& bin) {
    // The load result is dereferenced without a check, so every bin given here must load.
    return std::move(*BinImage::load(bin, kByteOrderFord));
}
DefFile heldDefinition(const std::filesystem::path& def) {
    DefFile read = std::move(*readDefinitionFile(def));
    read.FixTagNames();
    lowerCaseTagNames(read);
    return read;
}

// regex_match must cover a whole line, which is why patterns end in ".*" or " *"; each matching
// line adds one.
std::size_t matchingLines(const std::string& text, const std::string& pattern) {
    const std::regex line(pattern);
    std::istringstream lines(text);
    std::size_t count = 0;
    for (std::string l; std::getline(lines, l);)
        count += std::regex_match(l, line);
    return count;
}

class ReportCli : public AnalysisCli {
protected:
    // An example bin with an instruction planted, in the test folder.
    std::filesystem::path plantedExample(const std::string& name, std::size_t offset,
                                         const Bytes& instruction) {
        // Writes into the test folder and returns the full path; with no bytes the example is
        // copied unchanged.
        write(name, withBytes(exampleBin(name), offset, instruction));
        return dir.path() / name;
    }
    std::filesystem::path exampleDef(const std::string& name) const {
        return kExamples / "definitions" / name;
    }
};

TEST_F(ReportCli, ListingsAreWrittenWhereTheEditorWritesThem) {
    const auto a9l = plantedExample("eec4_a9l.bin", 0x100, {0xA3, 0xF4, 0x24, 0x30});
    const auto x3z = plantedExample("eec5_two_bank.bin", 0x200,
                                    {0xA3, 0xF8, 0x70, 0x40, 0x00, 0x9B, 0xF6, 0x02, 0x00});
    const DefFile a9lDef = heldDefinition(exampleDef("A9L.def"));
    const DefFile x3zDef = heldDefinition(exampleDef("X3Z.def"));
    const BinImage a9lImage = heldImage(a9l);
    const BinImage x3zImage = heldImage(x3z);
    struct Case {
        std::string name;
        std::filesystem::path bin;
        std::filesystem::path def;
        std::string printed; // the path printed, as the report names it
        std::string expected;
        std::string line; // one line of it, the counter left open
    };
    // Each expected text comes from calling the library function on the image as held, so the
    // CLI's file must equal it byte for byte; the line pattern then checks that the planted
    // instruction is listed.
    const std::vector<Case> cases = {
        {"asm-eecv", x3z, exampleDef("X3Z.def"), full("eec5_two_bank.TXT"),
         AsmTrendsEecv(x3zImage.imageBytes(), x3z, x3zDef).text,
         R"(  \d\d 0200  ld REG_40,\$70\[REG_F8\]  F4E0  spark_base_table)"},
        {"asm-eeciv", a9l, exampleDef("A9L.def"), "asm.txt",
         AsmTrendsEeciv(a9lImage.imageBytes(), a9l, a9lDef).report.text,
         R"(  \d\d 0100  ld REG_30,\$24\[REG_F4\]  6FFA  y_fuel_load)"},
        {"reg00-cmpb", x3z, exampleDef("X3Z.def"), "asm.txt",
         Reg00CmpbLoads(x3zImage.imageBytes(), x3z, x3zDef).text,
         R"(  \d\d 0205  cmpb REG_00,\$0002\[REG_F6\]  F36A data=0x[0-9A-F]{2} idle_rpm_neutral)"},
        {"add45", a9l, exampleDef("A9L.def"), full("eec4_a9l.bin_add45"),
         Add45Loads(a9lImage.imageBytes(), a9l, a9lDef).text, "Code: .*"},
        {"jump", a9l, exampleDef("A9L.def"), "jump.txt",
         JumpTableDirList(a9lImage.imageBytes()).text,
         "No jump table found: no C9 with CA three bytes on in the image."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run =
            cli({"report", c.name, c.bin.filename().string(), "--def", c.def.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.printed + "\n");
        // When printed is absolute, operator/ yields printed alone, so full and relative names
        // both resolve.
        const std::string written = slurp(dir.path() / c.printed);
        EXPECT_EQ(written, c.expected);
        EXPECT_GE(matchingLines(written, c.line), 1u) << written;
    }
}

TEST_F(ReportCli, TheDefinitionDefaultsToTheLinkedOneOrNone) {
    const auto bin = plantedExample("eec4_a9l.bin", 0x100, {0xA3, 0xF4, 0x24, 0x30});
    const std::string line = R"(  \d\d 0100  ld REG_30,\$24\[REG_F4\]  6FFA  )";
    // No link list: an empty definition names nothing.
    ASSERT_EQ(cli({"report", "asm-eeciv", "eec4_a9l.bin"}).status, 0);
    EXPECT_EQ(matchingLines(slurp(dir / "asm.txt"), line), 1u);
    // A report run must not create the link list as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir / "eec_def.cfg"));
    // Linked (by its full path, as the editor opens it): the linked definition names it.
    ASSERT_EQ(cli({"link", "add", bin.string(), exampleDef("A9L.def").string()}).status, 0);
    const auto run = cli({"report", "asm-eeciv", "eec4_a9l.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(matchingLines(slurp(dir / "asm.txt"), line + "y_fuel_load"), 1u);
}

TEST_F(ReportCli, PortDefWritesTheReportBesideTheBinAndAScrambledAutoGenDef) {
    // The second bin's calibration moved up by 0x40.
    Bytes moved = exampleBin("eec5_two_bank.bin");
    // Each word is read low byte first and raised by 0x40, so a word stored as 60 20 becomes 20A0.
    for (std::size_t k = 0; k < 8; ++k)
        putWord(
            moved, 0x62 + 2 * k,
            static_cast<std::uint16_t>((moved[0x62 + 2 * k] | moved[0x63 + 2 * k] << 8) + 0x40));
    std::filesystem::create_directory(dir / "bins");
    test::writeBytes(dir / "bins" / "moved.bin", moved);
    test::writeBytes(dir / "bins" / "x3z.bin", exampleBin("eec5_two_bank.bin"));
    const auto def = exampleDef("X3Z.def");

    const auto run = cli(
        {"report", "port-def", "bins/x3z.bin", "--other", "bins/moved.bin", "--def", def.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The report is printed in full beside the first bin, and the definition is printed relative,
    // in the current folder.
    EXPECT_EQ(run.out, full("bins/asm.txt") + "\nauto_gen.def\n");
    const PortedDefinition expected = PortDefinition(
        heldImage(dir / "bins" / "x3z.bin").imageBytes(), dir.path() / "bins" / "x3z.bin",
        heldImage(dir / "bins" / "moved.bin").imageBytes(), dir.path() / "bins" / "moved.bin",
        heldDefinition(def));
    EXPECT_EQ(slurp(dir / "bins" / "asm.txt"), expected.report.text);
    auto written = readDefinitionRows(dir / "auto_gen.def");
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_TRUE(written->scrambled);
    EXPECT_TRUE(written->rows == expected.def.cells());
    int shifted = 0;
    // Row 0 is left out of the search; spark_base_table was at F4E0 in the asm-eecv listing, and
    // the 0x40 move takes it to F520.
    for (int r = 1; r < written->rows.rowCount(); ++r)
        if (written->rows.cell(r, colNAME) == "spark_base_table") {
            EXPECT_EQ(written->rows.cell(r, colADDR), "F520");
            ++shifted;
        }
    EXPECT_EQ(shifted, 1);
}

TEST_F(ReportCli, ToolsReadTheirInputFiles) {
    const auto bin = plantedExample("eec4_a9l.bin", 0, {});
    const BinImage image = heldImage(bin);
    const DefFile def = heldDefinition(exampleDef("A9L.def"));
    // The switch case expects the two lines with names ending in _sw to be kept and "rpm 2" to be
    // dropped.
    const std::string listing = "  2100: a1 00 9e 34      ld    REG_34,#$9E00\n  2104: ff nop\n";
    write("a9l.lst", Bytes(listing.begin(), listing.end()));
    const std::string text = "  3A10: ac_sw   equ 0x1A\nrpm 2\nfan_sw 1\n";
    write("a9l.txt", Bytes(text.begin(), text.end()));
    std::filesystem::create_directory(dir / "others");
    // The others folder holds only an unchanged copy of the example, so it is the single file
    // listed, with its eight pointer words.
    test::writeBytes(dir / "others" / "SAME.BIN", exampleBin("eec4_a9l.bin"));
    struct Case {
        std::vector<std::string> words;
        std::string printed;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"loom", "--input", "a9l.lst"},
         full("a9l.lst_lst"),
         ParseLoomListing(listing, dir.path() / "a9l.lst", image.imageBytes(), def).text},
        {{"switch", "--input", "a9l.txt"}, "switch.txt", "  3A10: ac_sw   equ 0x1A\nfan_sw 1\n"},
        {{"like-processors"},
         "idlocate.txt",
         LikeProcessorsInFolder(image.imageBytes(), dir.path(), kByteOrderFord).text},
        {{"like-processors", "--folder", "others"},
         "idlocate.txt",
         "Files Found that match ID=0622\n\nSAME.BIN\n- 8C00  - 8E5A  - 8FD6  - 93A8  - 9430  "
         "- 97A8  - 9A7E  - 9E5A  \n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front() + " " + c.printed);
        std::vector<std::string> words = {"report", c.words.front(), "eec4_a9l.bin", "--def",
                                          exampleDef("A9L.def").string()};
        // Options follow the fixed words "report", name, bin and --def.
        words.insert(words.end(), c.words.begin() + 1, c.words.end());
        const auto run = cli(words);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.printed + "\n");
        EXPECT_EQ(slurp(dir.path() / c.printed), c.expected);
    }
}

TEST_F(ReportCli, FindersAreWrittenUnderTheirNames) {
    // A REG_F8 indexed load for the spark finder; the other finders find what the example holds.
    const auto x3z = plantedExample("eec5_two_bank.bin", 0x200, {0xA3, 0xF8, 0x70, 0x40});
    // other.bin is left unplanted, so byte-compare finds the bytes planted at 0x200.
    test::writeBytes(dir / "other.bin", exampleBin("eec5_two_bank.bin"));
    const std::string listing = "  2100: ld REG_30,$10[REG_F8]\n  2104: cmpb R30, F8,\n";
    write("x3z.lst", Bytes(listing.begin(), listing.end()));
    const BinImage image = heldImage(x3z);
    const BinImage other = heldImage(dir / "other.bin");
    const DefFile def = heldDefinition(exampleDef("X3Z.def"));
    const ImageBytes bytes = image.imageBytes();
    struct Case {
        std::vector<std::string> words;
        Report expected;
    };
    const std::vector<Case> cases = {
        {{"inj"}, FindInjectorSlopes(bytes, x3z)},
        {{"maf"}, FindMafTransferFunction(bytes, x3z)},
        {{"maf-dump"}, *DumpMafToXyText(bytes, def)},
        {{"spark"}, FindSparkData(bytes, x3z, def)},
        {{"fuel"}, FindFuelData(bytes, x3z, def)},
        {{"gear"}, FindGearRatio(bytes, x3z)},
        {{"idle"}, FindIdle(bytes, x3z)},
        {{"reg-f4"}, FindRegLoads(LoadRegister::F4, bytes, x3z, def)},
        {{"reg-fe"}, FindRegLoads(LoadRegister::FE, bytes, x3z, def)},
        {{"limiters"}, FindTorqueAndSpeedLimiters(bytes)},
        {{"wot"}, FindWotShiftPoints(bytes)},
        {{"dlog"}, FindDlogAdChannels(bytes, x3z)},
        {{"byte-compare", "--other", "other.bin"}, ByteCompare(bytes, other.imageBytes(), def)},
        {{"txt-f4", "--input", "x3z.lst"}, FindTxt(TxtFilter::RegF4, listing)},
        {{"txt-f8", "--input", "x3z.lst"}, FindTxt(TxtFilter::RegF8Spark, listing)},
        {{"txt-fe", "--input", "x3z.lst"}, FindTxt(TxtFilter::RegFeSpark, listing)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        std::vector<std::string> words = {"report", c.words.front(), "eec5_two_bank.bin", "--def",
                                          exampleDef("X3Z.def").string()};
        words.insert(words.end(), c.words.begin() + 1, c.words.end());
        const auto run = cli(words);
        ASSERT_EQ(run.status, 0) << run.err;
        // Relative names land in the current folder; the fuel report beside the bin.
        EXPECT_EQ(run.out, c.expected.file.string() + "\n");
        // A relative report name lands in the test folder; an absolute one (the fuel report)
        // replaces the folder part.
        const std::filesystem::path file = dir.path() / c.expected.file;
        EXPECT_EQ(slurp(file), c.expected.text);
    }
    // The spark reference planted above is among the lines.
    EXPECT_NE(slurp(dir / "spark.txt").find("spark_base_table"), std::string::npos)
        << slurp(dir / "spark.txt");
    // The planted difference: the open bin differs from the other at the planted bytes.
    EXPECT_NE(slurp(dir / "chgs.txt").find(" Addr: 00200 "), std::string::npos)
        << slurp(dir / "chgs.txt");
}

// A second bin of 256 bytes is padded to 56 KB when loaded; only the bytes its file holds are
// compared, and the report says by how much the lengths differ.
TEST_F(ReportCli, ByteCompareWithAShorterBinComparesOnlyTheBytesItsFileHolds) {
    const std::filesystem::path real = kRealData / "A9L.BIN";
    if (!std::filesystem::exists(real))
        GTEST_SKIP() << real << " not available";
    const Bytes a9l = test::readBytes(real);
    write("a9l.bin", a9l);
    // 57344 minus 256 is the 57088 that the note reports.
    write("a9l_256.bin", Bytes(a9l.begin(), a9l.begin() + 256));
    const std::string note = "Lengths differ: this image holds 57344 bytes, the other 256 (57088 "
                             "fewer); only the first 256 bytes are compared\n";
    const auto run = cli({"report", "byte-compare", "a9l.bin", "--other", "a9l_256.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(slurp(dir / "chgs.txt"), note);

    // The other way round, with one of the 256 bytes changed: that byte alone is listed.
    Bytes cut(a9l.begin(), a9l.begin() + 256);
    // Flipping every bit makes sure the byte differs; the expected line puts the cut image's byte
    // as From and the full image's as To.
    cut[0x80] ^= 0xFF;
    write("a9l_256.bin", cut);
    const auto back = cli({"report", "byte-compare", "a9l_256.bin", "--other", "a9l.bin"});
    ASSERT_EQ(back.status, 0) << back.err;
    const std::string text = slurp(dir / "chgs.txt");
    const std::string expected =
        "Lengths differ: this image holds 256 bytes, the other 57344 (57088 more); only the "
        "first 256 bytes are compared\n" +
        strprintf(" Addr: 00080 From: %02X To: %02X Unknown Tag\n", cut[0x80], a9l[0x80]);
    // Only the tail is compared, since the text may hold more before it; min keeps the start from
    // going below zero when the text is shorter than expected.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), expected.size())), expected);
}

TEST_F(ReportCli, WrongUseAndUnreadableInputsAreRefused) {
    write("eec4_a9l.bin", exampleBin("eec4_a9l.bin"));
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string err;
    };
    // Usage errors exit with 2 and an exact message; a missing file exits with 1, and only its
    // name is looked for in the message.
    const std::vector<Case> cases = {
        {{"report", "asm", "eec4_a9l.bin"},
         2,
         "calvane-cli report: unknown report asm (add45, asm-eeciv, asm-eecv, byte-compare, "
         "dlog, fuel, gear, idle, inj, jump, like-processors, limiters, loom, maf, maf-dump, "
         "port-def, reg-f4, reg-fe, reg00-cmpb, spark, switch, txt-f4, txt-f8, txt-fe, wot)\n(see "
         "calvane-cli "
         "--help)\n"},
        {{"report", "port-def", "eec4_a9l.bin"},
         2,
         "calvane-cli report: option --other is required\n(see calvane-cli --help)\n"},
        // Checked before the bin is read.
        {{"report", "loom", "missing.bin"},
         2,
         "calvane-cli report: option --input is required\n(see calvane-cli --help)\n"},
        {{"report", "jump", "missing.bin"}, 1, ""},
        {{"report", "switch", "eec4_a9l.bin", "--input", "missing.txt"}, 1, ""},
        {{"report", "asm-eeciv", "eec4_a9l.bin", "--def", "missing.def"}, 1, ""},
    };
    for (const Case& c : cases) {
        // Every case has at least three words, so indexes 1 and 2 exist.
        SCOPED_TRACE(c.words[1] + " " + c.words[2]);
        const auto run = cli(c.words);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        if (c.status == 2)
            EXPECT_EQ(run.err, c.err);
        else
            EXPECT_NE(run.err.find("missing"), std::string::npos) << run.err;
    }
    // None of the refused runs may leave a report behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "asm.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "switch.txt"));
}

} // namespace
} // namespace calvane
