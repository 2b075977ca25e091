// Runs `calvane-cli checksum` as a user would: the state of real and synthetic bins, and the
// corrected bin that --fix writes.

#include "../core/support/ByteDifferences.h"
#include "../core/support/SyntheticBin.h"
#include "support/CliRunner.h"

#include "defs/DefFile.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::putWord;

const std::filesystem::path kRealData = CALVANE_REALDATA_DIR;

std::uint16_t sumWords(const Bytes& bytes, std::size_t end) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < end; i += 2)
        sum += bytes[i] | (bytes[i + 1] << 8);
    return static_cast<std::uint16_t>(sum);
}

// A 56 KB EEC-IV bin whose words from CPU 0x2000 to 0x9FFF sum to 0 through CPU 0x200A.
Bytes eecIvBin() {
    Bytes bin = test::makeFile(0xE000);
    const std::uint16_t word = static_cast<std::uint16_t>(bin[0x0A] | (bin[0x0B] << 8));
    putWord(bin, 0x0A, static_cast<std::uint16_t>(word - sumWords(bin, 0x8000)));
    return bin;
}

// A 16-bit value raised by 0x0101, so that both bytes of the correction word must follow.
void raiseWord(Bytes& bytes, std::size_t at) {
    putWord(bytes, at, static_cast<std::uint16_t>((bytes[at] | (bytes[at + 1] << 8)) + 0x0101));
}

class ChecksumCli : public test::CliFolderTest {
protected:
    std::string write(const std::string& name, const Bytes& bytes) {
        test::writeBytes(dir / name, bytes);
        return name;
    }
};

TEST_F(ChecksumCli, PrintsTheStateOfRealBins) {
    struct Case {
        const char* file;
        const char* out;
    };
    const Case cases[] = {
        {"A9L.BIN", "rule: EEC-IV\nrange: 2000\u20139FFF\ncorrection: 000A\n"
                    "state: checksum OK (2000\u20139FFF)\n"},
        {"CBR2.bin", "rule: EEC-V\nrange: banks 8,1,0,9\ncorrection: E004\n"
                     "state: checksum OK (banks 8,1,0,9)\n"},
        {"12AF_NGIC9A5.256k.bin", "rule: EEC-V AU\nrange: banks 8,1,0,9 AU\ncorrection: E004\n"
                                  "state: checksum OK (banks 8,1,0,9 AU)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path bin = kRealData / c.file;
        if (!std::filesystem::exists(bin))
            GTEST_SKIP() << c.file << " not available";
        const test::CliRun run = cli({"checksum", bin.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(ChecksumCli, PrintsTheStateOfSyntheticBins) {
    Bytes edited = eecIvBin();
    edited[0x1234] ^= 0x08;
    struct Case {
        const char* what;
        Bytes bin;
        std::vector<std::string> options;
        const char* out;
    };
    const Case cases[] = {
        {"balanced",
         eecIvBin(),
         {},
         "rule: EEC-IV\nrange: 2000\u20139FFF\ncorrection: 000A\n"
         "state: checksum OK (2000\u20139FFF)\n"},
        {"edited",
         edited,
         {},
         "rule: none\nrange: -\ncorrection: -\nstate: checksum not recognised\n"},
        {"edited, rule named",
         edited,
         {"--rule", "eec-iv:9FFF"},
         "rule: EEC-IV\nrange: 2000\u20139FFF\ncorrection: 000A\n"
         "state: checksum wrong (2000\u20139FFF)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> words = {"checksum", write("test.bin", c.bin)};
        words.insert(words.end(), c.options.begin(), c.options.end());
        const test::CliRun run = cli(words);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// A bin edited elsewhere: its sum is off, so its rule is named; the written bin differs from it
// in the correction word alone and reads as OK.
TEST_F(ChecksumCli, FixWritesTheBinWithOnlyTheCorrectionWordChanged) {
    Bytes edited = eecIvBin();
    // A 16-bit value raised by 0x0101, so that both bytes of the correction word follow.
    raiseWord(edited, 0x5000);
    write("edited.bin", edited);

    const test::CliRun run =
        cli({"checksum", "edited.bin", "--rule", "eec-iv:9FFF", "--fix", "-o", "fixed.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "rule: EEC-IV\nrange: 2000\u20139FFF\ncorrection: 000A\n"
                       "state: checksum OK (2000\u20139FFF)\n");
    const Bytes fixed = test::readBytes(dir / "fixed.bin");
    ASSERT_EQ(fixed.size(), edited.size());
    EXPECT_EQ(test::differences(edited, fixed), (std::set<std::size_t>{0x0A, 0x0B}));
    EXPECT_EQ(sumWords(fixed, 0x8000), 0);
    EXPECT_NE(cli({"checksum", "fixed.bin"}).out.find("state: checksum OK (2000\u20139FFF)"),
              std::string::npos);
}

// An NGIC9 bin edited by one byte elsewhere: --fix with its rule named restores the sum by the
// two bytes of bank 1's CPU 0x2004, which this layout keeps at file offset 0x12004.
TEST_F(ChecksumCli, FixOfAnAustralianBinChangesBank1sCorrectionWordInTheFile) {
    const std::filesystem::path real = kRealData / "12AF_NGIC9A5.256k.bin";
    if (!std::filesystem::exists(real))
        GTEST_SKIP() << real << " not available";
    Bytes edited = test::readBytes(real);
    // Bank 1 CPU 0x26DC raised by 0x0101, so that both bytes of the correction word follow.
    raiseWord(edited, 0x126DC);
    write("edited.bin", edited);
    EXPECT_NE(cli({"checksum", "edited.bin"}).out.find("checksum not recognised"),
              std::string::npos);

    const test::CliRun run =
        cli({"checksum", "edited.bin", "--rule", "eec-v-au", "--fix", "-o", "fixed.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("state: checksum OK (banks 8,1,0,9 AU)"), std::string::npos);
    const Bytes fixed = test::readBytes(dir / "fixed.bin");
    ASSERT_EQ(fixed.size(), edited.size());
    EXPECT_EQ(test::differences(edited, fixed), (std::set<std::size_t>{0x12004, 0x12005}));
    EXPECT_NE(cli({"checksum", "fixed.bin"}).out.find("rule: EEC-V AU\n"), std::string::npos);
}

// A bin whose rule is not known is never written; wrong usage says so.
TEST_F(ChecksumCli, RefusesWhatItCannotFix) {
    Bytes edited = eecIvBin();
    edited[0x5000] ^= 0x11;
    write("edited.bin", edited);
    write("two.bin", test::twoBankSlotFile());
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {{"checksum", "edited.bin", "--fix", "-o", "out.bin"}, 1, "checksum not recognised"},
        {{"checksum", "two.bin", "--rule", "eec-v", "--fix", "-o", "out.bin"},
         1,
         "does not hold the banks of an EEC-V checksum"},
        {{"checksum", "edited.bin", "--fix"}, 2, "--fix needs -o OUT"},
        {{"checksum", "edited.bin", "-o", "out.bin"}, 2, "-o is only for --fix"},
        {{"checksum", "edited.bin", "--rule", "eec-iv:8FFF"}, 2, "--rule takes"},
        {{"checksum", "missing.bin"}, 1, "missing.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[1] + " " + c.words.back());
        const test::CliRun run = cli(c.words);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
    }
}

// `tag set` edits as the data editor does: a bin whose checksum was recognised as read gets its
// correction word set again (unless KeepChecksum is off); any other bin changes in the cell alone.
TEST_F(ChecksumCli, TagSetKeepsTheChecksumOfABinThatHadOne) {
    DefFile def;
    def.cells().resize(2, kDefColumnCount);
    const std::pair<DefColumn, const char*> cells[] = {{colNAME, "tps_closed_volts"},
                                                       {colADDR, "5000"},
                                                       {colSIZE, "2"},
                                                       {colXSIGN, "0"},
                                                       {colXBP, "0"},
                                                       {colROWS, "1"},
                                                       {colCOLS, "1"},
                                                       {colTYPE, "Scalar"},
                                                       {colXMULT, "0.0048875855"}};
    for (const auto& [col, text] : cells)
        def.cells().setCell(1, col, text);
    ASSERT_TRUE(SaveDefFile(def, dir / "tps.def"));
    Bytes unbalanced = eecIvBin();
    unbalanced[0x6000] ^= 0x40;

    struct Case {
        const char* what;
        Bytes bin;
        const char* keep;
        std::vector<std::size_t> changed; // besides the two bytes of the cell
        std::uint16_t sum;                // of the words from CPU 0x2000 to 0x9FFF
    };
    const Case cases[] = {
        {"recognised", eecIvBin(), "1", {0x0A, 0x0B}, 0},
        {"recognised, KeepChecksum off", eecIvBin(), "0", {}, 0xFFFF},
        {"not recognised", unbalanced, "1", {}, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(cli({"settings", "set", "KeepChecksum", c.keep}).status, 0);
        write("in.bin", c.bin);
        // 1.5 V at 5/1023 V a count lies between 306 and 307 counts: the step it is past, 0x0132.
        const test::CliRun run = cli({"tag", "set", "in.bin", "tps.def", "tps_closed_volts", "0",
                                      "0", "1.5", "-o", "out.bin"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Bytes out = test::readBytes(dir / "out.bin");
        ASSERT_EQ(out.size(), c.bin.size());
        EXPECT_EQ(out[0x5000] | (out[0x5001] << 8), 0x0132);
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i] != c.bin[i] && i != 0x5000 && i != 0x5001)
                changed.push_back(i);
        EXPECT_EQ(changed, c.changed);
        if (c.sum == 0)
            EXPECT_EQ(sumWords(out, 0x8000), 0);
        else
            EXPECT_NE(sumWords(out, 0x8000), 0);
    }
}

} // namespace
} // namespace calvane
