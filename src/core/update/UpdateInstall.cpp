/*
 * Installs, finishes, undoes and rolls back an update inside the program folder, using two
 * dot-named folders. The staging folder holds the downloaded files and, during an installation,
 * the journal. The backup folder holds kept copies of the replaced files and, after success, the
 * journal again. installStagedFiles checks everything, writes the journal into staging, then keeps
 * and renames file by file; that journal in staging is what sends a later start into
 * recoverInterruptedUpdate. Recovery finishes the renames or puts the kept copies back, judging by
 * hashing what is on disk against the journal. rollbackUpdate needs the journal in the backup
 * folder, which is written only after every file is in place.
 */
#include "UpdateInstall.h"

#include "UpdateJournal.h"
#include "UpdateMessages.h"
#include "util/FileIO.h"

#include <algorithm>
#include <fstream>

namespace calvane {

namespace fs = std::filesystem;

namespace {

// Looks only at the owner, group and other write bits of the folder itself; a failing status
// counts as no write permission.
bool anyWritePermission(const fs::path& folder) {
    std::error_code ec;
    const fs::perms perms = fs::status(folder, ec).permissions();
    if (ec)
        return false;
    const fs::perms write =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (perms & write) != fs::perms::none;
}

// Standard C++ has no access(): a file is created and removed again.
bool canCreateFileIn(const fs::path& folder) {
    // The probe name starts with a dot, so it cannot be the name of a listed file.
    const fs::path probe = folder / ".calvane-update-probe";
    {
        // The stream closes at the end of this block, before the remove. Success means the file
        // could be created; a failing remove is ignored.
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
    }
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

// One replacement already made. backup is the kept copy of what was at target, or nullopt when
// nothing was there, in which case undoing means removing target.
struct Replaced {
    fs::path target;
    std::optional<fs::path> backup;
};

// A hard link keeps the old contents under the backup name without copying them; the later rename
// replaces the directory entry at the target, not the linked data. When linking fails, for example
// where the backup name already exists, the file is copied over it.
std::error_code keepCopy(const fs::path& target, const fs::path& backup) {
    std::error_code ec;
    fs::create_hard_link(target, backup, ec);
    if (!ec)
        return ec;
    ec.clear();
    fs::copy_file(target, backup, fs::copy_options::overwrite_existing, ec);
    return ec;
}

// The file as it is now in the folder; nullopt when there is none.
std::optional<UpdateFileEntry> describe(const fs::path& path, const std::string& name,
                                        const UpdateVerifier& verifier) {
    // symlink_status does not follow a symbolic link, so a link is not described and the journal
    // records only plain files. The size and hash come from the bytes read.
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec)))
        return std::nullopt;
    const auto bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return UpdateFileEntry{name, bytes->size(), verifier.sha256(*bytes), std::nullopt};
}

// Whether path holds exactly the listed file.
bool holds(const fs::path& path, const UpdateFileEntry& entry, const UpdateVerifier& verifier) {
    // Same test as describe, followed by checkUpdateFile, which compares the size and then the
    // SHA-256.
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec)))
        return false;
    const auto bytes = readFileBytes(path);
    return bytes && checkUpdateFile(entry, *bytes, verifier).ok();
}

// Linear search by exact name; nullptr when absent.
const UpdateFileEntry* findEntry(const std::vector<UpdateFileEntry>& files,
                                 const std::string& name) {
    for (const UpdateFileEntry& file : files)
        if (file.name == name)
            return &file;
    return nullptr;
}

Status writeJournal(const fs::path& path, const UpdateJournal& journal) {
    const std::string text = formatUpdateJournal(journal);
    return writeFileAtomic(path, Bytes(text.begin(), text.end()));
}

Result<UpdateJournal> readJournal(const fs::path& path) {
    const auto bytes = readFileBytes(path);
    if (!bytes)
        return bytes.status();
    return parseUpdateJournal(*bytes, path.string());
}

// Puts back every file already replaced, last first. Empty when all came back; otherwise
// what could not.
std::string restore(const std::vector<Replaced>& done, const RenameFile& rename) {
    // Walks done from the last replacement back to the first and carries on after a failure, so
    // every file that can come back does. Each failure adds a sentence naming the file and, when
    // it has one, where its kept copy lies.
    std::string problems;
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        std::error_code ec;
        if (it->backup)
            ec = rename(*it->backup, it->target);
        else
            fs::remove(it->target, ec);
        if (ec)
            problems +=
                " Could not restore " + it->target.filename().string() +
                (it->backup ? " (its previous copy is kept as " + it->backup->string() + ")" : "") +
                ": " + ec.message() + ".";
    }
    return problems;
}

// Recognises ELF binaries and "#!" scripts by their first bytes.
bool isExecutable(std::span<const std::uint8_t> bytes) {
    const auto startsWith = [&](std::string_view magic) {
        return bytes.size() >= magic.size() &&
               std::equal(magic.begin(), magic.end(), bytes.begin(),
                          [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
    };
    return startsWith("\177ELF") || startsWith("#!");
}

// A file already installed keeps its permissions; a new one gets the control file's mode,
// else 0755 for a program and 0644 for anything else.
fs::perms installedPermissions(const UpdateFileEntry& file, const fs::path& target,
                               std::span<const std::uint8_t> bytes) {
    // status follows a symbolic link, so an existing link's target lends its permissions. The
    // listed mode or the default applies only when the target cannot be stat'ed; for example a new
    // script without a mode gets 0755.
    std::error_code ec;
    const fs::perms current = fs::status(target, ec).permissions();
    if (!ec)
        return current;
    if (file.mode)
        return static_cast<fs::perms>(*file.mode);
    return isExecutable(bytes) ? fs::perms(0755) : fs::perms(0644);
}

// Runs before anything in the folder changes. Each staged file must match its entry, and its
// permissions are set now so that the later rename carries them over. The first defect ends the
// check.
Status checkStaged(const fs::path& folder, const fs::path& staging,
                   const std::vector<UpdateFileEntry>& files, const UpdateVerifier& verifier) {
    for (const UpdateFileEntry& file : files) {
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(folder / file.name, ec)))
            return Status::failure(file.name + " in the program folder is a folder, not a file");
        const auto bytes = readFileBytes(staging / file.name);
        if (!bytes)
            return bytes.status();
        if (Status checked = checkUpdateFile(file, *bytes, verifier); !checked)
            return checked;
        fs::permissions(staging / file.name, installedPermissions(file, folder / file.name, *bytes),
                        ec);
        if (ec)
            return Status::failure("Cannot set the permissions of " +
                                   (staging / file.name).string() + ": " + ec.message());
    }
    return Status::success();
}

} // namespace

// Both checks must pass, and the probe file is written only when some write bit is set; a folder
// with mode 0555 gets the message without a probe.
std::optional<std::string> managedInstallationMessage(const fs::path& folder) {
    if (anyWritePermission(folder) && canCreateFileIn(folder))
        return std::nullopt;
    return "The program folder " + folder.string() +
           " is not writable: the package manager updates this installation. " +
           std::string(kUpdateNothingChanged);
}

std::vector<UpdateFileEntry> planUpdate(const UpdateControl& control, const fs::path& folder,
                                        const UpdateVerifier& verifier) {
    std::vector<UpdateFileEntry> plan;
    for (const UpdateFileEntry& file : control.files) {
        std::error_code ec;
        const fs::path installed = folder / file.name;
        // The size is compared before hashing, so a file of another size is never read. A folder
        // entry that is not a regular file, a differing size or a read failure all put the entry
        // into the plan.
        const bool sameSize =
            fs::is_regular_file(installed, ec) && fs::file_size(installed, ec) == file.size && !ec;
        const auto bytes = sameSize ? readFileBytes(installed) : Result<Bytes>(Status::failure(""));
        if (!bytes || verifier.sha256(*bytes) != file.sha256)
            plan.push_back(file);
    }
    return plan;
}

Status checkUpdateFile(const UpdateFileEntry& entry, std::span<const std::uint8_t> bytes,
                       const UpdateVerifier& verifier) {
    // The size is checked first, so a short or long download is reported as such without being
    // hashed.
    if (bytes.size() != entry.size)
        return Status::failure(entry.name + " has " + std::to_string(bytes.size()) +
                               " bytes where " + std::string(kUpdateControlName) + " lists " +
                               std::to_string(entry.size));
    if (verifier.sha256(bytes) != entry.sha256)
        return Status::failure(entry.name + " does not have the SHA-256 that " +
                               std::string(kUpdateControlName) + " lists");
    return Status::success();
}

std::error_code renameFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
}

Status installStagedFiles(const fs::path& folder, const fs::path& staging,
                          const std::vector<UpdateFileEntry>& files, const UpdateVerifier& verifier,
                          const RenameFile& rename) {
    std::error_code ignored;
    // On any defect the staged files are discarded and the folder stays untouched.
    if (Status checked = checkStaged(folder, staging, files, verifier); !checked) {
        fs::remove_all(staging, ignored);
        return Status::failure("The update is refused: " + checked.message() + ". " +
                               std::string(kUpdateNothingChanged));
    }
    // The backups of the version before go: this installation's take their place.
    const fs::path backups = folder / kUpdateBackupFolder;
    // The earlier backups go before the new journal exists, so until this installation finishes
    // rollbackUpdate finds no previous version.
    fs::remove_all(backups, ignored);
    std::error_code ec;
    fs::create_directories(backups, ec);
    // previous records only targets that are plain files now. New files and symbolic links are
    // absent from it, which recovery and rollback use to tell them apart.
    UpdateJournal journal{files, {}};
    for (const UpdateFileEntry& file : files)
        if (auto was = describe(folder / file.name, file.name, verifier))
            journal.previous.push_back(std::move(*was));
    // ec still holds the result of create_directories, and the journal goes into staging only when
    // that succeeded. From then on, a staging folder with a journal tells recoverInterruptedUpdate
    // that replacing may have begun.
    const Status journaled =
        ec ? Status::failure("Cannot create " + backups.string() + ": " + ec.message())
           : writeJournal(staging / kUpdateJournalName, journal);
    if (!journaled) {
        fs::remove_all(staging, ignored);
        fs::remove_all(backups, ignored);
        return Status::failure(journaled.message() + ". " + std::string(kUpdateNothingChanged));
    }

    std::vector<Replaced> done;
    for (const UpdateFileEntry& file : files) {
        Replaced step{folder / file.name, std::nullopt};
        ec.clear();
        // symlink_status makes a dangling symbolic link count as present, so it too is kept.
        if (fs::exists(fs::symlink_status(step.target, ignored))) {
            step.backup = backups / file.name;
            ec = keepCopy(step.target, *step.backup);
        }
        // The staged file is renamed only after its kept copy exists, so the old contents stay
        // reachable at every point.
        if (!ec)
            ec = rename(staging / file.name, step.target);
        if (ec) {
            const std::string problems = restore(done, rename);
            // What could not be put back stays journaled, for the next start to mend.
            if (problems.empty()) {
                fs::remove_all(staging, ignored);
                fs::remove_all(backups, ignored);
            }
            return Status::failure("Installing " + file.name + " failed: " + ec.message() + ". " +
                                   (problems.empty()
                                        ? "The files already replaced were restored. " +
                                              std::string(kUpdateNothingChanged)
                                        : problems));
        }
        // done grows only after a successful rename, so restore undoes exactly the replacements
        // made.
        done.push_back(std::move(step));
    }
    // Kept with the backups, so that the previous version can be put back. Without it the
    // update still stands; only the way back is gone.
    if (!writeJournal(backups / kUpdateJournalName, journal))
        fs::remove_all(backups, ignored);
    // Staging, and the journal in it, goes last, so an interruption before this point is finished
    // by recoverInterruptedUpdate.
    fs::remove_all(staging, ignored);
    return Status::success();
}

std::optional<std::string> recoverInterruptedUpdate(const fs::path& folder,
                                                    const UpdateVerifier& verifier,
                                                    const RenameFile& rename) {
    const fs::path staging = folder / kUpdateStagingFolder;
    const fs::path backups = folder / kUpdateBackupFolder;
    std::error_code ignored;
    // Without a staging folder no installation was under way.
    if (!fs::exists(staging, ignored))
        return std::nullopt;
    // Without a journal nothing had been replaced yet: the download was cut short.
    if (!fs::exists(staging / kUpdateJournalName, ignored)) {
        fs::remove_all(staging, ignored);
        return std::nullopt;
    }
    const auto journal = readJournal(staging / kUpdateJournalName);
    const std::string kept =
        " Its files are kept in " + staging.string() + " and " + backups.string() + ".";
    // An unreadable journal leaves both folders as they are, and the message says where they are.
    if (!journal)
        return "An interrupted update cannot be mended: " + journal.message() + "." + kept;

    // Finishing is chosen when each new file is either already in place or still intact in
    // staging. Three files, two renamed before the interruption and the third still staged, are
    // finished; one file that is in neither place forces the undo path.
    const bool finishable =
        std::all_of(journal->installing.begin(), journal->installing.end(), [&](const auto& file) {
            return holds(folder / file.name, file, verifier) ||
                   holds(staging / file.name, file, verifier);
        });
    std::string problems;
    if (finishable) {
        for (const UpdateFileEntry& file : journal->installing) {
            const fs::path target = folder / file.name;
            // Already in place: this rename happened before the interruption.
            if (holds(target, file, verifier))
                continue;
            std::error_code ec;
            // A target that is still the old file gets a kept copy only when none exists, so a
            // copy kept before the interruption is not overwritten.
            if (fs::exists(fs::symlink_status(target, ignored)) &&
                !fs::exists(backups / file.name, ignored)) {
                fs::create_directories(backups, ec);
                if (!ec)
                    ec = keepCopy(target, backups / file.name);
            }
            if (!ec)
                ec = rename(staging / file.name, target);
            if (ec)
                problems += " " + file.name + ": " + ec.message() + ".";
        }
        if (!problems.empty())
            return "An interrupted update could not be finished:" + problems + kept;
        // Closes in the same order as installStagedFiles: first the backup journal, then staging.
        if (!writeJournal(backups / kUpdateJournalName, *journal))
            fs::remove_all(backups, ignored);
        fs::remove_all(staging, ignored);
        return std::string(kUpdateFinishedAfterInterruption);
    }

    // The undo path goes last file first, like restore, and judges each target by what is on disk.
    for (auto it = journal->installing.rbegin(); it != journal->installing.rend(); ++it) {
        const fs::path target = folder / it->name;
        std::error_code ec;
        if (const UpdateFileEntry* was = findEntry(journal->previous, it->name)) {
            // Already back to its previous contents, so nothing is done.
            if (holds(target, *was, verifier))
                continue;
            if (holds(backups / it->name, *was, verifier))
                ec = rename(backups / it->name, target);
            else
                problems += " " + it->name + ": its previous copy is lost.";
        } else if (fs::exists(fs::symlink_status(backups / it->name, ignored))) {
            // Not a plain file before (a symbolic link): its kept copy goes back as it is.
            ec = rename(backups / it->name, target);
        } else {
            // Neither recorded nor kept means the file was new, so it is removed; a missing target
            // is not an error.
            fs::remove(target, ec);
        }
        if (ec)
            problems += " " + it->name + ": " + ec.message() + ".";
    }
    // Any problem keeps both folders and the journal, so the next start tries again.
    if (!problems.empty())
        return "An interrupted update could not be undone:" + problems + kept;
    fs::remove_all(staging, ignored);
    fs::remove_all(backups, ignored);
    return std::string(kUpdateUndoneAfterInterruption);
}

Status rollbackUpdate(const fs::path& folder, const UpdateVerifier& verifier,
                      const RenameFile& rename) {
    const fs::path backups = folder / kUpdateBackupFolder;
    std::error_code ignored;
    // Only a finished installation or recovery writes this journal, and a finished rollback
    // removes it.
    if (!fs::exists(backups / kUpdateJournalName, ignored))
        return Status::failure("No previous version is kept in " + folder.string() + ". " +
                               std::string(kUpdateNothingChanged));
    const auto journal = readJournal(backups / kUpdateJournalName);
    if (!journal)
        return Status::failure(journal.message() + ". " + std::string(kUpdateNothingChanged));
    // Every kept copy is checked before anything is touched.
    for (const UpdateFileEntry& was : journal->previous)
        if (!holds(backups / was.name, was, verifier))
            return Status::failure(
                "The previous version cannot be put back: " + (backups / was.name).string() +
                " is not the file the update replaced. " + std::string(kUpdateNothingChanged));
    std::string problems;
    // Files go back in listed order. A failure is recorded and the remaining files are still
    // tried, with the backups left in place.
    for (const UpdateFileEntry& file : journal->installing) {
        std::error_code ec;
        // A kept copy without a record was a symbolic link; one without either is new.
        if (findEntry(journal->previous, file.name) ||
            fs::exists(fs::symlink_status(backups / file.name, ignored)))
            ec = rename(backups / file.name, folder / file.name);
        else
            fs::remove(folder / file.name, ec);
        if (ec)
            problems += " " + file.name + ": " + ec.message() + ".";
    }
    if (!problems.empty())
        return Status::failure("The previous version was put back only in part:" + problems +
                               " The rest is kept in " + backups.string() + ".");
    // Removing the backups ends the way back, so a second rollback reports no previous version.
    fs::remove_all(backups, ignored);
    return Status::success();
}

} // namespace calvane
