// Runs the calvane-cli executable as a user would and checks its output, files and exit status.

#include "defs/DefFile.h"
#include "defs/PlainContainer.h"
#include "defs/Scramble.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace calvane {
namespace {

using test::CliRun;
using test::readBytes;
using test::writeBytes;

// The tests name their files relative to the folder that cli() runs in and read results back
// through dir or path(), so each run reads and writes only in the fixture's folder.
class Cli : public test::CliFolderTest {};

// A single EEC-IV bank of 56 KB, erased, carrying the A9L marker and key.
std::vector<unsigned char> singleBank() {
    // 0xE000 is 57344 bytes, the length that layout reports, with every byte 0xFF except the ones
    // set below.
    std::vector<unsigned char> bank(0xE000, 0xFF);
    // Words are stored low byte first, so bytes 2 and 3 holding 0x22 and 0x06 read as the word
    // 0x0622; identify names this bank A9L.
    bank[2] = 0x22; // marker 0x0622
    bank[3] = 0x06;
    bank[10] = 0xDE; // key 0xECDE
    bank[11] = 0xEC;
    // Stored low byte first as 0x34, 0x12; the image test below checks that --byte-order 0 gives
    // these two bytes in the other order.
    bank[0x100] = 0x34; // a word 0x1234 to watch the byte order
    bank[0x101] = 0x12;
    return bank;
}

// Every malformed command line must exit with status 2 and write something to stderr, while --help
// exits 0 and names each command as a substring of its text.
TEST_F(Cli, UsageErrorsExitWith2AndHelpListsEveryCommand) {
    const std::vector<std::vector<std::string>> usage = {
        {},
        {"frobnicate"},
        {"identify"},
        {"identify", "a", "b"},
        {"image", "x.bin"},
        {"image", "x.bin", "-o", "y", "--byte-order", "7"},
        {"def"},
        {"def", "explode", "x"},
        {"link", "find"},
        {"link", "list", "--bogus", "1"},
        {"burn", "x.bin"},
    };
    for (const auto& words : usage) {
        const CliRun run = cli(words);
        // An empty command line has no words[0], so the message falls back to a fixed label.
        EXPECT_EQ(run.status, 2) << (words.empty() ? "(nothing)" : words[0]);
        EXPECT_FALSE(run.err.empty());
    }
    const CliRun help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command :
         {"identify", "layout", "image", "burn", "swap", "def show", "def load", "def import",
          "def unscramble", "def scramble", "link list", "link find", "link add"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

// junk.def begins with readable text followed by three stray bytes, and short.cfg holds only two
// bytes, so both exist but cannot be read.
TEST_F(Cli, MissingOrDamagedInputFailsWithOneLineNamingTheFile) {
    writeBytes(path("junk.def"), {'C', 'A', 'L', 'V', 'A', 'N', 'E', 1, 2, 3});
    writeBytes(path("short.cfg"), {9, 9});
    const std::vector<std::vector<std::string>> failing = {
        {"identify", "none.bin"},
        {"layout", "none.bin"},
        {"image", "none.bin", "-o", "o.bin"},
        {"burn", "none.bin", "--tunes", "."},
        {"swap", "none.bin"},
        {"def", "show", "junk.def"},
        {"def", "load", "junk.def"},
        {"def", "show", "none.def"},
        {"link", "list", "--links", "short.cfg"},
    };
    // Each failure must exit 1 with exactly one newline on stderr, so the message is a single
    // line.
    for (const auto& words : failing) {
        const CliRun run = cli(words);
        EXPECT_EQ(run.status, 1) << words[0] << " " << words[1];
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // The file sits at a different word for each command: link gives it last, after --links,
        // and def gives it after the subcommand. For example, {"def", "show", "junk.def"} checks
        // for words[2], "junk.def".
        const std::string named = words[0] == "link"  ? words.back()
                                  : words[0] == "def" ? words[2]
                                                      : words[1];
        EXPECT_NE(run.err.find(named), std::string::npos) << named << ": " << run.err;
    }
}

TEST_F(Cli, IdentifyAndLayoutOfASingleBank) {
    writeBytes(path("car.bin"), singleBank());
    const CliRun id = cli({"identify", "car.bin"});
    EXPECT_EQ(id.status, 0);
    EXPECT_EQ(id.out, "A9L\n");

    // An all-zero 32 KB file carries no marker or key that identify recognises.
    std::vector<unsigned char> unknown(0x8000, 0x00);
    writeBytes(path("unknown.bin"), unknown);
    EXPECT_EQ(cli({"identify", "unknown.bin"}).out, "Not Found\n");

    const CliRun layout = cli({"layout", "car.bin"});
    EXPECT_EQ(layout.status, 0);
    // The length 57344 is 0xE000, so the image is E000 bytes, and each bank offset of -1 means
    // that bank is absent.
    EXPECT_EQ(layout.out, "length: 57344\nbanks: 1\nwds: no\nbank0: -1\nbank1: -1\nbank8: -1\n"
                          "bank9: -1\nimage: E000\nrearranged: yes\nrecognised: yes\n"
                          "rule: one bank padded to 56 KB\n");
}

TEST_F(Cli, ImageAppliesTheByteOrder) {
    // 0x2000 bytes of 0xFF in front of the 0xE000-byte bank make 0x10000 bytes, a 64 KB chip.
    std::vector<unsigned char> chip(0x2000, 0xFF);
    const auto bank = singleBank();
    chip.insert(chip.end(), bank.begin(), bank.end()); // a 64 KB chip image
    writeBytes(path("chip.bin"), chip);

    ASSERT_EQ(cli({"image", "chip.bin", "-o", "ford.img"}).status, 0);
    const auto ford = readBytes(path("ford.img"));
    ASSERT_EQ(ford.size(), 0xE000u);
    // With no --byte-order the image drops the leading 0x2000 bytes and keeps the bank exactly as
    // written.
    EXPECT_EQ(ford, bank);

    // --byte-order 0 exchanges the bytes of each word, so the 0x34, 0x12 at offset 0x100 comes out
    // as 0x12, 0x34.
    ASSERT_EQ(cli({"image", "chip.bin", "-o", "gm.img", "--byte-order", "0"}).status, 0);
    const auto gm = readBytes(path("gm.img"));
    ASSERT_EQ(gm.size(), 0xE000u);
    EXPECT_EQ(gm[0x100], 0x12);
    EXPECT_EQ(gm[0x101], 0x34);
}

TEST_F(Cli, BurnWritesTheImagesOfTheLayoutAndSwapAppendsSuffix) {
    writeBytes(path("car.bin"), singleBank());
    std::filesystem::create_directory(dir / "tunes");
    // For a single bank, burn writes only car_mtv.bin, a 64 KB file whose offset 2 holds the
    // bank's byte 2 and whose last byte is 0xFF; it writes no car_mts.bin.
    const CliRun burn = cli({"burn", "car.bin", "--tunes", "tunes"});
    ASSERT_EQ(burn.status, 0) << burn.err;
    EXPECT_NE(burn.out.find("car_mtv.bin"), std::string::npos);
    EXPECT_EQ(burn.out.find("car_mts.bin"), std::string::npos);
    const auto mtv = readBytes(dir / "tunes" / "car_mtv.bin");
    ASSERT_EQ(mtv.size(), 0x10000u);
    EXPECT_EQ(mtv[2], 0x22);
    EXPECT_EQ(mtv[0xFFFF], 0xFF);
    EXPECT_FALSE(std::filesystem::exists(dir / "tunes" / "car_mts.bin"));

    // swap exchanges each pair of bytes, leaves an odd last byte where it is, and writes to the
    // input name followed by _swap. For example, 1,2,3,4,5 becomes 2,1,4,3,5.
    writeBytes(path("odd.bin"), {1, 2, 3, 4, 5});
    const CliRun swap = cli({"swap", "odd.bin"});
    ASSERT_EQ(swap.status, 0) << swap.err;
    EXPECT_EQ(readBytes(dir / "odd.bin_swap"), (std::vector<unsigned char>{2, 1, 4, 3, 5}));
}

TEST_F(Cli, DefinitionImportShowUnscrambleAndScramble) {
    std::string tsv;
    // The header is every entry of kDefColumnNames joined by tabs, so it stays correct whatever
    // the column count.
    for (std::size_t c = 0; c < kDefColumnNames.size(); ++c)
        tsv += std::string(c ? "\t" : "") + std::string(kDefColumnNames[c]);
    tsv +=
        "\nspark_table\t1A00\t1\t1\t0\t1\t0\t10\t12\tRPM\trpm\t1900\tLOAD\t%\t1920\tTable\t0.5\t1"
        "\t1\n";
    tsv += "rev_limit\t2000\t2\r\n"; // short row, Windows line end
    std::ofstream(path("rows.tsv"), std::ios::binary) << tsv;

    // The output is named mine.DEF even though -o gives mine.txt, and import prints that name; the
    // test reads the file under the printed name.
    const CliRun imported = cli({"def", "import", "rows.tsv", "-o", "mine.txt"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "mine.DEF\n");
    EXPECT_TRUE(IsScrambledDef(path("mine.DEF")));
    const auto scrambledBefore = readBytes(path("mine.DEF"));

    const CliRun shown = cli({"def", "show", "mine.DEF"});
    ASSERT_EQ(shown.status, 0);
    std::istringstream lines(shown.out);
    std::string header, first, second, extra;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(header.substr(0, 14), "NAME\tADDR\tSIZE");
    EXPECT_EQ(first.substr(0, 17), "spark_table\t1A00\t");
    // A short row is padded with empty columns: three filled fields and 16 empty ones are 18 tabs,
    // the same 19 columns as the full first row.
    EXPECT_EQ(second, "rev_limit\t2000\t2" + std::string(16, '\t'));
    EXPECT_FALSE(std::getline(lines, extra));
    EXPECT_EQ(readBytes(path("mine.DEF")), scrambledBefore); // show never writes

    ASSERT_EQ(cli({"def", "unscramble", "mine.DEF", "-o", "plain.bin"}).status, 0);
    const auto plain = readBytes(path("plain.bin"));
    // The scrambled size is 8208 plus twice the plain size; for example, a plain file of 1000
    // bytes would scramble to 10208 bytes.
    EXPECT_EQ(scrambledBefore.size(), 8208 + 2 * plain.size());

    const CliRun notScrambled = cli({"def", "unscramble", "plain.bin", "-o", "x"});
    EXPECT_EQ(notScrambled.status, 1);
    EXPECT_NE(notScrambled.err.find("This file is already UNENCRYPTED!"), std::string::npos);

    // With no -o, scramble rewrites the file in place and reproduces the original bytes exactly. A
    // second scramble exits 1 and leaves the file as it was.
    ASSERT_EQ(cli({"def", "scramble", "plain.bin"}).status, 0);
    EXPECT_EQ(readBytes(path("plain.bin")), scrambledBefore);
    const CliRun again = cli({"def", "scramble", "plain.bin"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(readBytes(path("plain.bin")), scrambledBefore);
}

TEST_F(Cli, ImportRefusesAWrongHeader) {
    // A header of two columns does not match the column names, so import must exit 1, name the
    // file and write no output.
    std::ofstream(path("bad.tsv")) << "NAME\tADDR\n";
    const CliRun run = cli({"def", "import", "bad.tsv", "-o", "x.def"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("bad.tsv"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.def"));
}

// A plain container with a misspelt tag name: show leaves the file plain, while load prints the
// corrected name and saves the file back scrambled.
TEST_F(Cli, DefLoadConvertsAPlainFileAndSavesCorrectedNames) {
    DefFile def;
    def.cells().setCell(1, colNAME, "rear_axel_ratio");
    def.cells().setCell(1, colADDR, "2040");
    writeBytes(path("plain.def"), def.plainContainer());

    const CliRun shown = cli({"def", "show", "plain.def"});
    EXPECT_NE(shown.out.find("rear_axel_ratio"), std::string::npos);
    EXPECT_FALSE(IsScrambledDef(path("plain.def")));

    const CliRun loaded = cli({"def", "load", "plain.def"});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("rear_axle_ratio\t2040"), std::string::npos);
    EXPECT_TRUE(IsScrambledDef(path("plain.def")));
    EXPECT_NE(cli({"def", "show", "plain.def"}).out.find("rear_axle_ratio"), std::string::npos);
}

TEST_F(Cli, DefShowRefusesOtherColumnCounts) {
    // The grid is scrambled as a valid container but has 20 columns, which both show and load
    // refuse, naming the count.
    TextGrid twenty(2, 20);
    const Bytes bytes = scrambleBytes(encodeContainer(twenty));
    writeBytes(path("twenty.def"), std::vector<unsigned char>(bytes.begin(), bytes.end()));
    for (const char* sub : {"show", "load"}) {
        const CliRun run = cli({"def", sub, "twenty.def"});
        EXPECT_EQ(run.status, 1) << sub;
        EXPECT_NE(run.err.find("20 columns"), std::string::npos) << run.err;
    }
}

TEST_F(Cli, LinkListAddFindAndList) {
    const CliRun created = cli({"link", "list"});
    ASSERT_EQ(created.status, 0) << created.err;
    // The first listing with no links file creates eec_def.cfg in the folder and prints the header
    // followed by one empty row.
    EXPECT_EQ(created.out, "EEC IV or V BINARY FILE\tDEFINITION FILE\n\t\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "eec_def.cfg"));

    ASSERT_EQ(cli({"link", "add", "/bins/a.bin", "/defs/a.def"}).status, 0);
    ASSERT_EQ(cli({"link", "add", "/bins/A.BIN", "/defs/b.def"}).status, 0);
    // Lookup ignores case, and of the two entries that match, the later one's definition is
    // printed. A bin with no link prints 0, and the list keeps both entries in the order they were
    // added.
    EXPECT_EQ(cli({"link", "find", "/BINS/a.bin"}).out, "/defs/b.def\n");
    EXPECT_EQ(cli({"link", "find", "/bins/none.bin"}).out, "0\n");
    EXPECT_EQ(cli({"link", "list"}).out, "EEC IV or V BINARY FILE\tDEFINITION FILE\n"
                                         "/bins/a.bin\t/defs/a.def\n/bins/A.BIN\t/defs/b.def\n");

    // --links points at a separate file, so a link added there is not found in the default
    // eec_def.cfg.
    ASSERT_EQ(cli({"link", "add", "x.bin", "x.def", "--links", "other.cfg"}).status, 0);
    EXPECT_EQ(cli({"link", "find", "x.bin", "--links", "other.cfg"}).out, "x.def\n");
    EXPECT_EQ(cli({"link", "find", "x.bin"}).out, "0\n");
}

} // namespace
} // namespace calvane
