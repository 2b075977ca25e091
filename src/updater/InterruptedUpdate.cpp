/*
 * Checks cheaply for a staging folder and for a managed installation before taking the update
 * lock, then runs recoverInterruptedUpdate while holding it.
 */
#include "InterruptedUpdate.h"

#include "UpdateLock.h"

#include "update/UpdateInstall.h"

namespace calvane {

std::optional<std::string> mendInterruptedUpdate(const std::filesystem::path& programFolder,
                                                 const UpdateVerifier& verifier) {
    std::error_code ec;
    if (!std::filesystem::exists(programFolder / kUpdateStagingFolder, ec) ||
        managedInstallationMessage(programFolder))
        return std::nullopt;
    const auto lock = UpdateLock::take(programFolder);
    // A lock that is held elsewhere or cannot be made gives nullopt silently, and its message is
    // dropped.
    if (!lock)
        return std::nullopt;
    return recoverInterruptedUpdate(programFolder, verifier);
}

} // namespace calvane
