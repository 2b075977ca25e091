// Runs `calvane-cli hex` as a user would: small files made here, and an example bin with
// its definition.

#include "../core/support/TempDir.h"
#include "support/CliRunner.h"
#include "util/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace calvane {
namespace {

using test::readBytes;
using test::runCli;
using test::TempDir;
using test::writeBytes;
using HexRun = test::CliRun;

// Example files are read in place in the source tree.
const std::string kExamples = std::string(CALVANE_SOURCE_DIR) + "/examples";

// Runs in its own TempDir rather than in a CliFolderTest. hex() puts the subcommand in front of
// every command.
class HexCli : public ::testing::Test {
protected:
    void SetUp() override {
        // 40 bytes: FF AA in row 0000, FF AA split across the end of row 0010, the word
        // 1234 (bytes 34 12) in row 0020.
        std::vector<unsigned char> bytes(40, 0x00);
        // Row 0000 holds FF AA at 2 and 3. Byte 31 = 0x1F is the last byte of row 0010, and byte
        // 32 = 0x20 is the first of row 0020.
        bytes[2] = 0xFF;
        bytes[3] = 0xAA;
        bytes[31] = 0xFF;
        bytes[32] = 0xAA;
        bytes[34] = 0x34;
        bytes[35] = 0x12;
        // 0xEE is the file's last byte, with no byte after it.
        bytes[39] = 0xEE;
        writeBytes(dir / "small.bin", bytes);
    }

    HexRun hex(std::vector<std::string> words) {
        words.insert(words.begin(), "hex");
        // runCli runs in the TempDir, so file names are taken relative to it.
        return runCli(dir.path(), words);
    }

    TempDir dir;
};

TEST_F(HexCli, SearchPrintsTheOffsetsOfMatchingRows) {
    struct Case {
        std::vector<std::string> words;
        const char* out;
    };
    // Rows are named by where a match starts, so FF AA at 0x1F counts for 0010 though it ends in
    // 0020. --word turns AAFF into bytes FF AA and 1234 into 34 12, wherever the flag stands.
    // Without it, 1234 needs 12 34, which is absent. Lowercase text finds nothing, and EE00 would
    // need a byte after the last one.
    const std::vector<Case> cases = {
        {{"small.bin", "FFAA"}, "0000\n0010\n"},
        {{"--word", "small.bin", "AAFF"}, "0000\n0010\n"},
        {{"small.bin", "1234", "--word"}, "0020\n"},
        {{"small.bin", "1234"}, ""},
        {{"small.bin", "ffaa"}, ""},
        {{"small.bin", "EE00"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"search"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const HexRun run = hex(words);
        EXPECT_EQ(run.status, 0) << c.words[1] << run.err;
        EXPECT_EQ(run.out, c.out) << c.words[1];
        // A search that finds nothing still exits with 0 and leaves stderr empty.
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(HexCli, TipAtARowEndAndAtTheFileEnd) {
    const HexRun rowEnd = hex({"tip", "small.bin", "1F"});
    EXPECT_EQ(rowEnd.status, 0) << rowEnd.err;
    // At 0x1F the byte is 0xFF = 255. The word takes 0xAA from 0x20 as its high byte: 0xAAFF =
    // 43775.
    EXPECT_EQ(rowEnd.out, "Addr:001F Byte: 00255 Word: 043775\n");
    // At 0x27, the last byte, there is no high byte, so the word is just 0xEE = 238.
    EXPECT_EQ(hex({"tip", "small.bin", "27"}).out, "Addr:0027 Byte: 00238 Word: 000238\n");
    EXPECT_EQ(hex({"tip", "small.bin", "0"}).out, "Addr:0000 Byte: 00000 Word: 000000\n");
}

TEST_F(HexCli, FailuresNameTheFileAndWrongUsageExitsWith2) {
    // The cases are missing files, an offset of 0x28 = 40 (one past the last byte), an offset too
    // large to hold, and a missing definition. Each exits with 1, prints one stderr line naming
    // the file, and prints nothing on stdout.
    const std::vector<std::pair<std::vector<std::string>, std::string>> failing = {
        {{"search", "none.bin", "FF"}, "none.bin"},
        {{"tip", "none.bin", "0"}, "none.bin"},
        {{"tip", "small.bin", "28"}, "small.bin"},
        {{"tip", "small.bin", "FFFFFFFFFFFFFFFFFFFF"}, "small.bin"},
        {{"tip", "small.bin", "0", "--def", "none.def"}, "none.def"},
    };
    for (const auto& [words, named] : failing) {
        const HexRun run = hex(words);
        EXPECT_EQ(run.status, 1) << words[0] << " " << words[2];
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // These usage errors exit with 2. They are: no subcommand, an unknown one, a missing or extra
    // argument, an unknown option, an offset that is not bare hex (zz, or 0x10 with its prefix),
    // and --def with no value.
    const std::vector<std::vector<std::string>> usage = {
        {},
        {"frob"},
        {"search", "small.bin"},
        {"search", "small.bin", "FF", "extra"},
        {"search", "small.bin", "FF", "--bogus"},
        {"tip", "small.bin"},
        {"tip", "small.bin", "zz"},
        {"tip", "small.bin", "0x10"},
        {"tip", "small.bin", "10", "--def"},
    };
    for (const auto& words : usage) {
        const HexRun run = hex(words);
        // The message names the last word, or (nothing) for the empty command.
        EXPECT_EQ(run.status, 2) << (words.empty() ? "(nothing)" : words.back());
        EXPECT_FALSE(run.err.empty());
    }
}

TEST_F(HexCli, ExampleBinWithItsDefinition) {
    const std::string bin = kExamples + "/bins/eec4_a9l.bin";
    const std::string def = kExamples + "/definitions/A9L.def";
    const auto bytes = readBytes(bin);
    ASSERT_EQ(bytes.size(), 0xE000u);
    // A snapshot of the definition, compared after the tips to show that hex only reads it.
    const auto defBefore = readBytes(def);

    // x_spark_rpm starts at 7430; the word there is read low byte first.
    const HexRun tip = hex({"tip", bin, "7430", "--def", def});
    EXPECT_EQ(tip.status, 0) << tip.err;
    // The byte is padded to 5 digits and the word to 6, followed by the tag whose cells hold the
    // address.
    EXPECT_EQ(tip.out, strprintf("Addr:7430 Byte: %05d Word: %06d Tag:x_spark_rpm\n", bytes[0x7430],
                                 bytes[0x7430] | bytes[0x7431] << 8));
    // 12 × 2 cells of 2 bytes: its last byte is 745F, and y_spark_load starts at 7460.
    EXPECT_NE(hex({"tip", bin, "745F", "--def", def}).out.find("Tag:x_spark_rpm\n"),
              std::string::npos);
    // 0x7430 + 0x30 = 0x7460 is the first byte past x_spark_rpm and the first byte of
    // y_spark_load.
    EXPECT_NE(hex({"tip", bin, "7460", "--def", def}).out.find("Tag:y_spark_load\n"),
              std::string::npos);
    // Offset 0 lies in no tag, and without --def no tag is looked up at all.
    EXPECT_EQ(hex({"tip", bin, "0", "--def", def}).out.find("Tag:"), std::string::npos);
    EXPECT_EQ(hex({"tip", bin, "7430"}).out.find("Tag:"), std::string::npos);
    EXPECT_EQ(readBytes(def), defBefore) << "the definition is read, never rewritten";

    // Four bytes across the end of row 7420; every row holding them starts a listed match.
    const std::string text =
        strprintf("%02X%02X%02X%02X", bytes[0x742E], bytes[0x742F], bytes[0x7430], bytes[0x7431]);
    std::string expected;
    // Builds the expected list the way the search reports it. Each 16-byte row in which at least
    // one full match starts is listed once, in order; the break after a row's first match keeps it
    // to once. at + 4 stays inside the file, and a match may run into the next row.
    for (std::size_t row = 0; row < bytes.size(); row += 16)
        for (std::size_t at = row; at < row + 16; ++at)
            if (at + 4 <= bytes.size() &&
                std::equal(bytes.begin() + at, bytes.begin() + at + 4, bytes.begin() + 0x742E)) {
                expected += hexAddr(static_cast<std::uint32_t>(row)) + "\n";
                break;
            }
    const HexRun search = hex({"search", bin, text});
    EXPECT_EQ(search.status, 0) << search.err;
    EXPECT_EQ(search.out, expected);
    // 0x742E lies in row 7420, so that row is always among the matches.
    EXPECT_NE(search.out.find("7420\n"), std::string::npos);

    // The two bytes at 7430, given high byte first. --word reads them as one word and finds it at
    // 7430.
    const HexRun word =
        hex({"search", bin, strprintf("%02X%02X", bytes[0x7431], bytes[0x7430]), "--word"});
    EXPECT_NE(word.out.find("7430\n"), std::string::npos) << word.out;
}

} // namespace
} // namespace calvane
