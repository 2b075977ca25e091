/*
 * Tests reading and writing of the update control file. It holds a header line, one version line,
 * and one line per program file with its name, size, SHA-256 digest and an optional mode. Parsing
 * returns either the control or a failure whose message names the line and the defect. Formatting
 * and parsing again must give an equal control. The file name check that keeps entries inside the
 * program folder, and the number-by-number version comparison, are tested here too.
 */
#include "update/UpdateControl.h"

#include "support/FakeUpdate.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::bytesOf;

// Sixty-four hexadecimal digits, so every one of the 32 digest bytes reads as 0xAA.
const std::string kDigest(64, 'a');
const std::string kHeader = "calvane-update-control 1\n";

// Carriage-return line ends, lines starting with "#" and blank lines are all accepted. Upper-case
// digits are read like lower case, so 'F' gives byte 0xFF, and a size of 0 is allowed.
TEST(UpdateControl, ReadsVersionAndFilesAndWritesThemBack) {
    const std::string text = kHeader + "# published 2026-12-01\r\nversion=3.1.2\r\n\r\n" +
                             "file=calvane size=5242880 sha256=" + kDigest + "\n" +
                             "file=libcalvane_core.so.3 size=0 sha256=" + std::string(64, 'F') +
                             "\n";
    const auto control = parseUpdateControl(bytesOf(text));
    ASSERT_TRUE(control) << control.message();
    EXPECT_EQ(control->version, "3.1.2");
    ASSERT_EQ(control->files.size(), 2u);
    EXPECT_EQ(control->files[0].name, "calvane");
    EXPECT_EQ(control->files[0].size, 5242880u);
    EXPECT_EQ(control->files[0].sha256[0], 0xAA);
    EXPECT_EQ(control->files[1].name, "libcalvane_core.so.3");
    EXPECT_EQ(control->files[1].sha256[31], 0xFF);

    // The written form must parse back to an equal control, so formatting keeps every field the
    // parser reads.
    const auto again = parseUpdateControl(bytesOf(formatUpdateControl(*control)));
    ASSERT_TRUE(again) << again.message();
    EXPECT_EQ(*again, *control);
}

TEST(UpdateControl, RefusesDamagedFilesNamingTheDefect) {
    const std::string file = "file=calvane size=10 sha256=" + kDigest + "\n";
    struct Case {
        std::string text;
        std::string defect;
    };
    const Case cases[] = {
        {"", "empty"},
        {"calvane-update-control 2\nversion=3.1\n" + file, "line 1: expected"},
        {kHeader + file, "no version line"},
        {kHeader + "version=3.1\n", "lists no file"},
        {kHeader + "version=3.1\nversion=3.2\n" + file, "line 3: a second version line"},
        {kHeader + "version=3.x\n" + file, "line 2: the version is not dotted"},
        {kHeader + "version=3..1\n" + file, "line 2: the version"},
        {kHeader + "version=3.1\nfile=calvane size=10\n", "line 3: expected sha256="},
        {kHeader + "version=3.1\nfile=calvane sha256=" + kDigest + "\n", "line 3: expected size="},
        {kHeader + "version=3.1\nfile=calvane size=-1 sha256=" + kDigest + "\n", "expected size="},
        {kHeader + "version=3.1\nfile=calvane size=999999999999 sha256=" + kDigest + "\n",
         "larger than any program file"},
        {kHeader + "version=3.1\nfile=calvane size=10 sha256=" + std::string(63, 'a') + "\n",
         "64 hexadecimal digits"},
        {kHeader + "version=3.1\nfile=calvane size=10 sha256=" + std::string(63, 'a') + "g\n",
         "64 hexadecimal digits"},
        {kHeader + "version=3.1\n" + file + "file=Calvane size=1 sha256=" + kDigest + "\n",
         "line 4: Calvane is listed twice"},
        {kHeader + "version=3.1\nfile=calvane size=10 sha256=" + kDigest + " extra\n",
         "unexpected text"},
        {kHeader + "version=3.1\nname=calvane\n", "line 3: expected file=NAME"},
        {kHeader + std::string(1, '\0') + "version=3.1\n" + file, "not a text file"},
        {kHeader + "version=3.1\nfile=calvane size=10 sha256=" + kDigest + " mode=4755\n",
         "line 3: the mode of calvane is not octal permission bits"},
        {kHeader + "version=3.1\nfile=calvane size=10 sha256=" + kDigest + " mode=0758\n",
         "the mode of calvane"},
        {kHeader + "version=3.1\nfile=calvane size=10 sha256=" + kDigest + " mode=\n",
         "the mode of calvane"},
        {kHeader + "version=3.1\nfile=calvane size=10 sha256=" + kDigest + " =1\n",
         "unexpected text"},
        {kHeader + "version=3.1\n" + file + std::string(kUpdateControlMaxBytes, '#'),
         "larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        const auto control = parseUpdateControl(bytesOf(c.text));
        ASSERT_FALSE(control) << c.text.substr(0, 120);
        EXPECT_NE(control.message().find(c.defect), std::string::npos)
            << control.message() << " lacks " << c.defect;
        // rfind with position 0 matches only at the start, so this checks that every message
        // begins with the control file's name.
        EXPECT_EQ(control.message().rfind("calvanev3.INF", 0), 0u) << control.message();
    }
}

// Unknown key=value fields after the digest are skipped, and a mode is still found after them.
// "755" without a leading zero is read as octal 0755. The writer puts the mode back with a leading
// zero and omits it when absent.
TEST(UpdateControl, AModeIsOptionalAndLaterFieldsAreIgnored) {
    const std::string text = kHeader + "version=3.1\n" + "file=calvane size=1 sha256=" + kDigest +
                             " mode=0750\n" + "file=helper size=2 sha256=" + kDigest +
                             " signed-by=2027 mode=755 arch=x86_64\n" +
                             "file=calvane.hlp size=3 sha256=" + kDigest + "\n";
    const auto control = parseUpdateControl(bytesOf(text));
    ASSERT_TRUE(control) << control.message();
    ASSERT_EQ(control->files.size(), 3u);
    EXPECT_EQ(control->files[0].mode, std::optional<std::uint16_t>(0750));
    EXPECT_EQ(control->files[1].mode, std::optional<std::uint16_t>(0755));
    EXPECT_EQ(control->files[2].mode, std::nullopt);

    const std::string written = formatUpdateControl(*control);
    EXPECT_NE(written.find(kDigest + " mode=0750\n"), std::string::npos) << written;
    EXPECT_NE(written.find("calvane.hlp size=3 sha256=" + kDigest + "\n"), std::string::npos);
    const auto again = parseUpdateControl(bytesOf(written));
    ASSERT_TRUE(again) << again.message();
    EXPECT_EQ(*again, *control);
}

// An accepted name is a single path component. Refused are the empty name, dot names, separators
// of either kind, a drive prefix, a leading dot, blanks, a newline, a leading tilde and a
// 65-character name. The parser applies the same check to each file= entry.
TEST(UpdateControl, FileNamesStayInsideTheProgramFolder) {
    for (const char* name : {"calvane", "calvane-cli", "libQt6Core.so.6.4.2", "README.md",
                             "zelt1_config.xls", "c++rt_1"})
        EXPECT_TRUE(isPlainUpdateFileName(name)) << name;
    for (const char* name :
         {"", ".", "..", "../calvane", "bins/a.bin", "/usr/bin/calvane", "..\\calvane", "C:calvane",
          ".calvane-update", ".bashrc", "a b", "calvane\n", "~root"})
        EXPECT_FALSE(isPlainUpdateFileName(name)) << name;
    EXPECT_FALSE(isPlainUpdateFileName(std::string(65, 'a')));

    const auto control = parseUpdateControl(
        bytesOf(kHeader + "version=3.1\nfile=../../etc/passwd size=1 sha256=" + kDigest + "\n"));
    ASSERT_FALSE(control);
    EXPECT_NE(control.message().find("not a plain file name"), std::string::npos);
}

TEST(UpdateControl, VersionsCompareNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"3.0", "3.0", 0},   {"3.1", "3.0", 1},     {"3.0", "3.1", -1},  {"3.10", "3.9", 1},
        {"3.1", "3.1.0", 0}, {"3.1.1", "3.1", 1},   {"4", "3.99.99", 1}, {"03.1", "3.1", 0},
        {"2.9", "10.0", -1}, {"999999999", "1", 1},
    };
    for (const Case& c : cases) {
        const int result = compareUpdateVersions(c.a, c.b);
        // (result > 0) − (result < 0) reduces any int to −1, 0 or 1, so only the sign is checked.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

} // namespace
} // namespace calvane
