/*
 * Tests installing staged files into the program folder. Each staged file is checked against its
 * listed size and digest before anything is replaced. Replaced files move to a backup folder with
 * a journal, files already replaced are put back when a later one fails, and a rollback restores
 * the kept copies. The fixture builds a temporary program folder with two installed files and a
 * staging folder holding three. stage records each file's size and the fake verifier's digest as
 * the expected entry. planUpdate and managedInstallationMessage are tested against the same
 * folder.
 */
#include "update/UpdateInstall.h"
#include "update/UpdateJournal.h"
#include "update/UpdateMessages.h"

#include "support/FakeUpdate.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace calvane {
namespace {

namespace fs = std::filesystem;
using test::bytesOf;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const fs::path& path, const std::string& text) {
    // Binary mode writes the text byte for byte, so sizes and digests match what stage records.
    std::ofstream(path, std::ios::binary) << text;
}

// A program folder with an installed program and library, and a staging folder holding the
// next version of both plus a new file.
class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override {
        writeText(folder() / "calvane", "old program");
        // Mode 0755 on the installed program lets the tests check that the replacement and a
        // rollback keep it.
        fs::permissions(folder() / "calvane", fs::perms(0755));
        writeText(folder() / "libcalvane.so", "old library");
        fs::create_directories(staging());
        stage("calvane", "new program, longer");
        stage("libcalvane.so", "new library");
        stage("calvane.hlp", "help text");
    }
    fs::path folder() const { return dir.path(); }
    fs::path staging() const { return dir / std::string(kUpdateStagingFolder); }
    fs::path backups() const { return dir / std::string(kUpdateBackupFolder); }
    // Each call appends an entry, so the order of stage calls is the order of files handed to the
    // installer.
    void stage(const std::string& name, const std::string& text) {
        writeText(staging() / name, text);
        files.push_back({name, text.size(), verifier.sha256(bytesOf(text))});
    }
    // The state required after a refused or undone installation: old contents, no new help file,
    // and neither the staging nor the backup folder left behind.
    void expectUnchanged() {
        EXPECT_EQ(readText(folder() / "calvane"), "old program");
        EXPECT_EQ(readText(folder() / "libcalvane.so"), "old library");
        EXPECT_FALSE(fs::exists(folder() / "calvane.hlp"));
        EXPECT_FALSE(fs::exists(staging()));
        EXPECT_FALSE(fs::exists(folder() / std::string(kUpdateBackupFolder)));
    }

    test::TempDir dir;
    test::FakeVerifier verifier;
    std::vector<UpdateFileEntry> files;
};

// Only files that existed before are kept in the backup folder; the new help file has no copy. The
// journal records the list that was installed and each replaced file with its old size, 11 bytes
// for both, and old digest.
TEST_F(UpdateInstall, ReplacesEveryFileKeepingItsPermissions) {
    const Status installed = installStagedFiles(folder(), staging(), files, verifier);
    ASSERT_TRUE(installed) << installed.message();
    EXPECT_EQ(readText(folder() / "calvane"), "new program, longer");
    EXPECT_EQ(readText(folder() / "libcalvane.so"), "new library");
    EXPECT_EQ(readText(folder() / "calvane.hlp"), "help text");
    EXPECT_EQ(fs::status(folder() / "calvane").permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_FALSE(fs::exists(staging()));
    // The previous version stays, with the record of what was replaced.
    EXPECT_EQ(readText(backups() / "calvane"), "old program");
    EXPECT_EQ(readText(backups() / "libcalvane.so"), "old library");
    EXPECT_FALSE(fs::exists(backups() / "calvane.hlp"));
    const auto journal = parseUpdateJournal(bytesOf(readText(backups() / ".journal")), "journal");
    ASSERT_TRUE(journal) << journal.message();
    EXPECT_EQ(journal->installing, files);
    const std::vector<UpdateFileEntry> previous = {
        {"calvane", 11, verifier.sha256(bytesOf("old program"))},
        {"libcalvane.so", 11, verifier.sha256(bytesOf("old library"))}};
    EXPECT_EQ(journal->previous, previous);
}

// Rollback restores the old contents and mode, removes the file the update added, and removes the
// backup folder. A second rollback therefore finds nothing kept and fails with the fixed message.
TEST_F(UpdateInstall, RollbackPutsThePreviousVersionBack) {
    ASSERT_TRUE(installStagedFiles(folder(), staging(), files, verifier));
    const Status rolledBack = rollbackUpdate(folder(), verifier);
    ASSERT_TRUE(rolledBack) << rolledBack.message();
    EXPECT_EQ(readText(folder() / "calvane"), "old program");
    EXPECT_EQ(readText(folder() / "libcalvane.so"), "old library");
    EXPECT_FALSE(fs::exists(folder() / "calvane.hlp"));
    EXPECT_EQ(fs::status(folder() / "calvane").permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_FALSE(fs::exists(backups()));

    const Status again = rollbackUpdate(folder(), verifier);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.message(),
              "No previous version is kept in " + folder().string() + ". Nothing was changed.");
}

// Rollback checks each kept copy against the digest in the journal before moving anything. One
// changed byte makes it refuse and leaves the installed files and the other kept copies as they
// were.
TEST_F(UpdateInstall, RollbackRefusesAKeptCopyThatChanged) {
    ASSERT_TRUE(installStagedFiles(folder(), staging(), files, verifier));
    // The kept copy is changed after the installation.
    fs::remove(backups() / "libcalvane.so");
    writeText(backups() / "libcalvane.so", "old librarY");
    const Status rolledBack = rollbackUpdate(folder(), verifier);
    ASSERT_FALSE(rolledBack);
    EXPECT_EQ(rolledBack.message(),
              "The previous version cannot be put back: " + (backups() / "libcalvane.so").string() +
                  " is not the file the update replaced. Nothing was "
                  "changed.");
    EXPECT_EQ(readText(folder() / "calvane"), "new program, longer");
    EXPECT_EQ(readText(folder() / "calvane.hlp"), "help text");
    EXPECT_EQ(readText(backups() / "calvane"), "old program");
}

// A file not yet in the folder takes its listed mode if one is given. Otherwise it gets 0755 when
// its content starts with the ELF magic bytes or "#!", and 0644 if not. "ELF" without the leading
// 0x7F byte does not count.
TEST_F(UpdateInstall, ANewFileGetsTheExecuteBitWhenItIsAProgram) {
    struct Case {
        const char* name;
        std::string content;
        std::optional<std::uint16_t> mode;
        fs::perms expected;
    };
    const Case cases[] = {
        {"helper", std::string("\177ELF\x02\x01\x01", 7) + "code", std::nullopt, fs::perms(0755)},
        {"helper.sh", "#!/bin/sh\nexit 0\n", std::nullopt, fs::perms(0755)},
        {"notes.txt", "#not a script\n", std::nullopt, fs::perms(0644)},
        {"ELF.txt", "ELF without its first byte", std::nullopt, fs::perms(0644)},
        {"private", "#!/bin/sh\n", std::uint16_t(0700), fs::perms(0700)},
        {"data.bin", std::string("\177ELF", 4), std::uint16_t(0640), fs::perms(0640)},
    };
    for (const Case& c : cases) {
        // A successful install removes the staging folder, so each case recreates it and stages a
        // single entry.
        files.clear();
        fs::create_directories(staging());
        stage(c.name, c.content);
        files.back().mode = c.mode;
        const Status installed = installStagedFiles(folder(), staging(), files, verifier);
        ASSERT_TRUE(installed) << c.name << ": " << installed.message();
        EXPECT_EQ(fs::status(folder() / c.name).permissions() & fs::perms::all, c.expected)
            << c.name;
    }
    // A file already there keeps its mode, whatever the control file says.
    files.clear();
    fs::create_directories(staging());
    stage("calvane", "#!/bin/sh\nnew\n");
    // The listed 0700 is ignored because the program file already exists; it keeps the 0750 set
    // just before.
    files.back().mode = 0700;
    fs::permissions(folder() / "calvane", fs::perms(0750));
    ASSERT_TRUE(installStagedFiles(folder(), staging(), files, verifier));
    EXPECT_EQ(fs::status(folder() / "calvane").permissions() & fs::perms::all, fs::perms(0750));
}

// A wrong digest and a size that differs by one byte (8 against 9) must each be refused before any
// file is replaced. The message ends with the shared "nothing changed" text.
TEST_F(UpdateInstall, ATamperedStagedFileReplacesNothing) {
    struct Case {
        const char* name;
        std::string content;
        const char* defect;
    };
    const Case cases[] = {
        {"libcalvane.so", "new librarY", "does not have the SHA-256"},
        {"calvane.hlp", "help tex", "has 8 bytes where calvanev3.INF lists 9"},
    };
    for (const Case& c : cases) {
        // SetUp rewrites the fixture's folders and staged files before the case damages one staged
        // file.
        SetUp();
        writeText(staging() / c.name, c.content);
        const Status installed = installStagedFiles(folder(), staging(), files, verifier);
        ASSERT_FALSE(installed) << c.name;
        EXPECT_NE(installed.message().find(c.defect), std::string::npos) << installed.message();
        EXPECT_NE(installed.message().find(kUpdateNothingChanged), std::string::npos);
        expectUnchanged();
        files.clear();
    }
}

// After the rotation the order is help file, program, library. The injected rename refuses only
// the move of the staged library into place, with text_file_busy, and passes every other rename to
// renameFile. Restoring the help file and the program must bring back the old state, including the
// program's 0755 mode.
TEST_F(UpdateInstall, AFailureHalfwayRestoresTheFilesAlreadyReplaced) {
    // The new help file goes in first, then the program; the library cannot be replaced.
    std::rotate(files.begin(), files.begin() + 2, files.end());
    const RenameFile refuseLibrary = [&](const fs::path& from, const fs::path& to) {
        if (to == folder() / "libcalvane.so" && from.parent_path() == staging())
            return std::make_error_code(std::errc::text_file_busy);
        return renameFile(from, to);
    };
    const Status installed =
        installStagedFiles(folder(), staging(), files, verifier, refuseLibrary);
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.message().find("Installing libcalvane.so failed"), std::string::npos)
        << installed.message();
    EXPECT_NE(installed.message().find("The files already replaced were restored"),
              std::string::npos);
    expectUnchanged();
    EXPECT_EQ(fs::status(folder() / "calvane").permissions() & fs::perms::all, fs::perms(0755));
}

// A folder where a listed file should go fails the installation before anything is replaced: the
// program keeps its old content and the folder is left in place.
TEST_F(UpdateInstall, AFolderInPlaceOfATargetReplacesNothing) {
    fs::create_directories(folder() / "calvane.hlp" / "pages");
    const Status installed = installStagedFiles(folder(), staging(), files, verifier);
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.message().find("calvane.hlp in the program folder is a folder"),
              std::string::npos)
        << installed.message();
    EXPECT_EQ(readText(folder() / "calvane"), "old program");
    EXPECT_TRUE(fs::is_directory(folder() / "calvane.hlp" / "pages"));
}

// planUpdate compares each listed entry with the file in the folder. The program matches its old
// content and is skipped. The library differs and the help file is missing, so both are kept in
// list order.
TEST_F(UpdateInstall, PlanFetchesOnlyFilesThatDiffer) {
    UpdateControl control;
    control.version = "3.1";
    control.files = {{"calvane", 11, verifier.sha256(bytesOf("old program"))},
                     {"libcalvane.so", 11, verifier.sha256(bytesOf("new library"))},
                     {"calvane.hlp", 9, verifier.sha256(bytesOf("help text"))}};
    const auto plan = planUpdate(control, folder(), verifier);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].name, "libcalvane.so");
    EXPECT_EQ(plan[1].name, "calvane.hlp");
}

TEST_F(UpdateInstall, AFolderWithoutWritePermissionIsLeftToThePackageManager) {
    EXPECT_FALSE(managedInstallationMessage(folder()));
    fs::permissions(folder(), fs::perms(0555));
    const auto message = managedInstallationMessage(folder());
    // Write permission is restored before the assertions, so the folder is writable again even if
    // an assertion stops the test.
    fs::permissions(folder(), fs::perms(0755));
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("the package manager updates this installation"), std::string::npos);
    EXPECT_NE(message->find(folder().string()), std::string::npos);
}

} // namespace
} // namespace calvane
