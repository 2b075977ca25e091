/*
 * Drives checking for an update and installing it against a fake server and verifier, over a
 * temporary program folder. The fixture places a 3.0 program and publishes a 3.1 release of two
 * files. check() collects the message lines. checkAndInstall() installs only when the check
 * reports Available, and it hands the check's control data to installUpdate. Every failing case
 * also asserts that the program folder is untouched and that no staging folder is left behind.
 */
#include "update/UpdateSession.h"
#include "update/UpdateMessages.h"

#include "support/FakeUpdate.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace calvane {
namespace {

namespace fs = std::filesystem;
using test::bytesOf;
using Lines = std::vector<std::string>;

// Reads the whole file in binary so contents compare byte for byte; a missing file gives an empty
// string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UpdateSession : public ::testing::Test {
protected:
    // Tests call this again mid-test to restore the program file and republish the unspoiled 3.1
    // files.
    void SetUp() override {
        std::ofstream(dir / "calvane", std::ios::binary) << "program 3.0";
        server.publish("3.1", {{"calvane", "program 3.1"}, {"calvane.hlp", "help 3.1"}}, verifier);
    }
    UpdateCheck check() {
        return checkForUpdate(server, verifier, "3.0",
                              [&](const std::string& l) { lines.push_back(l); });
    }
    UpdateOutcome checkAndInstall(const UpdateProgressSink& progress = {}) {
        const UpdateCheck found = check();
        // Any other outcome (up to date, no connection, failed, cancelled) ends the session with
        // the check's outcome, and nothing is downloaded.
        if (found.outcome != UpdateOutcome::Available)
            return found.outcome;
        return installUpdate(
            server, verifier, found.control, dir.path(),
            [&](const std::string& l) { lines.push_back(l); }, progress);
    }
    void expectProgramUnchanged() {
        EXPECT_EQ(readText(dir / "calvane"), "program 3.0");
        EXPECT_FALSE(fs::exists(dir / "calvane.hlp"));
        EXPECT_FALSE(fs::exists(dir / std::string(kUpdateStagingFolder)));
    }

    test::TempDir dir;
    test::FakeVerifier verifier;
    test::FakeServer server;
    Lines lines;
};

TEST_F(UpdateSession, InstallsANewerVersionWithTheMessagesInOrder) {
    std::vector<UpdateProgress> seen;
    EXPECT_EQ(checkAndInstall([&](const UpdateProgress& p) {
                  seen.push_back(p);
                  return true;
              }),
              UpdateOutcome::Installed);
    EXPECT_EQ(lines, (Lines{"checking for updates...", "Current Version: 3.0",
                            "New Version    : 3.1", "downloading: calvane",
                            "downloading: calvane.hlp", "Update Successfully Installed."}));
    EXPECT_EQ(readText(dir / "calvane"), "program 3.1");
    EXPECT_EQ(readText(dir / "calvane.hlp"), "help 3.1");
    ASSERT_FALSE(seen.empty());
    // 19 is "program 3.1" (11 bytes) plus "help 3.1" (8 bytes), so the last report counts only the
    // two downloaded files.
    EXPECT_EQ(seen.back().bytesDone, 19u);
    EXPECT_EQ(seen.back().bytesTotal, 19u);
    EXPECT_EQ(seen.back().filesDone, 2u);
    EXPECT_EQ(seen.back().filesTotal, 2u);
}

TEST_F(UpdateSession, TheSameOrAnOlderVersionIsUpToDate) {
    // "3.0.0" must not be taken as newer than "3.0".
    for (const char* published : {"3.0", "2.9.9", "3.0.0"}) {
        lines.clear();
        server.publish(published, {{"calvane", "program"}}, verifier);
        EXPECT_EQ(checkAndInstall(), UpdateOutcome::UpToDate) << published;
        EXPECT_EQ(lines, (Lines{"checking for updates...", "Software is already up to date"}));
    }
    expectProgramUnchanged();
}

TEST_F(UpdateSession, AServerThatDoesNotAnswerIsNoConnection) {
    // With no answer, only one line is printed: not even "checking for updates..." appears.
    server.answers = false;
    EXPECT_EQ(checkAndInstall(), UpdateOutcome::NoConnection);
    EXPECT_EQ(lines, (Lines{"Internet Connection Not Found"}));
}

TEST_F(UpdateSession, AnUntrustedControlFileIsRefused) {
    struct Case {
        const char* what;
        std::function<void(test::FakeServer&)> spoil;
        const char* reason;
    };
    // Each case spoils one piece: the control file is changed after signing, its signature is
    // removed, the control file itself is removed, or the signature fetch fails. The reason is
    // matched as a substring of the second line.
    const Case cases[] = {
        {"control file changed after signing",
         [](test::FakeServer& s) { s.files["calvanev3.INF"].push_back('\n'); },
         "the signature does not match"},
        {"no signature", [](test::FakeServer& s) { s.files.erase("calvanev3.INF.sig"); },
         "The update is refused: calvanev3.INF is not signed (the server has no "
         "calvanev3.INF.sig). Nothing was changed."},
        {"no control file", [](test::FakeServer& s) { s.files.erase("calvanev3.INF"); },
         "the server has no calvanev3.INF"},
        {"signature cut off",
         [](test::FakeServer& s) { s.outcomes["calvanev3.INF.sig"] = FetchOutcome::Failed; },
         "calvanev3.INF is not signed (calvanev3.INF.sig could not be fetched: forced)"},
    };
    for (const Case& c : cases) {
        // Rerunning SetUp gives each case a fresh, unspoiled server.
        SetUp();
        lines.clear();
        c.spoil(server);
        EXPECT_EQ(checkAndInstall(), UpdateOutcome::Failed) << c.what;
        ASSERT_EQ(lines.size(), 2u) << c.what;
        EXPECT_EQ(lines[0], "checking for updates...");
        EXPECT_NE(lines[1].find(c.reason), std::string::npos) << lines[1];
        expectProgramUnchanged();
    }
}

TEST_F(UpdateSession, AListedFileTheServerDoesNotHaveIsNamed) {
    server.files.erase("calvane.hlp");
    EXPECT_EQ(checkAndInstall(), UpdateOutcome::Failed);
    EXPECT_EQ(lines.back(),
              "The update failed: the server has no calvane.hlp. Nothing was changed.");
    expectProgramUnchanged();
}

TEST_F(UpdateSession, TheCheckSharesOneTimeBoundAndDownloadsHaveNone) {
    EXPECT_EQ(checkAndInstall(), UpdateOutcome::Installed);
    // Four fetches happen in order: control file, signature, then the two listed files. The first
    // gets nearly the whole check bound, the signature only what remains of it, and each download
    // gets zero.
    ASSERT_EQ(server.limits.size(), 4u);
    EXPECT_LE(server.limits[0], kUpdateCheckBound);
    EXPECT_GT(server.limits[0], kUpdateCheckBound - std::chrono::seconds(1));
    EXPECT_LE(server.limits[1], server.limits[0]);
    EXPECT_GT(server.limits[1], std::chrono::milliseconds(0));
    EXPECT_EQ(server.limits[2], std::chrono::milliseconds(0));
    EXPECT_EQ(server.limits[3], std::chrono::milliseconds(0));
}

TEST_F(UpdateSession, ACheckThatRunsOutOfTimeOrIsCancelledSaysSo) {
    struct Case {
        const char* name;
        FetchOutcome outcome;
        UpdateOutcome expected;
        const char* line;
    };
    const Case cases[] = {
        {"calvanev3.INF", FetchOutcome::TimedOut, UpdateOutcome::Failed,
         "The update server did not complete the check within 20 s. Nothing was changed."},
        {"calvanev3.INF.sig", FetchOutcome::TimedOut, UpdateOutcome::Failed,
         "The update server did not complete the check within 20 s. Nothing was changed."},
        {"calvanev3.INF", FetchOutcome::Cancelled, UpdateOutcome::Cancelled,
         "Update cancelled: nothing was changed."},
        {"calvanev3.INF.sig", FetchOutcome::Cancelled, UpdateOutcome::Cancelled,
         "Update cancelled: nothing was changed."},
    };
    for (const Case& c : cases) {
        lines.clear();
        // Only the named fetch is forced. A timeout on either check fetch fails the update, while
        // a cancel ends it as Cancelled.
        server.outcomes = {{c.name, c.outcome}};
        EXPECT_EQ(checkAndInstall(), c.expected) << c.name;
        EXPECT_EQ(lines, (Lines{"checking for updates...", c.line})) << c.name;
        expectProgramUnchanged();
    }
}

TEST_F(UpdateSession, TheCheckHearsOfItsBytesAndCanBeCancelled) {
    std::vector<UpdateProgress> seen;
    const UpdateCheck found = checkForUpdate(
        server, verifier, "3.0", [&](const std::string& l) { lines.push_back(l); },
        [&](const UpdateProgress& p) {
            seen.push_back(p);
            // Returning false cancels. The sink is called once, after the control file arrives,
            // with bytesDone equal to the control file's size and bytesTotal 0, and the signature
            // is never requested.
            return false;
        });
    EXPECT_EQ(found.outcome, UpdateOutcome::Cancelled);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bytesDone, server.files["calvanev3.INF"].size());
    EXPECT_EQ(seen[0].bytesTotal, 0u);
    EXPECT_EQ(server.requested, (std::vector<std::string>{"calvanev3.INF"}));
    EXPECT_EQ(lines.back(), "Update cancelled: nothing was changed.");
}

TEST_F(UpdateSession, AFileThatDoesNotMatchTheControlFileIsRefused) {
    // "help 3.2" has the same 8 bytes as "help 3.1", so only the digest comparison can catch it.
    server.files["calvane.hlp"] = bytesOf("help 3.2");
    EXPECT_EQ(checkAndInstall(), UpdateOutcome::Failed);
    EXPECT_EQ(lines.back(), "The update is refused: calvane.hlp does not have the SHA-256 that "
                            "calvanev3.INF lists. Nothing was changed.");
    expectProgramUnchanged();

    SetUp();
    lines.clear();
    // "program 3.1" is 11 bytes; cutting it to 4 makes the size comparison fail.
    server.files["calvane"].resize(4); // cut off
    EXPECT_EQ(checkAndInstall(), UpdateOutcome::Failed);
    EXPECT_NE(lines.back().find("calvane has 4 bytes where calvanev3.INF lists 11"),
              std::string::npos)
        << lines.back();
    expectProgramUnchanged();
}

TEST_F(UpdateSession, CancellingLeavesTheProgramFolderAlone) {
    int calls = 0;
    // The sink allows the first two reports and cancels on the third, partway through the install.
    EXPECT_EQ(checkAndInstall([&](const UpdateProgress&) { return ++calls < 3; }),
              UpdateOutcome::Cancelled);
    EXPECT_EQ(lines.back(), "Update cancelled: nothing was changed.");
    expectProgramUnchanged();
}

} // namespace
} // namespace calvane
