#include "UpdateInstall.h"

#include "UpdateMessages.h"
#include "util/FileIO.h"

#include <fstream>

namespace calvane {

namespace fs = std::filesystem;

namespace {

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
    const fs::path probe = folder / ".calvane-update-probe";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
    }
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

struct Replaced {
    fs::path target;
    std::optional<fs::path> backup;
};

std::error_code keepCopy(const fs::path& target, const fs::path& backup) {
    std::error_code ec;
    fs::create_hard_link(target, backup, ec);
    if (!ec)
        return ec;
    ec.clear();
    fs::copy_file(target, backup, fs::copy_options::overwrite_existing, ec);
    return ec;
}

// Puts back every file already replaced, last first. Empty when all came back; otherwise
// what could not.
std::string restore(const std::vector<Replaced>& done, const RenameFile& rename) {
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
        const fs::perms perms = fs::status(folder / file.name, ec).permissions();
        if (!ec)
            fs::permissions(staging / file.name, perms, ec);
    }
    return Status::success();
}

} // namespace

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
    if (Status checked = checkStaged(folder, staging, files, verifier); !checked) {
        fs::remove_all(staging, ignored);
        return Status::failure("The update is refused: " + checked.message() + ". " +
                               std::string(kUpdateNothingChanged));
    }
    const fs::path backups = folder / kUpdateBackupFolder;
    fs::remove_all(backups, ignored);
    std::error_code ec;
    fs::create_directories(backups, ec);
    if (ec) {
        fs::remove_all(staging, ignored);
        return Status::failure("Cannot create " + backups.string() + ": " + ec.message() + ". " +
                               std::string(kUpdateNothingChanged));
    }

    std::vector<Replaced> done;
    for (const UpdateFileEntry& file : files) {
        Replaced step{folder / file.name, std::nullopt};
        ec.clear();
        if (fs::exists(fs::symlink_status(step.target, ignored))) {
            step.backup = backups / file.name;
            ec = keepCopy(step.target, *step.backup);
        }
        if (!ec)
            ec = rename(staging / file.name, step.target);
        if (ec) {
            const std::string problems = restore(done, rename);
            fs::remove_all(staging, ignored);
            if (problems.empty())
                fs::remove_all(backups, ignored);
            return Status::failure("Installing " + file.name + " failed: " + ec.message() + ". " +
                                   (problems.empty()
                                        ? "The files already replaced were restored. " +
                                              std::string(kUpdateNothingChanged)
                                        : problems));
        }
        done.push_back(std::move(step));
    }
    fs::remove_all(staging, ignored);
    fs::remove_all(backups, ignored);
    return Status::success();
}

} // namespace calvane
