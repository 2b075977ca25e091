// Runs `calvane-cli pointers` and `calvane-cli report` as a user would, on small bins made
// here with planted pointer tables and instructions, and on the shared real images.

#include "../core/support/SyntheticBin.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace calvane {
namespace {

using test::putBytes;
using test::putWord;
using test::slurp;

const std::filesystem::path kRealData = CALVANE_REALDATA_DIR;

// Every run sees the settings of its own folder, never the user's.
class AnalysisCli : public test::CliFolderTest {
protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    std::string write(const std::string& name, const Bytes& bytes) {
        test::writeBytes(dir / name, bytes);
        return name;
    }
    std::string full(const std::string& name) const { return (dir.path() / name).string(); }
};

const std::uint16_t kA9lPointers[8] = {0x8C00, 0x8E5A, 0x8FD6, 0x93A8,
                                       0x9430, 0x97A8, 0x9A7E, 0x9E5A};

// One EEC-IV bank with the A9L pointer words at 0x22, as the example bin holds them.
Bytes eecivBank() {
    Bytes bank = test::makeFile(0xE000);
    for (std::size_t k = 0; k < 8; ++k)
        putWord(bank, 0x22 + 2 * k, kA9lPointers[k]);
    return bank;
}

// Two EEC-V banks in slot order with 0x0108 at `marker` and pointers behind it, the first
// one 0x1F00 (below the bank: its base wraps to FF00).
Bytes eecvBanks(std::size_t marker) {
    Bytes image = test::twoBankSlotFile();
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = cli({"pointers", write("case.bin", c.bin)});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(AnalysisCli, PointersOfAnEecvImageWithoutTheMarkerFail) {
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
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    write("gm.bin", swapped);
    ASSERT_EQ(cli({"settings", "set", "main:Configuration/ByteConfig", "0"}).status, 0);
    const auto run = cli({"pointers", "gm.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bin);
        const auto run = cli({"pointers", (kRealData / c.bin).string()});
        ASSERT_EQ(run.status, 0) << run.err;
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

} // namespace
} // namespace calvane
