// update check|install|rollback: the editor's Help > Check For Updates without a window, and
// the way back to the previous version. The message lines go to standard output as the window
// shows them (without time stamps). update publish: the publisher's side.

#include "CliArgs.h"
#include "Commands.h"

#include "CliSettings.h"
#include "update/UpdateMessages.h"
#include "update/UpdatePublish.h"
#include "update/UpdateSession.h"
#include "updater/CurlTransfer.h"
#include "updater/OpenSslVerifier.h"
#include "updater/RunningProgram.h"
#include "updater/UpdateBuild.h"
#include "updater/UpdateLock.h"
#include "updater/UpdateSigner.h"
#include "util/FileIO.h"

#include <iostream>

namespace calvane::cli {

namespace {

namespace fs = std::filesystem;

void printLine(const std::string& line) {
    std::cout << line << std::endl;
}

int exitFor(UpdateOutcome outcome) {
    switch (outcome) {
    case UpdateOutcome::UpToDate:
    case UpdateOutcome::Available:
    case UpdateOutcome::Installed:
        return kExitOk;
    default:
        return kExitFailure;
    }
}

// update publish DIR --key PEM --version X.Y: the control file for the files of DIR, and its
// signature, written into DIR.
int publish(const CliArgs& args) {
    args.expectPositional(2);
    const auto keyFile = args.option("--key");
    const auto version = args.option("--version");
    if (!keyFile || !version)
        throw UsageError{"update publish needs --key PRIVATE.pem and --version X.Y"};
    const fs::path folder = args.positional()[1];
    const OpenSslVerifier hasher({});
    const auto control = describeUpdateFolder(folder, *version, hasher);
    if (!control)
        return fail(control.message());
    const std::string text = formatUpdateControl(*control);
    const Bytes bytes(text.begin(), text.end());
    const auto signature = signWithKeyFile(*keyFile, bytes);
    if (!signature)
        return fail(signature.message());
    const fs::path controlPath = folder / std::string(kUpdateControlName);
    const fs::path signaturePath = folder / std::string(kUpdateSignatureName);
    if (Status written = writeFileAtomic(controlPath, bytes); !written)
        return fail(written.message());
    if (Status written = writeFileAtomic(signaturePath, *signature); !written)
        return fail(written.message());
    printLine(controlPath.string() + ": version " + control->version + ", " +
              std::to_string(control->files.size()) + " files");
    printLine(signaturePath.string() + ": signed with " + *keyFile);
    return kExitOk;
}

} // namespace

int runUpdate(const Words& words) {
    CliArgs args(words, {"--server", "--folder", "--key", "--version"});
    if (args.positional().empty())
        throw UsageError{"update needs check, install, rollback or publish"};
    const std::string& mode = args.positional()[0];
    if (mode == "publish")
        return publish(args);
    args.expectPositional(1);
    if (mode != "check" && mode != "install" && mode != "rollback")
        throw UsageError{"update needs check, install, rollback or publish, not " + mode};
    // The program's own folder, never the data folder: that is where the program that runs
    // lives. --folder is for publishers and tests.
    fs::path folder;
    if (const auto given = args.option("--folder")) {
        folder = *given;
    } else {
        const auto running = runningProgramFolder();
        if (!running)
            return fail(running.message());
        folder = *running;
    }
    const OpenSslVerifier verifier = builtInVerifier();

    const auto managed = managedInstallationMessage(folder);
    if (managed && mode != "check") {
        printLine(*managed);
        return kExitFailure;
    }
    // Held to the end: no other update may change the folder meanwhile. A folder this
    // process cannot write is only checked, and holds nothing to mend.
    std::shared_ptr<UpdateLock> lock;
    if (!managed) {
        auto taken = UpdateLock::take(folder);
        if (!taken)
            return fail(taken.message());
        lock = *taken;
        if (const auto mended = recoverInterruptedUpdate(folder, verifier))
            printLine(*mended);
    }
    if (mode == "rollback") {
        const Status rolledBack = rollbackUpdate(folder, verifier);
        if (!rolledBack)
            return fail(rolledBack.message());
        printLine(std::string(kUpdateRolledBack));
        return kExitOk;
    }

    const CliSettings user;
    UpdateServer server = updateServerFromSettings(user.settings);
    if (const auto url = args.option("--server"))
        server.url = *url;
    if (server.url.empty())
        return fail("no update server: set UpdateServer (calvane-cli settings set UpdateServer "
                    "URL) or give --server URL");
    CurlTransfer transfer(server);
    const UpdateCheck check = checkForUpdate(transfer, verifier, installedVersion(), printLine);
    if (mode == "check" || check.outcome != UpdateOutcome::Available)
        return exitFor(check.outcome);
    return exitFor(installUpdate(transfer, verifier, check.control, folder, printLine, {}));
}

} // namespace calvane::cli
