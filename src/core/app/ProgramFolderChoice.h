#pragma once

#include <filesystem>
#include <string>

namespace calvane {

// The folder, relative to an installation's prefix, that `cmake --install` and the package
// fill with the program's shared files (the examples). Beside "bin" it marks an installed
// program.
inline constexpr const char* kInstalledDataFolder = "share/calvane";

// What decides where the editor keeps "bins", "definitions", "tunes" and its lists.
struct ProgramFolderCandidates {
    std::string homeVariable; // CALVANE_HOME, empty when unset
    std::filesystem::path executableFolder;
    bool executableFolderWritable = false;
    std::filesystem::path userDataFolder; // the per-user data folder
};

// Whether the program in this folder was installed: its prefix holds kInstalledDataFolder.
bool isInstalledProgramFolder(const std::filesystem::path& executableFolder);

// CALVANE_HOME when set; else the executable's folder when it is writable and not an
// installation (a copy unpacked somewhere keeps its files beside it); else the per-user data
// folder. An installed program never writes beside itself, even where it could: root's
// /usr/bin or a user's ~/.local/bin are no place for bins and link lists.
std::filesystem::path chooseProgramFolder(const ProgramFolderCandidates& candidates);

} // namespace calvane
