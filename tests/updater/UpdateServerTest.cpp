// The update over real transfers: a control file and files served on 127.0.0.1 by
// http.server and pyftpdlib, or lying in a file:// folder, signed with a key made for the run.

#include "support/TestServers.h"
#include "support/UpdateKeys.h"

#include "../core/support/TempDir.h"
#include "update/UpdateMessages.h"
#include "update/UpdateSession.h"
#include "updater/CurlTransfer.h"
#include "updater/OpenSslVerifier.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

namespace calvane {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Credentials the pyftpdlib server is started with, and the ones the FTP runs log in with.
constexpr const char* kUser = "tuner";
constexpr const char* kPassword = "s3cret-Pass";

// Reads a whole file as bytes; a missing file yields an empty string rather than an error, so a
// comparison against it simply fails.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file's contents (the stream truncates it) without translating line ends.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Writes raw bytes; used for the binary signature that sits next to the control file.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A program a little over 300 KB, so that transfers take several chunks.
std::string programText(const std::string& version) {
    // Appends lines of the form "calvane <version> <length so far>" until the text reaches 300,000
    // bytes, so the size lands just over that. The text depends only on the version, so a test can
    // rebuild the expected contents to compare against.
    std::string text;
    while (text.size() < 300000)
        text += "calvane " + version + " " + std::to_string(text.size()) + "\n";
    return text;
}

// What every test has: a publisher's key, a server folder and an installed program.
class UpdateOverTransfers : public ::testing::Test {
protected:
    // Installs version 3.0 and a user file that no publication lists; every update must leave that
    // file as it is.
    void SetUp() override {
        fs::create_directories(serverFolder());
        fs::create_directories(programFolder());
        writeText(programFolder() / "calvane", programText("3.0"));
        writeText(programFolder() / "zelt1_config.xls", "the user's own table");
    }

    fs::path serverFolder() const { return dir / "server"; }
    fs::path programFolder() const { return dir / "program"; }

    // Publishes a version: its files, calvanev3.INF listing them, and its signature.
    void publish(const std::string& version, const std::map<std::string, std::string>& files) {
        // Each entry records the file's name, its byte count and its SHA-256, computed by the same
        // verifier the update uses.
        UpdateControl control;
        control.version = version;
        for (const auto& [name, text] : files) {
            writeText(serverFolder() / name, text);
            const Bytes bytes(text.begin(), text.end());
            control.files.push_back({name, bytes.size(), verifier.sha256(bytes)});
        }
        const std::string controlText = formatUpdateControl(control);
        writeText(serverFolder() / "calvanev3.INF", controlText);
        // The signature covers the exact bytes of controlText, so appending anything to
        // calvanev3.INF afterwards breaks it.
        writeBytes(serverFolder() / "calvanev3.INF.sig", key.sign(controlText));
    }
    void publishNewer() {
        // 3.1 replaces calvane and adds calvane.hlp, whose 12 bytes the progress and tampering
        // tests count on.
        publish("3.1", {{"calvane", programText("3.1")}, {"calvane.hlp", "help for 3.1"}});
    }

    // Runs the two steps a user's update takes: a check against the current version 3.0, then an
    // install only when the check reports Available; any other outcome is returned as is. Notes
    // collect in `lines` and every progress report in `progress`, and the callback's true lets the
    // install go on. The transfer takes `times` and the check takes `checkBound`, so a test can
    // shorten either before calling.
    UpdateOutcome run(const UpdateServer& server, const UpdateVerifier& trusted) {
        CurlTransfer transfer(server, times);
        auto note = [&](const std::string& line) { lines.push_back(line); };
        const UpdateCheck check = checkForUpdate(transfer, trusted, "3.0", note, {}, checkBound);
        if (check.outcome != UpdateOutcome::Available)
            return check.outcome;
        return installUpdate(transfer, trusted, check.control, programFolder(), note,
                             [&](const UpdateProgress& p) {
                                 progress.push_back(p);
                                 return true;
                             });
    }
    // Trusts the fixture's own key, which signed whatever publish wrote.
    UpdateOutcome run(const UpdateServer& server) { return run(server, verifier); }

    // Asserts that 3.0 is still installed, that nothing of 3.1 was added, that the user file is
    // intact, and that no .calvane-update entry remains in the program folder.
    void expectProgramUnchanged() {
        EXPECT_EQ(readText(programFolder() / "calvane"), programText("3.0"));
        EXPECT_FALSE(fs::exists(programFolder() / "calvane.hlp"));
        EXPECT_EQ(readText(programFolder() / "zelt1_config.xls"), "the user's own table");
        EXPECT_FALSE(fs::exists(programFolder() / ".calvane-update"));
    }
    // Empty when nothing was noted, so a substring check against it then fails instead of reading
    // past the end.
    std::string lastLine() const { return lines.empty() ? "" : lines.back(); }

    test::TempDir dir;
    // A fresh key for each test. Member order matters here: `verifier` is built from this key, so
    // it must be declared after it.
    test::TestSigningKey key;
    OpenSslVerifier verifier{key.publicKey()};
    Lines lines;
    // One entry for every progress report of an install, in order.
    std::vector<UpdateProgress> progress;
    // The tests of the time-outs make them shorter than a user's, so that they take seconds.
    TransferTimes times;
    // Bound on the whole check, as opposed to the per-transfer times above.
    std::chrono::milliseconds checkBound = kUpdateCheckBound;
};

// Seconds since `start`.
double secondsSince(std::chrono::steady_clock::time_point start) {
    // Uses the steady clock, so a change of the system time during a test cannot skew the bounds
    // checked with it.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same steps over each kind of server.
class UpdateServerKinds : public UpdateOverTransfers,
                          public ::testing::WithParamInterface<std::string> {
protected:
    // The file kind needs no process: its URL points straight at the server folder. The HTTP and
    // FTP kinds start a Python server on a free port, and the test is skipped when Python or
    // pyftpdlib is absent. Only the FTP server requires a log-in, so only its UpdateServer gets
    // the user name and password.
    void SetUp() override {
        UpdateOverTransfers::SetUp();
        const std::string& kind = GetParam();
        if (kind == "file") {
            server.url = "file://" + serverFolder().string();
            return;
        }
        if (!fs::exists("/usr/bin/python3"))
            GTEST_SKIP() << "/usr/bin/python3 is missing: no " << kind << " server to test with";
        const int port = test::freeLoopbackPort();
        const std::string portText = std::to_string(port);
        if (kind == "http") {
            process = std::make_unique<test::ServerProcess>(
                std::vector<std::string>{"/usr/bin/python3", "-m", "http.server", "--bind",
                                         "127.0.0.1", "--directory", serverFolder().string(),
                                         portText},
                port);
            server.url = "http://127.0.0.1:" + portText + "/";
        } else {
            if (!test::pythonHasModule("pyftpdlib"))
                GTEST_SKIP() << "python3-pyftpdlib is not installed: no FTP server to test with";
            process = std::make_unique<test::ServerProcess>(
                std::vector<std::string>{"/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1",
                                         "-p", portText, "-d", serverFolder().string(), "-u", kUser,
                                         "-P", kPassword},
                port);
            server.url = "ftp://127.0.0.1:" + portText;
            server.user = kUser;
            server.password = kPassword;
        }
        // ServerProcess reports running only once its port answered within its wait, so a server
        // that crashed or never listened stops the test here.
        ASSERT_TRUE(process->running()) << "the " << kind << " server did not start";
    }

    UpdateServer server;
    // Owns the Python server for the length of the test; destroying the fixture stops it.
    std::unique_ptr<test::ServerProcess> process;
};

TEST_P(UpdateServerKinds, TheSameVersionIsUpToDate) {
    publish("3.0", {{"calvane", programText("3.0")}});
    EXPECT_EQ(run(server), UpdateOutcome::UpToDate);
    // The exact notes: nothing is downloaded when the published version equals the installed one.
    EXPECT_EQ(lines, (Lines{"checking for updates...", "Software is already up to date"}));
    expectProgramUnchanged();
}

TEST_P(UpdateServerKinds, ANewerVersionIsInstalled) {
    publishNewer();
    EXPECT_EQ(run(server), UpdateOutcome::Installed);
    EXPECT_EQ(lines, (Lines{"checking for updates...", "Current Version: 3.0",
                            "New Version    : 3.1", "downloading: calvane",
                            "downloading: calvane.hlp", "Update Successfully Installed."}));
    EXPECT_EQ(readText(programFolder() / "calvane"), programText("3.1"));
    EXPECT_EQ(readText(programFolder() / "calvane.hlp"), "help for 3.1");
    EXPECT_EQ(readText(programFolder() / "zelt1_config.xls"), "the user's own table");
    ASSERT_FALSE(progress.empty());
    // The calvane program plus the 12 bytes of "help for 3.1"; the final report must count both
    // files in full.
    const std::uint64_t total = programText("3.1").size() + 12;
    EXPECT_EQ(progress.back().bytesDone, total);
    EXPECT_EQ(progress.back().bytesTotal, total);
    EXPECT_EQ(progress.back().filesDone, 2u);
}

TEST_P(UpdateServerKinds, NothingIsInstalledFromAnUntrustedPublication) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* reason;
    };
    // Each case spoils one part of a sound 3.1 publication, and its reason must appear in the last
    // note. Appending ", patched" makes calvane.hlp longer than the 12 bytes listed, while "help
    // for 6.1" keeps the length but changes the hash.
    const Case cases[] = {
        {"a file changed after publishing",
         [&] { writeText(serverFolder() / "calvane.hlp", "help for 3.1, patched"); },
         "calvane.hlp could not be fetched: the server sent more than the 12 bytes expected"},
        {"a file of the same length changed",
         [&] { writeText(serverFolder() / "calvane.hlp", "help for 6.1"); },
         "calvane.hlp does not have the SHA-256 that calvanev3.INF lists"},
        {"the control file changed after signing",
         [&] {
             // The appended line leaves the control text different from the bytes that were
             // signed.
             writeText(serverFolder() / "calvanev3.INF",
                       readText(serverFolder() / "calvanev3.INF") + "# edited\n");
         },
         "the signature of calvanev3.INF does not match the publisher's key"},
        {"no signature", [&] { fs::remove(serverFolder() / "calvanev3.INF.sig"); },
         "calvanev3.INF is not signed"},
    };
    for (const Case& c : cases) {
        lines.clear();
        // Republishing at the start of each case rewrites every file, the control file and its
        // signature, so one case's damage does not carry into the next.
        publishNewer();
        c.spoil();
        EXPECT_EQ(run(server), UpdateOutcome::Failed) << c.what;
        // Every refusal must give its reason and also say that nothing was changed.
        EXPECT_NE(lastLine().find(c.reason), std::string::npos) << c.what << ": " << lastLine();
        EXPECT_NE(lastLine().find("Nothing was changed."), std::string::npos) << lastLine();
        expectProgramUnchanged();
    }
}

TEST_P(UpdateServerKinds, AListedFileTheServerDoesNotHaveIsNamed) {
    publishNewer();
    // The control file still lists calvane.hlp and is validly signed, so the failure comes from
    // the download and names the missing file.
    fs::remove(serverFolder() / "calvane.hlp");
    EXPECT_EQ(run(server), UpdateOutcome::Failed);
    EXPECT_EQ(lastLine(), "The update failed: the server has no calvane.hlp. Nothing was changed.");
    expectProgramUnchanged();

    lines.clear();
    // With the control file itself gone, the check fails before any version is compared, so no
    // version lines are noted.
    fs::remove(serverFolder() / "calvanev3.INF");
    EXPECT_EQ(run(server), UpdateOutcome::Failed);
    EXPECT_EQ(lines, (Lines{"checking for updates...", "the server has no calvanev3.INF"}));
}

TEST_P(UpdateServerKinds, ABuildWithoutAKeyRefusesEveryUpdate) {
    publishNewer();
    // A verifier built with no key: even a publication signed by the fixture's key must be
    // refused.
    EXPECT_EQ(run(server, OpenSslVerifier({})), UpdateOutcome::Failed);
    EXPECT_EQ(lastLine(), "The update is refused: this build trusts no update key. Nothing was "
                          "changed.");
    expectProgramUnchanged();
}

TEST_P(UpdateServerKinds, CancellingDuringADownloadChangesNothing) {
    publishNewer();
    // Built with the default transfer times, and the check below runs with its default bound,
    // since neither is the subject of this test.
    CurlTransfer transfer(server);
    auto note = [&](const std::string& line) { lines.push_back(line); };
    const UpdateCheck check = checkForUpdate(transfer, verifier, "3.0", note);
    ASSERT_EQ(check.outcome, UpdateOutcome::Available);
    EXPECT_EQ(installUpdate(transfer, verifier, check.control, programFolder(), note,
                            [](const UpdateProgress& p) { return p.bytesDone == 0; }),
              UpdateOutcome::Cancelled);
    EXPECT_EQ(lastLine(), "Update cancelled: nothing was changed.");
    expectProgramUnchanged();
}

// Names each instantiation after its parameter, so the test names end in /file, /http and /ftp.
INSTANTIATE_TEST_SUITE_P(Servers, UpdateServerKinds, ::testing::Values("file", "http", "ftp"),
                         [](const auto& param) { return param.param; });

TEST_F(UpdateOverTransfers, AServerThatDoesNotAnswerIsNoInternetConnection) {
    publishNewer();
    // The port was free a moment ago and nothing is started on it, so HTTP and FTP connections are
    // refused; the file URL names a folder that does not exist.
    const int port = test::freeLoopbackPort();
    for (const std::string& url :
         {"http://127.0.0.1:" + std::to_string(port) + "/",
          "ftp://127.0.0.1:" + std::to_string(port), "file://" + (dir / "unplugged").string()}) {
        lines.clear();
        EXPECT_EQ(run(UpdateServer{url, kUser, kPassword, true}), UpdateOutcome::NoConnection)
            << url;
        // Only this one note is expected; not even the checking line comes before it.
        EXPECT_EQ(lines, (Lines{"Internet Connection Not Found"})) << url;
    }
    expectProgramUnchanged();
}

TEST_F(UpdateOverTransfers, AWrongPasswordIsRefusedWithoutShowingIt) {
    if (!test::pythonHasModule("pyftpdlib"))
        GTEST_SKIP() << "python3-pyftpdlib is not installed: no FTP server to test with";
    publishNewer();
    const int port = test::freeLoopbackPort();
    // Starts its own server because this test is not parameterised; the log-in below uses the
    // right user name and a wrong password.
    test::ServerProcess ftp({"/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p",
                             std::to_string(port), "-d", serverFolder().string(), "-u", kUser, "-P",
                             kPassword},
                            port);
    ASSERT_TRUE(ftp.running());
    EXPECT_EQ(run(UpdateServer{"ftp://127.0.0.1:" + std::to_string(port), kUser, "guess", true}),
              UpdateOutcome::Failed);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "checking for updates...");
    // The refused log-in shows up while fetching the control file, the first transfer.
    EXPECT_EQ(lines[1], "calvanev3.INF could not be fetched: the update server refused the user "
                        "name or password");
    // No note may contain the password that was tried.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("guess"), std::string::npos) << line;
    expectProgramUnchanged();
}

TEST_F(UpdateOverTransfers, ADownloadCutOffMidFileReplacesNothing) {
    publishNewer();
    // With the default AfterHalf::Close, the server announces calvane's full length, sends half of
    // it and closes. The expected count is the same integer half, size / 2, that the server sends.
    test::CuttingHttpServer http(serverFolder(), "calvane");
    EXPECT_EQ(run(UpdateServer{"http://127.0.0.1:" + std::to_string(http.port()), "", "", true}),
              UpdateOutcome::Failed);
    EXPECT_EQ(lastLine(), "calvane could not be fetched: the transfer was cut off after " +
                              std::to_string(programText("3.1").size() / 2) +
                              " bytes. Nothing was changed.");
    expectProgramUnchanged();
}

TEST_F(UpdateOverTransfers, AServerThatNeverAnswersEndsTheCheckWithinItsBound) {
    // A short bound, so the test ends in seconds; the assertion below allows slack up to 6 s over
    // these 2 s.
    checkBound = std::chrono::seconds(2);
    // The system completes the connection, but the request is never read or answered, so only the
    // check's bound can end it.
    test::SilentServer silent;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(UpdateServer{"http://127.0.0.1:" + std::to_string(silent.port()), "", "", true}),
              UpdateOutcome::Failed);
    EXPECT_LT(secondsSince(start), 6.0);
    EXPECT_EQ(lines, (Lines{"checking for updates...",
                            "The update server did not complete the check within 2 s. Nothing "
                            "was changed."}));
    // One connection shows that the check opened no further ones while it waited. Reading the
    // count also takes that connection off the server's queue.
    EXPECT_EQ(silent.connections(), 1);
    expectProgramUnchanged();
}

TEST_F(UpdateOverTransfers, AServerTricklingTheControlFileEndsTheCheckWithinItsBound) {
    publishNewer();
    // A byte every 300 ms never stalls, but takes far longer than the check may.
    checkBound = std::chrono::seconds(2);
    times.stall = std::chrono::seconds(1);
    // The control file is the one being cut, so it is the check itself that is slowed, not a
    // download.
    test::CuttingHttpServer http(serverFolder(), "calvanev3.INF", test::AfterHalf::Trickle);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(UpdateServer{"http://127.0.0.1:" + std::to_string(http.port()), "", "", true}),
              UpdateOutcome::Failed);
    EXPECT_LT(secondsSince(start), 6.0);
    EXPECT_EQ(lastLine(),
              "The update server did not complete the check within 2 s. Nothing was changed.");
    expectProgramUnchanged();
}

TEST_F(UpdateOverTransfers, ADownloadThroughWhichNoByteComesStalls) {
    // Set before the run, since run builds its transfer from `times` only when it starts.
    times.stall = std::chrono::seconds(2);
    publishNewer();
    // Hold sends half of calvane and then nothing while keeping the connection open, so neither an
    // end of data nor a cut-off can finish the transfer. Only the 2 s stall limit can, well inside
    // the 5 s allowed.
    test::CuttingHttpServer http(serverFolder(), "calvane", test::AfterHalf::Hold);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(UpdateServer{"http://127.0.0.1:" + std::to_string(http.port()), "", "", true}),
              UpdateOutcome::Failed);
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_EQ(lastLine(), "calvane could not be fetched: the transfer stalled: no byte came for "
                          "2 s. Nothing was changed.");
    expectProgramUnchanged();
}

TEST_F(UpdateOverTransfers, ADownloadThatTricklesIsNotCutOff) {
    // Downloads have no bound of their own: a slow line that keeps delivering finishes.
    times.stall = std::chrono::seconds(1);
    // The program here is 28 bytes. 14 of them come at once and the other 14 at about 300 ms each,
    // roughly 4.2 s in all. That is longer than the 1 s stall time, yet no gap between bytes is as
    // long as it.
    publish("3.1", {{"calvane", "calvane 3.1, a short program"}});
    test::CuttingHttpServer http(serverFolder(), "calvane", test::AfterHalf::Trickle);
    EXPECT_EQ(run(UpdateServer{"http://127.0.0.1:" + std::to_string(http.port()), "", "", true}),
              UpdateOutcome::Installed);
    EXPECT_EQ(readText(programFolder() / "calvane"), "calvane 3.1, a short program");
}

// Pins the defaults a user gets: a 20 s check bound, a 15 s stall time, and a connect time no
// longer than the check bound.
TEST(UpdateTimes, TheUsersLimitsAreThoseOfTheCommandLineAndTheEditor) {
    EXPECT_EQ(kUpdateCheckBound, std::chrono::seconds(20));
    EXPECT_EQ(TransferTimes{}.stall, std::chrono::seconds(15));
    EXPECT_LE(TransferTimes{}.connect, std::chrono::seconds(20));
}

} // namespace
} // namespace calvane
