/*
 * Picks the editor's data folder in a fixed order: CALVANE_HOME, then a writable uninstalled
 * executable folder, then the per-user folder.
 */
#include "ProgramFolderChoice.h"

namespace calvane {

namespace fs = std::filesystem;

bool isInstalledProgramFolder(const fs::path& executableFolder) {
    std::error_code ec;
    // An error while checking counts as not installed.
    return fs::is_directory(executableFolder / ".." / kInstalledDataFolder, ec);
}

fs::path chooseProgramFolder(const ProgramFolderCandidates& candidates) {
    if (!candidates.homeVariable.empty())
        return candidates.homeVariable;
    if (candidates.executableFolderWritable &&
        !isInstalledProgramFolder(candidates.executableFolder))
        return candidates.executableFolder;
    return candidates.userDataFolder;
}

} // namespace calvane
