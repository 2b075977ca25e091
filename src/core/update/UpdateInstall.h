#pragma once

#include "UpdateControl.h"
#include "UpdateVerifier.h"
#include "util/Status.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace calvane {

// Folders the updater keeps inside the program folder, on the same disk as the files they
// replace so that every replacement is a rename. Their names start with a dot, which no
// listed file name may.
inline constexpr std::string_view kUpdateStagingFolder = ".calvane-update";
inline constexpr std::string_view kUpdateBackupFolder = ".calvane-update-backup";

// The message when the program folder cannot be changed by this process (a system-wide
// installation); nullopt when it can. A folder without any write permission counts as such
// even for the superuser, who could write it anyway.
std::optional<std::string> managedInstallationMessage(const std::filesystem::path& folder);

// The listed files whose copy in the program folder is missing or differs in size or
// SHA-256: the files to fetch.
std::vector<UpdateFileEntry> planUpdate(const UpdateControl& control,
                                        const std::filesystem::path& folder,
                                        const UpdateVerifier& verifier);

// Success when bytes are exactly the listed file; otherwise a message naming the file and
// whether its size or its SHA-256 differs.
Status checkUpdateFile(const UpdateFileEntry& entry, std::span<const std::uint8_t> bytes,
                       const UpdateVerifier& verifier);

using RenameFile = std::function<std::error_code(const std::filesystem::path& from,
                                                 const std::filesystem::path& to)>;
// std::filesystem::rename, as a RenameFile.
std::error_code renameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Replaces the program folder's copies of `files` with those in `staging`:
// 1. every staged file is read and checked against its entry, and no target may be a
//    folder; any defect refuses the whole installation before anything is replaced;
// 2. the journal (UpdateJournal.h) is written into the staging folder: the new files and
//    the ones they replace, as they are;
// 3. each target is kept in kUpdateBackupFolder (a hard link, or a copy) and the staged
//    file renamed over it, taking the target's permissions (a file new to the folder gets
//    its listed mode, else 0755 when it is an executable and 0644 otherwise);
// 4. when a replacement fails, every file already replaced gets its kept copy back (a new
//    file is removed) and the failure says so.
// After success the backups and the journal stay, as the previous version for
// rollbackUpdate. The staging folder is removed, unless a failure could not be undone: then
// it stays for recoverInterruptedUpdate.
Status installStagedFiles(const std::filesystem::path& folder, const std::filesystem::path& staging,
                          const std::vector<UpdateFileEntry>& files, const UpdateVerifier& verifier,
                          const RenameFile& rename = renameFile);

// Mends an installation that a crash or a kill stopped halfway: when every new file is in
// place or intact in the staging folder the installation is finished, otherwise every file
// gets back its previous copy (a new file is removed). Returns the line that tells the user
// which (kUpdateFinishedAfterInterruption, kUpdateUndoneAfterInterruption, or why neither
// could be done), or nullopt when there was nothing to mend. A staging folder without a
// journal (a download that never reached installing) is removed silently.
std::optional<std::string> recoverInterruptedUpdate(const std::filesystem::path& folder,
                                                    const UpdateVerifier& verifier,
                                                    const RenameFile& rename = renameFile);

// Puts back the files the last successful installation replaced, and removes the files it
// added, once every kept copy has been checked against the size and SHA-256 recorded then.
Status rollbackUpdate(const std::filesystem::path& folder, const UpdateVerifier& verifier,
                      const RenameFile& rename = renameFile);

} // namespace calvane
