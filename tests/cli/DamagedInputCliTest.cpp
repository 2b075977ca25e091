// calvane-cli on damaged files, paths that are not files, whole-chip dumps and files whose
// banks are not recognised.

#include "../core/support/DamagedContainers.h"
#include "defs/Scramble.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace calvane {
namespace {

using test::CliRun;
using test::readBytes;
using test::writeBytes;

// Fixture over CliFolderTest: dir, path() and cli() come from it, and write() and expectRefused()
// put files in dir and run the commands on them there.
class CliDamage : public test::CliFolderTest {
protected:
    // Copies the Bytes into the unsigned-char vector that writeBytes takes, so containers from the
    // damage helpers and from scrambleBytes are written exactly as they are.
    void write(const std::string& name, const Bytes& bytes) {
        writeBytes(dir / name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    // Exit 1 and exactly one line on stderr that names the file.
    void expectRefused(const std::vector<std::string>& words, const std::string& file,
                       const std::string& what) {
        // words needs two or more entries, because the failure message indexes words[1]. Every
        // caller here passes at least two.
        const CliRun run = cli(words);
        EXPECT_EQ(run.status, 1) << words[0] << " " << words[1] << ": " << what;
        // Counting '\n' holds the refusal to a single line. An empty stderr, a message with no
        // newline or a second message all fail here.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << ": " << run.err;
        EXPECT_NE(run.err.find(file), std::string::npos) << what << ": " << run.err;
    }
};

TEST_F(CliDamage, DamagedContainersAreRefusedByDefShowDefLoadAndLinkList) {
    // Each Damage carries a container damaged at one field (plain) and a description (what) that
    // labels every failure.
    for (const test::Damage& d : test::damagedAtEveryField()) {
        write("damaged.def", d.plain);
        // The same damage in scrambled form must be refused as well, not only the plain container.
        write("scrambled.def", scrambleBytes(d.plain));
        // The snapshot is taken before any command runs, so the check after the loop catches def
        // load writing to a file it refused.
        const auto before = readBytes(dir / "damaged.def");
        for (const char* def : {"damaged.def", "scrambled.def"}) {
            expectRefused({"def", "show", def}, def, d.what);
            expectRefused({"def", "load", def}, def, d.what);
        }
        EXPECT_EQ(readBytes(dir / "damaged.def"), before) << d.what << ": def load rewrote it";
        // The same damaged bytes under a link-list name, for link list to read through --links.
        write("eec_def.cfg", d.plain);
        expectRefused({"link", "list", "--links", "eec_def.cfg"}, "eec_def.cfg", d.what);
    }
}

TEST_F(CliDamage, PathsThatAreNotFilesAreRefused) {
    // A folder whose name ends in .bin, so the name gives nothing away: each command must find out
    // for itself that it is not a file.
    std::filesystem::create_directories(dir / "folder.bin");
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"identify", "folder.bin"},
             {"layout", "folder.bin"},
             {"image", "folder.bin", "-o", "out.img"},
             {"burn", "folder.bin", "--tunes", "."},
             {"swap", "folder.bin"},
             {"def", "show", "folder.bin"},
             {"def", "load", "folder.bin"},
             {"def", "import", "folder.bin", "-o", "x.def"},
             {"def", "unscramble", "folder.bin", "-o", "x"},
             {"def", "scramble", "folder.bin"},
             {"link", "list", "--links", "folder.bin"},
         }) {
        // expectRefused only checks that the path is named. The second run of the same words
        // checks the wording.
        expectRefused(words, "folder.bin", "a folder");
        EXPECT_NE(cli(words).err.find("is a folder"), std::string::npos) << words[0];
    }
    // No command removed or replaced the folder, and image wrote no output after refusing its
    // input.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.img"));
}

// A 256 KB dump: three equal 64 KB blocks and, in block 2, the 64 KB layout of an EEC-IV
// calibration: its bank starts at block offset 0x2000 with the reset entry FF FA.
std::vector<unsigned char> chipDump(unsigned char repeatedByte) {
    // 0x40000 bytes is 262144, the length layout is expected to print. Every byte outside the bank
    // keeps the fill.
    std::vector<unsigned char> dump(0x40000, repeatedByte);
    // These 0xE000 bytes go to 0x22000, which is block 2 at 0x20000 plus 0x2000. The bank
    // therefore ends at 0x30000, exactly where block 2 ends.
    std::vector<unsigned char> bank(0xE000);
    // Values from 0 to 30 that change from byte to byte, so the bank differs from the fill.
    for (std::size_t i = 0; i < bank.size(); ++i)
        bank[i] = static_cast<unsigned char>(i * 7 % 31);
    bank[0] = 0xFF; // reset entry
    bank[1] = 0xFA;
    bank[2] = 0x21; // marker 0x4521
    bank[3] = 0x45;
    std::copy(bank.begin(), bank.end(), dump.begin() + 0x22000);
    return dump;
}

TEST_F(CliDamage, AWholeChipDumpOpensAsItsCalibration) {
    // Two fills, so the bank has to be found whether or not the rest of the chip reads 0xFF.
    for (const unsigned char repeated : {0xFF, 0x5A}) {
        const auto dump = chipDump(repeated);
        writeBytes(dir / "chip.bin", dump);
        const CliRun layout = cli({"layout", "chip.bin"});
        ASSERT_EQ(layout.status, 0) << layout.err;
        EXPECT_NE(layout.out.find("length: 262144\n"), std::string::npos) << layout.out;
        // The image is the 0xE000-byte bank, taken out of its place in the dump.
        EXPECT_NE(layout.out.find("image: E000\nrearranged: yes\nrecognised: yes\n"),
                  std::string::npos)
            << layout.out;

        ASSERT_EQ(cli({"image", "chip.bin", "-o", "chip.img"}).status, 0);
        const auto image = readBytes(dir / "chip.img");
        ASSERT_EQ(image.size(), 0xE000u);
        // The image must match, byte for byte, the bank as it was copied in at 0x22000.
        EXPECT_TRUE(std::equal(image.begin(), image.end(), dump.begin() + 0x22000))
            << "repeated byte " << int(repeated);
    }
}

TEST_F(CliDamage, LayoutSaysWhenTheBanksAreNotRecognised) {
    // Four banks by its head words (FF FA 27 FE) and 0x38000 bytes, but no bank signature.
    std::vector<unsigned char> file(0x38000);
    // i % 251 repeats every 251 bytes, and 0xE000 = 57344 leaves 116 when divided by 251, so a 56
    // KB shift never lines the pattern up. The % 32 keeps every byte between 0 and 31.
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<unsigned char>(i % 251 % 32); // no 56 KB block repeats
    const unsigned char head[] = {0xFF, 0xFA, 0x27, 0xFE};
    // The head words overwrite only the first four bytes; the rest of the file keeps the pattern.
    std::copy(std::begin(head), std::end(head), file.begin());
    writeBytes(dir / "odd.bin", file);
    const CliRun layout = cli({"layout", "odd.bin"});
    ASSERT_EQ(layout.status, 0) << layout.err;
    // 0x38000 = 4 × 0xE000. The image reported is the whole file, left in its own order.
    EXPECT_NE(layout.out.find("banks: 4\n"), std::string::npos) << layout.out;
    EXPECT_NE(layout.out.find("image: 38000\nrearranged: no\nrecognised: no\n"), std::string::npos)
        << layout.out;
}

TEST_F(CliDamage, ImportOfTheHeaderRowAloneMakesAHeaderOnlyDefinition) {
    std::string header;
    // Joins the column names with tabs, with no tab before the first name.
    for (std::size_t c = 0; c < kDefColumnNames.size(); ++c)
        header += std::string(c ? "\t" : "") + std::string(kDefColumnNames[c]);
    // Binary mode keeps the single '\n' as written. The file holds the header row and no data row.
    std::ofstream(path("header.tsv"), std::ios::binary) << header << "\n";
    const CliRun imported = cli({"def", "import", "header.tsv", "-o", "empty.def"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The written size is pinned, so any change to what a header-only definition holds shows up
    // here.
    EXPECT_EQ(readBytes(dir / "empty.def").size(), 8590u);
    // def show prints the header row back and nothing after it.
    EXPECT_EQ(cli({"def", "show", "empty.def"}).out, header + "\n");
}

} // namespace
} // namespace calvane
