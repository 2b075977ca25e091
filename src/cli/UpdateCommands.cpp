// update check|install: the editor's Help > Check For Updates without a window. The message
// lines go to standard output as the window shows them (without time stamps).

#include "CliArgs.h"
#include "Commands.h"

#include "posix/IniSettingsStore.h"
#include "settings/Settings.h"
#include "update/UpdateSession.h"
#include "updater/CurlTransfer.h"
#include "updater/OpenSslVerifier.h"
#include "updater/UpdateBuild.h"

#include <cstdlib>
#include <iostream>

namespace calvane::cli {

namespace {

namespace fs = std::filesystem;

// The folder an install replaces files in: CALVANE_HOME when set, else the folder this
// program was started from, as the editor resolves it.
fs::path updateProgramFolder() {
    if (const char* home = std::getenv("CALVANE_HOME"); home && *home)
        return home;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : self.parent_path();
}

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

} // namespace

int runUpdate(const Words& words) {
    CliArgs args(words, {"--server", "--folder"});
    args.expectPositional(1);
    const std::string& mode = args.positional()[0];
    if (mode != "check" && mode != "install")
        throw UsageError{"update needs check or install, not " + mode};
    const fs::path folder = args.option("--folder").value_or(updateProgramFolder().string());

    IniSettingsStore store;
    const Settings settings(store, folder);
    UpdateServer server = updateServerFromSettings(settings);
    if (const auto url = args.option("--server"))
        server.url = *url;
    if (server.url.empty())
        return fail("no update server: set UpdateServer (calvane-cli settings set UpdateServer "
                    "URL) or give --server URL");

    if (mode == "install") {
        if (const auto managed = managedInstallationMessage(folder)) {
            printLine(*managed);
            return kExitFailure;
        }
    }
    CurlTransfer transfer(server);
    const OpenSslVerifier verifier = builtInVerifier();
    const UpdateCheck check = checkForUpdate(transfer, verifier, installedVersion(), printLine);
    if (mode == "check" || check.outcome != UpdateOutcome::Available)
        return exitFor(check.outcome);
    return exitFor(installUpdate(transfer, verifier, check.control, folder, printLine, {}));
}

} // namespace calvane::cli
