// The programs as a user starts them from a shell: the editor's --help and --version with no
// display at all, and calvane-cli's link list found where the editor finds it.

#include "support/CliRunner.h"

#include "defs/LinkList.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::CliRun;
using test::shellQuote;

// Every run sees the settings and program folder of its own folders, never the user's.
class ProgramFolderCli : public test::CliFolderTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "home");
        std::filesystem::create_directories(dir / "work");
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        ::setenv("CALVANE_HOME", path("home").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("CALVANE_HOME");
    }
    CliRun cliIn(const std::string& folder, const std::vector<std::string>& words) {
        return test::runCli(dir / folder, words);
    }
    void writeLinks(const std::filesystem::path& file, const std::string& bin,
                    const std::string& def) {
        DefLinkList links;
        ASSERT_TRUE(links.LoadLinkList(file).ok());
        ASSERT_TRUE(links.AddLink(bin, def).ok());
    }
};

TEST_F(ProgramFolderCli, LinkCommandsUseTheProgramFoldersList) {
    writeLinks(dir / "home" / "eec_def.cfg", "/bins/car.bin", "/defs/A9L.def");
    // Run from another folder: the list of the program folder, not of the current one.
    const CliRun listed = cliIn("work", {"link", "list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "EEC IV or V BINARY FILE\tDEFINITION FILE\n/bins/car.bin\t/defs/A9L.def\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "work" / "eec_def.cfg"));
    EXPECT_EQ(cliIn("work", {"link", "find", "/BINS/CAR.BIN"}).out, "/defs/A9L.def\n");

    ASSERT_EQ(cliIn("work", {"link", "add", "/bins/van.bin", "/defs/X3Z.def"}).status, 0);
    DefLinkList links;
    ASSERT_TRUE(links.LoadLinkList(dir / "home" / "eec_def.cfg").ok());
    EXPECT_EQ(links.FindLinkedDef("/bins/van.bin"), "/defs/X3Z.def");

    // --links still names another list.
    writeLinks(dir / "work" / "other.cfg", "/bins/o.bin", "/defs/o.def");
    EXPECT_EQ(cliIn("work", {"link", "list", "--links", "other.cfg"}).out,
              "EEC IV or V BINARY FILE\tDEFINITION FILE\n/bins/o.bin\t/defs/o.def\n");
}

TEST_F(ProgramFolderCli, LinkListFollowsTheDefinitionFileNameSetting) {
    const std::string moved = path("lists/mine.cfg");
    std::filesystem::create_directories(dir / "lists");
    writeLinks(moved, "/bins/moved.bin", "/defs/moved.def");
    ASSERT_EQ(cliIn("work", {"settings", "set", "DefinitionFileName", moved}).status, 0);
    const CliRun listed = cliIn("work", {"link", "list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("/bins/moved.bin\t/defs/moved.def\n"), std::string::npos)
        << listed.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "home" / "eec_def.cfg"));
}

#ifdef CALVANE_EDITOR
// The editor with no display and no platform chosen, as in a plain terminal or ssh session.
CliRun runEditorWithoutDisplay(const std::filesystem::path& folder, const std::string& option) {
    return test::runInFolder(folder, "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                         shellQuote(CALVANE_EDITOR) + " " + shellQuote(option));
}

TEST_F(ProgramFolderCli, EditorAnswersHelpAndVersionWithoutADisplay) {
    const CliRun help = runEditorWithoutDisplay(dir / "work", "--help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind("usage: calvane ", 0), 0u) << help.out;
    for (const char* option : {"--no-splash", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.err, "");

    const CliRun version = runEditorWithoutDisplay(dir / "work", "--version");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string("calvane ") + CALVANE_PROJECT_VERSION + "\n");
    EXPECT_EQ(version.err, "");
    // Nothing of the program folder was made: the editor did not start.
    EXPECT_FALSE(std::filesystem::exists(dir / "home" / "bins"));
}
#endif

} // namespace
} // namespace calvane
