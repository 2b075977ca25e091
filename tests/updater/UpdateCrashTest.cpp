// An installation killed after its k-th replacement, and what the next start (or the next
// update command) makes of it: finished when every new file is intact, undone otherwise, and
// the folder then holds one of the two versions exactly. Also the lock against two updates at
// once and the way back to the previous version, on the command line.

#include "../cli/support/CliRunner.h"

#include "update/UpdateInstall.h"
#include "update/UpdateMessages.h"
#include "updater/InterruptedUpdate.h"
#include "updater/OpenSslVerifier.h"
#include "updater/UpdateLock.h"
#include "util/FileIO.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace calvane::test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// The version installed before the update; SetUp writes it into the program folder.
const Files kOldVersion = {{"calvane", "\177ELF calvane 3.0"},
                           {"libcalvane.so", "\177ELF library 3.0"},
                           {"calvane.hlp", "help 3.0"}};
// The staged version has a longer main file and a helper script that the old version lacks, so
// recovery must both replace files and add one.
const Files kNewVersion = {{"calvane", "\177ELF calvane 3.1, longer"},
                           {"libcalvane.so", "\177ELF library 3.1"},
                           {"calvane.hlp", "help 3.1"},
                           {"calvane-helper", "#!/bin/sh\necho 3.1\n"}};
// The order the files are replaced in: the helper, new to the folder, comes last.
const std::vector<std::string> kOrder = {"calvane", "libcalvane.so", "calvane.hlp",
                                         "calvane-helper"};

// Binary mode keeps the text byte for byte, so hashes computed from the same strings match what is
// read back.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Each test starts from the old version plus a user file that no version lists; version() expects
// that file unchanged in every outcome.
class UpdateCrash : public CliFolderTest {
protected:
    void SetUp() override {
        fs::create_directories(program());
        for (const auto& [name, text] : kOldVersion)
            writeText(program() / name, text);
        writeText(program() / "zelt1_config.xls", "the user's own table");
    }
    fs::path program() const { return dir / "program"; }
    // The staging folder lives inside the program folder, under the name the installer uses.
    fs::path staging() const { return program() / std::string(kUpdateStagingFolder); }

    // Writes each new file into staging in kOrder and returns one entry per file with its size and
    // SHA-256, with the last field left empty. installStagedFiles follows the order of these
    // entries.
    std::vector<UpdateFileEntry> stage() {
        fs::create_directories(staging());
        std::vector<UpdateFileEntry> files;
        for (const std::string& name : kOrder) {
            const std::string& text = kNewVersion.at(name);
            writeText(staging() / name, text);
            files.push_back({name, text.size(), verifier.sha256(Bytes(text.begin(), text.end())),
                             std::nullopt});
        }
        return files;
    }

    // Installs the staged version in a child process that is killed with SIGKILL right after
    // its k-th file has been replaced.
    void installKilledAfter(int k) {
        const std::vector<UpdateFileEntry> files = stage();
        // fork gives the install its own process, so SIGKILL can stop it midway without ending the
        // test. The child never returns into gtest: it leaves through the signal or through _exit.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int replaced = 0;
            // A rename wrapper handed to installStagedFiles. It does the rename first and then
            // counts only renames out of staging, so with k = 2 the process dies right after the
            // second new file is in place. Renames from any other folder are not counted.
            const RenameFile killer = [&](const fs::path& from, const fs::path& to) {
                const std::error_code ec = renameFile(from, to);
                if (from.parent_path() == staging() && ++replaced == k)
                    ::raise(SIGKILL);
                return ec;
            };
            // If the install returns before the k-th replacement, _exit(0) ends the child without
            // running the parent's cleanup, and the parent's check then fails.
            installStagedFiles(program(), staging(), files, verifier, killer);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A normal exit here would mean the kill point was never reached.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "k = " << k;
    }

    // Every plain file of the program folder with its SHA-256; the updater's own dot-folders
    // and lock are left out.
    std::map<std::string, std::string> programFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(program())) {
            const std::string name = entry.path().filename().string();
            if (name.front() == '.')
                continue;
            const std::string text = slurp(entry.path());
            files[name] = sha256Hex(verifier.sha256(Bytes(text.begin(), text.end())));
        }
        return files;
    }
    // Builds the expected map for a version: the hash of each of its files plus the untouched user
    // file. Comparing it with programFiles() shows the folder holds exactly that version, with no
    // file extra or missing.
    std::map<std::string, std::string> version(const Files& files) const {
        std::map<std::string, std::string> expected;
        for (const auto& [name, text] : files)
            expected[name] = sha256Hex(verifier.sha256(Bytes(text.begin(), text.end())));
        const std::string user = "the user's own table";
        expected["zelt1_config.xls"] = sha256Hex(verifier.sha256(Bytes(user.begin(), user.end())));
        return expected;
    }

    // Built with an empty key list; these tests use it for SHA-256 and hand it to the recovery
    // calls.
    OpenSslVerifier verifier{{}};
};

TEST_F(UpdateCrash, AKilledInstallWithItsNewFilesIntactIsFinished) {
    // k runs only from 1 to 3, so the fourth replacement, the helper, is always still pending.
    // Calling SetUp again writes the old files over whatever the previous round left.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE("killed after replacement " + std::to_string(k));
        SetUp();
        installKilledAfter(k);
        // Together the two checks show that the kill left a mix of old and new files.
        ASSERT_NE(programFiles(), version(kOldVersion));
        ASSERT_NE(programFiles(), version(kNewVersion));

        // Every remaining staged file is intact, so recovery finishes the install and returns its
        // message. A second call returns nullopt because nothing is left to mend.
        EXPECT_EQ(recoverInterruptedUpdate(program(), verifier),
                  std::string(kUpdateFinishedAfterInterruption));
        EXPECT_EQ(programFiles(), version(kNewVersion));
        // The helper had no entry in the old folder and still ends up with mode 0755 after
        // recovery.
        EXPECT_EQ(fs::status(program() / "calvane-helper").permissions() & fs::perms::all,
                  fs::perms(0755));
        EXPECT_FALSE(fs::exists(staging()));
        EXPECT_EQ(recoverInterruptedUpdate(program(), verifier), std::nullopt);

        // What the finished installation replaced is the previous version.
        const Status rolledBack = rollbackUpdate(program(), verifier);
        ASSERT_TRUE(rolledBack) << rolledBack.message();
        EXPECT_EQ(programFiles(), version(kOldVersion));
    }
}

TEST_F(UpdateCrash, AKilledInstallWithANewFileLostIsUndone) {
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE("killed after replacement " + std::to_string(k));
        SetUp();
        installKilledAfter(k);
        // The disk lost a staged file that was still to be installed.
        fs::remove(staging() / "calvane-helper");

        EXPECT_EQ(recoverInterruptedUpdate(program(), verifier),
                  std::string(kUpdateUndoneAfterInterruption));
        EXPECT_EQ(programFiles(), version(kOldVersion));
        EXPECT_FALSE(fs::exists(staging()));
        EXPECT_FALSE(fs::exists(program() / std::string(kUpdateBackupFolder)));
    }
}

// The CLI mends the folder first and prints that message before the check's own output. The first
// rollback restores 3.0, and a second one finds no previous version and fails with status 1.
TEST_F(UpdateCrash, TheNextUpdateCommandMendsAKilledInstallFirst) {
    installKilledAfter(2);
    const CliRun run = cli({"update", "check", "--folder", program().string(), "--server",
                            "file://" + path("unplugged")});
    EXPECT_EQ(run.out,
              std::string(kUpdateFinishedAfterInterruption) + "\nInternet Connection Not Found\n");
    EXPECT_EQ(programFiles(), version(kNewVersion));

    const CliRun back = cli({"update", "rollback", "--folder", program().string()});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, "The previous version was put back.\n");
    EXPECT_EQ(programFiles(), version(kOldVersion));

    const CliRun nothing = cli({"update", "rollback", "--folder", program().string()});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.err, "calvane-cli: No previous version is kept in " + program().string() +
                               ". Nothing was changed.\n");
}

// While this test holds the lock, mend leaves the half-done install alone: it returns nullopt and
// staging stays in place. Once the lock is released at the end of the scope, the same call
// finishes the install.
TEST_F(UpdateCrash, TheEditorsStartMendsAKilledInstallUnlessAnUpdateHoldsTheFolder) {
    installKilledAfter(1);
    {
        const auto held = UpdateLock::take(program());
        ASSERT_TRUE(held) << held.message();
        EXPECT_EQ(mendInterruptedUpdate(program(), verifier), std::nullopt);
        EXPECT_TRUE(fs::exists(staging()));
    }
    EXPECT_EQ(mendInterruptedUpdate(program(), verifier),
              std::string(kUpdateFinishedAfterInterruption));
    EXPECT_EQ(programFiles(), version(kNewVersion));
    EXPECT_EQ(mendInterruptedUpdate(program(), verifier), std::nullopt);
}

// With the lock held here, even a second take in the same process fails. The CLI reports the busy
// folder on stderr, prints nothing on stdout and exits with status 1.
TEST_F(UpdateCrash, TwoUpdatesAtOnceAreRefused) {
    const auto held = UpdateLock::take(program());
    ASSERT_TRUE(held) << held.message();
    EXPECT_FALSE(UpdateLock::take(program()));
    const CliRun run = cli({"update", "install", "--folder", program().string(), "--server",
                            "file://" + path("unplugged")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Another update of " + program().string() +
                           " is running. Nothing was changed."),
              std::string::npos)
        << run.err;
}

} // namespace
} // namespace calvane::test
