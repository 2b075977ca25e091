// calvane-cli update: the steps it can take with the build's own key (none in a test build).

#include "../cli/support/CliRunner.h"
#include "support/TestServers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace calvane::test {
namespace {

namespace fs = std::filesystem;

// Points XDG_CONFIG_HOME into the test folder so the settings the CLI writes land there. It also
// gives each test a server folder and a program folder holding one file, whose text the refusal
// tests read back to show that nothing was changed.
class UpdateCli : public CliFolderTest {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        fs::create_directories(dir / "server");
        fs::create_directories(dir / "program");
        // The text "program 3.0" is what the refusal tests compare against after the CLI has
        // exited.
        std::ofstream(dir / "program" / "calvane") << "program 3.0";
    }
    // Unsets the variable so later tests in this process do not inherit this test's config path;
    // setenv with overwrite 1 had replaced any earlier value.
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
    std::string serverUrl() const { return "file://" + path("server"); }
};

TEST_F(UpdateCli, AServerThatIsNotThereIsNoInternetConnection) {
    const CliRun run = cli({"update", "check", "--server", "file://" + path("unplugged")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Internet Connection Not Found\n");
}

// The control file and signature only let the check get past fetching. The CLI then refuses
// because a test build carries no update key, and the program file still holds its old text.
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

// The server can come from the UpdateServer setting instead of --server. Setting it to an empty
// text leaves no server at all, which fails with status 1 and an error on stderr rather than a
// connection message.
TEST_F(UpdateCli, TheServerComesFromTheSettings) {
    ASSERT_EQ(cli({"settings", "set", "UpdateServer", "file://" + path("unplugged")}).status, 0);
    const CliRun run = cli({"update", "check"});
    EXPECT_EQ(run.out, "Internet Connection Not Found\n");

    ASSERT_EQ(cli({"settings", "set", "UpdateServer", ""}).status, 0);
    const CliRun unset = cli({"update", "check"});
    EXPECT_EQ(unset.status, 1);
    EXPECT_NE(unset.err.find("no update server"), std::string::npos) << unset.err;
}

// The password setting is masked in a listing and refused by a plain get, with status 1 and
// nothing on stdout. --show-secret works for get, but for list it is a usage error with status 2.
// Getting UpdateUser succeeds.
TEST_F(UpdateCli, TheAccountPasswordIsShownOnlyWhenAskedForAndItsFileIsPrivate) {
    ASSERT_EQ(cli({"settings", "set", "UpdatePassword", "s3cret-Pw"}).status, 0);
    const CliRun listed = cli({"settings", "list"});
    EXPECT_EQ(listed.out.find("s3cret-Pw"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("UpdatePassword\t(set, not shown)"), std::string::npos) << listed.out;
    const CliRun hidden = cli({"settings", "get", "UpdatePassword"});
    EXPECT_EQ(hidden.status, 1);
    EXPECT_EQ(hidden.out, "");
    EXPECT_EQ(hidden.err,
              "calvane-cli: UpdatePassword is a password: add --show-secret to print it\n");
    EXPECT_EQ(cli({"settings", "get", "UpdatePassword", "--show-secret"}).out, "s3cret-Pw\n");
    EXPECT_EQ(cli({"settings", "get", "UpdateUser"}).status, 0);
    EXPECT_EQ(cli({"settings", "list", "--show-secret"}).status, 2);
    // Once a password is stored, the settings file under XDG_CONFIG_HOME must be readable and
    // writable by its owner only, mode 0600.
    EXPECT_EQ(fs::status(dir / "config" / "Marrowick" / "Calvane.conf").permissions() &
                  fs::perms::all,
              fs::perms(0600));
}

// Mode 0555 removes write permission from the program folder, and the CLI must stop before
// touching it.
TEST_F(UpdateCli, AProgramFolderWithoutWritePermissionIsLeftToThePackageManager) {
    fs::permissions(dir / "program", fs::perms(0555));
    const CliRun run =
        cli({"update", "install", "--server", serverUrl(), "--folder", path("program")});
    // Write permission is given back right after the run, so the temporary folder can be removed
    // whatever the checks below find.
    fs::permissions(dir / "program", fs::perms(0755));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "The program folder " + path("program") +
                           " is not writable: the package manager updates this installation. "
                           "Nothing was changed.\n");
    EXPECT_EQ(slurp(dir / "program" / "calvane"), "program 3.0");
}

// An installed calvane-cli, run from its own folder with CALVANE_HOME naming the data folder.
class InstalledUpdateCli : public UpdateCli {
protected:
    // Builds a second layout: a copy of the CLI binary in its own "installed" folder, and a data
    // folder named by CALVANE_HOME with one file under bins. This lets the tests tell the
    // program's folder from the data folder.
    void SetUp() override {
        UpdateCli::SetUp();
        fs::create_directories(dir / "installed");
        fs::create_directories(dir / "data" / "bins");
        std::ofstream(dir / "data" / "bins" / "tune.bin") << "a tune";
        // CALVANE_CLI is the path of the built CLI. The expected messages show that the copy
        // treats its own folder as the program folder.
        fs::copy_file(CALVANE_CLI, dir / "installed" / "calvane-cli");
        ::setenv("CALVANE_HOME", path("data").c_str(), 1);
    }
    // Write permission on "installed" is restored first, because a test may have removed it and
    // the temporary folder must still be deletable. The base TearDown runs last, in the reverse of
    // SetUp's order.
    void TearDown() override {
        fs::permissions(dir / "installed", fs::perms(0755));
        ::unsetenv("CALVANE_HOME");
        UpdateCli::TearDown();
    }
    // Runs the copied binary through the shell with each word quoted, sending stdout and stderr to
    // files in the test folder. The status is -1 when the process did not exit normally, for
    // example when a signal killed it.
    CliRun installed(const std::vector<std::string>& words) {
        std::string command = shellQuote(path("installed/calvane-cli"));
        for (const auto& w : words)
            command += " " + shellQuote(w);
        command += " >" + shellQuote(path("out")) + " 2>" + shellQuote(path("err"));
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out"), slurp(dir / "err")};
    }
    // Every file under the data folder with its content.
    std::map<std::string, std::string> dataFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir / "data"))
            files[entry.path().string()] = entry.is_regular_file() ? slurp(entry.path()) : "";
        return files;
    }
};

// SilentServer counts connections. With the installation read-only, the CLI must decide before
// making any request, so the count stays 0 and the data folder is unchanged.
TEST_F(InstalledUpdateCli, AReadOnlyInstallationIsLeftToThePackageManagerWithoutARequest) {
    const auto before = dataFiles();
    test::SilentServer server;
    fs::permissions(dir / "installed", fs::perms(0555));
    const CliRun run = installed({"update", "install", "--server",
                                  "http://127.0.0.1:" + std::to_string(server.port()) + "/"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "The program folder " + path("installed") +
                           " is not writable: the package manager updates this installation. "
                           "Nothing was changed.\n");
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(dataFiles(), before);
}

TEST_F(InstalledUpdateCli, TheProgramsOwnFolderIsTheTargetNotTheDataFolder) {
    // A read-only data folder must not stop an update of a writable installation: the
    // check goes ahead (and stops at the build's missing key).
    const auto before = dataFiles();
    fs::permissions(dir / "data", fs::perms(0555));
    // The control file names calvane-cli, the binary's own name in the installed folder.
    std::ofstream(dir / "server" / "calvanev3.INF")
        << "calvane-update-control 1\nversion=9.0\nfile=calvane-cli size=11 sha256="
        << std::string(64, '0') << "\n";
    std::ofstream(dir / "server" / "calvanev3.INF.sig") << std::string(64, 'S');
    const CliRun run = installed({"update", "install", "--server", serverUrl()});
    // The data folder is made writable again before the checks, so it can be cleaned up.
    fs::permissions(dir / "data", fs::perms(0755));
    EXPECT_EQ(run.out, "checking for updates...\nThe update is refused: this build trusts no "
                       "update key. Nothing was changed.\n");
    EXPECT_EQ(dataFiles(), before);
}

// "update" on its own and an unknown subcommand are usage errors with status 2, not the status 1
// of a failed update.
TEST_F(UpdateCli, WrongUsageSaysSo) {
    EXPECT_EQ(cli({"update"}).status, 2);
    EXPECT_EQ(cli({"update", "upgrade"}).status, 2);
}

} // namespace
} // namespace calvane::test
