// calvane-cli update publish: the control file and signature for a release folder, and the
// round trip into an installed program through the same steps the editor takes.

#include "../cli/support/CliRunner.h"
#include "support/UpdateKeys.h"

#include "update/UpdateControl.h"
#include "update/UpdateSession.h"
#include "updater/CurlTransfer.h"
#include "updater/OpenSslVerifier.h"

#include <gtest/gtest.h>

namespace calvane::test {
namespace {

namespace fs = std::filesystem;

// Sets each file's mode as well as its content, because publish records each file's permissions in
// the control file.
void writeText(const fs::path& path, const std::string& text, fs::perms mode) {
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, mode);
}

// A release folder holds three files with different modes, and the program folder holds only the
// old main file. The test key is also written out as a PEM file for the CLI.
class UpdatePublish : public CliFolderTest {
protected:
    void SetUp() override {
        fs::create_directories(release());
        writeText(release() / "calvane", "\177ELF calvane 3.1", fs::perms(0755));
        writeText(release() / "calvane-helper", "#!/bin/sh\necho 3.1\n", fs::perms(0750));
        writeText(release() / "calvane.hlp", "help 3.1", fs::perms(0644));
        fs::create_directories(program());
        writeText(program() / "calvane", "\177ELF calvane 3.0", fs::perms(0755));
        key.writePrivateKeyPem(path("publisher.pem"));
    }
    fs::path release() const { return dir / "release"; }
    fs::path program() const { return dir / "program"; }

    TestSigningKey key;
};

TEST_F(UpdatePublish, APublishedReleaseInstallsWithTheKeysPublicHalf) {
    const CliRun run = cli({"update", "publish", release().string(), "--key", path("publisher.pem"),
                            "--version", "3.1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, (release() / "calvanev3.INF").string() + ": version 3.1, 3 files\n" +
                           (release() / "calvanev3.INF.sig").string() + ": signed with " +
                           path("publisher.pem") + "\n");
    const std::string control = slurp(release() / "calvanev3.INF");
    // 19 is the byte length of "#!/bin/sh\necho 3.1\n" (10 + 9), and the helper's mode 0750
    // appears in the control file as mode=0750.
    EXPECT_NE(control.find("file=calvane-helper size=19 sha256="), std::string::npos) << control;
    EXPECT_NE(control.find(" mode=0750\n"), std::string::npos) << control;

    // A second publish over the first lists the same files, not its own control file.
    ASSERT_EQ(cli({"update", "publish", release().string(), "--key", path("publisher.pem"),
                   "--version", "3.1"})
                  .status,
              0);
    // Byte equality shows that publish leaves its own calvanev3.INF and .sig out of the file list.
    EXPECT_EQ(slurp(release() / "calvanev3.INF"), control);

    CurlTransfer transfer(UpdateServer{"file://" + release().string(), "", "", true});
    const OpenSslVerifier verifier(key.publicKey());
    std::vector<std::string> lines;
    const auto note = [&](const std::string& line) { lines.push_back(line); };
    // Version 3.0 against the published 3.1 gives Available. The lines vector collects progress
    // notes, so a failure prints the last one.
    const UpdateCheck check = checkForUpdate(transfer, verifier, "3.0", note);
    ASSERT_EQ(check.outcome, UpdateOutcome::Available) << lines.back();
    // Installing into program() replaces the main file and adds the two files it lacked. Each must
    // then match the release byte for byte, and the helper keeps mode 0750.
    EXPECT_EQ(installUpdate(transfer, verifier, check.control, program(), note, {}),
              UpdateOutcome::Installed)
        << lines.back();
    for (const char* name : {"calvane", "calvane-helper", "calvane.hlp"})
        EXPECT_EQ(slurp(program() / name), slurp(release() / name)) << name;
    EXPECT_EQ(fs::status(program() / "calvane-helper").permissions() & fs::perms::all,
              fs::perms(0750));

    // Signed by another key, the same release is refused.
    lines.clear();
    // A second TestSigningKey has a different public half, which rejects the publisher's signature
    // at the check.
    const TestSigningKey stranger;
    EXPECT_EQ(checkForUpdate(transfer, OpenSslVerifier(stranger.publicKey()), "3.0", note).outcome,
              UpdateOutcome::Failed);
}

TEST_F(UpdatePublish, WhatCannotBePublishedIsRefusedAndNothingWritten) {
    // Each case spoils the release folder in its own way and gives the words that follow the
    // folder, plus the part of the error message it expects.
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::vector<std::string> words;
        std::string error;
    };
    const std::string pem = path("publisher.pem");
    const Case cases[] = {
        {"a sub-folder",
         [&] { fs::create_directories(release() / "plugins"); },
         {"--key", pem, "--version", "3.1"},
         (release() / "plugins").string() + ": not a plain file an update can install"},
        {"a hidden file",
         [&] { writeText(release() / ".notes", "x", fs::perms(0644)); },
         {"--key", pem, "--version", "3.1"},
         (release() / ".notes").string() + ": not a plain file"},
        {"a version that is not one",
         [] {},
         {"--key", pem, "--version", "3.1beta"},
         "the version 3.1beta is not dotted decimal numbers"},
        {"a file that is no key",
         [&] { writeText(dir / "not.pem", "hello", fs::perms(0600)); },
         {"--key", path("not.pem"), "--version", "3.1"},
         path("not.pem") + ": not an Ed25519 private key in PEM form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The release folder is removed and SetUp rebuilds it, so each case starts from the same
        // three files and no earlier spoil carries over.
        fs::remove_all(release());
        SetUp();
        c.spoil();
        std::vector<std::string> words = {"update", "publish", release().string()};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const CliRun run = cli(words);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        // A refused publish must leave neither the control file nor the signature behind.
        EXPECT_FALSE(fs::exists(release() / "calvanev3.INF"));
        EXPECT_FALSE(fs::exists(release() / "calvanev3.INF.sig"));
    }
    // Without --key the command is a usage error with status 2, unlike the status 1 of the refused
    // cases.
    EXPECT_EQ(cli({"update", "publish", release().string(), "--version", "3.1"}).status, 2);
}

} // namespace
} // namespace calvane::test
