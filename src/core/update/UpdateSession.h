#pragma once

#include "UpdateControl.h"
#include "UpdateInstall.h"
#include "UpdateTransfer.h"
#include "UpdateVerifier.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace calvane {

// Receives each message line of the update as it happens.
using UpdateMessageSink = std::function<void(const std::string& line)>;

struct UpdateProgress {
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;
    std::size_t filesDone = 0;
    std::size_t filesTotal = 0;
};
// Called as bytes arrive; returning false cancels the update.
using UpdateProgressSink = std::function<bool(const UpdateProgress&)>;

enum class UpdateOutcome {
    NoConnection,
    Failed,
    UpToDate,
    Available,
    ManagedInstallation,
    Cancelled,
    Installed,
};

struct UpdateCheck {
    UpdateOutcome outcome = UpdateOutcome::Failed;
    // The signed control file, when outcome is Available.
    UpdateControl control;
};

// The whole check (connecting, the control file and its signature) ends within this time,
// however slowly a server answers.
inline constexpr std::chrono::milliseconds kUpdateCheckBound{20000};

// Fetches the control file and its signature, trusts the control file only when the
// signature holds, and compares its version with the installed one. Writes "Internet
// Connection Not Found" when the server does not answer, else "checking for updates..."
// followed by "Software is already up to date", the two version lines, or why the check
// failed. progress hears of the bytes of the control file as they come (bytesTotal 0) and
// cancels the check by returning false. The two fetches together get `bound`.
UpdateCheck checkForUpdate(UpdateTransfer& transfer, const UpdateVerifier& verifier,
                           std::string_view installedVersion, const UpdateMessageSink& messages,
                           const UpdateProgressSink& progress = {},
                           std::chrono::milliseconds bound = kUpdateCheckBound);

// Installs a control that checkForUpdate found: refuses a program folder it may not change,
// fetches the files that differ into the staging folder ("downloading: NAME" after each),
// checks each against the control file, and installs them all or none
// (installStagedFiles). Ends with "Update Successfully Installed." or with why nothing was
// changed.
UpdateOutcome installUpdate(UpdateTransfer& transfer, const UpdateVerifier& verifier,
                            const UpdateControl& control,
                            const std::filesystem::path& programFolder,
                            const UpdateMessageSink& messages, const UpdateProgressSink& progress,
                            const RenameFile& rename = renameFile);

} // namespace calvane
