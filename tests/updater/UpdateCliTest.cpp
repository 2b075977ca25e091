// calvane-cli update: the steps it can take with the build's own key (none in a test build).

#include "../cli/support/CliRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace calvane::test {
namespace {

namespace fs = std::filesystem;

class UpdateCli : public CliFolderTest {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        fs::create_directories(dir / "server");
        fs::create_directories(dir / "program");
        std::ofstream(dir / "program" / "calvane") << "program 3.0";
    }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
    std::string serverUrl() const { return "file://" + path("server"); }
};

TEST_F(UpdateCli, AServerThatIsNotThereIsNoInternetConnection) {
    const CliRun run = cli({"update", "check", "--server", "file://" + path("unplugged")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Internet Connection Not Found\n");
}

TEST_F(UpdateCli, ABuildWithoutAKeyRefusesTheUpdate) {
    std::ofstream(dir / "server" / "calvanev3.INF")
        << "calvane-update-control 1\nversion=9.0\nfile=calvane size=11 sha256="
        << std::string(64, '0') << "\n";
    std::ofstream(dir / "server" / "calvanev3.INF.sig") << std::string(64, 'S');
    const CliRun run =
        cli({"update", "install", "--server", serverUrl(), "--folder", path("program")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "checking for updates...\nThe update is refused: this build trusts no "
                       "update key. Nothing was changed.\n");
    EXPECT_EQ(slurp(dir / "program" / "calvane"), "program 3.0");
}

TEST_F(UpdateCli, TheServerComesFromTheSettings) {
    ASSERT_EQ(cli({"settings", "set", "UpdateServer", "file://" + path("unplugged")}).status, 0);
    const CliRun run = cli({"update", "check"});
    EXPECT_EQ(run.out, "Internet Connection Not Found\n");

    ASSERT_EQ(cli({"settings", "set", "UpdateServer", ""}).status, 0);
    const CliRun unset = cli({"update", "check"});
    EXPECT_EQ(unset.status, 1);
    EXPECT_NE(unset.err.find("no update server"), std::string::npos) << unset.err;
}

TEST_F(UpdateCli, TheAccountPasswordIsNotListedButCanBeRead) {
    ASSERT_EQ(cli({"settings", "set", "UpdatePassword", "s3cret-Pw"}).status, 0);
    const CliRun listed = cli({"settings", "list"});
    EXPECT_EQ(listed.out.find("s3cret-Pw"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("UpdatePassword\t(set, not shown)"), std::string::npos) << listed.out;
    EXPECT_EQ(cli({"settings", "get", "UpdatePassword"}).out, "s3cret-Pw\n");
}

TEST_F(UpdateCli, AProgramFolderWithoutWritePermissionIsLeftToThePackageManager) {
    fs::permissions(dir / "program", fs::perms(0555));
    const CliRun run =
        cli({"update", "install", "--server", serverUrl(), "--folder", path("program")});
    fs::permissions(dir / "program", fs::perms(0755));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "The program folder " + path("program") +
                           " is not writable: the package manager updates this installation. "
                           "Nothing was changed.\n");
    EXPECT_EQ(slurp(dir / "program" / "calvane"), "program 3.0");
}

TEST_F(UpdateCli, WrongUsageSaysSo) {
    EXPECT_EQ(cli({"update"}).status, 2);
    EXPECT_EQ(cli({"update", "upgrade"}).status, 2);
}

} // namespace
} // namespace calvane::test
