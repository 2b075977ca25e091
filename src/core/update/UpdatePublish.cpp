/*
 * Builds the control description of a folder that a publisher will upload. Each plain regular file
 * there, apart from the control file and its signature, is read, checked against the size limit,
 * hashed through the verifier and recorded with its permission bits. The entries are then sorted
 * by name. The control is formatted and parsed back, so anything parseUpdateControl would refuse
 * fails here, before publishing, with the folder named.
 */
#include "UpdatePublish.h"

#include "util/FileIO.h"

#include <algorithm>

namespace calvane {

namespace fs = std::filesystem;

Result<UpdateControl> describeUpdateFolder(const fs::path& folder, const std::string& version,
                                           const UpdateVerifier& verifier) {
    if (!isUpdateVersion(version))
        return Status::failure("the version " + version + " is not dotted decimal numbers");
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    if (ec)
        return Status::failure(folder.string() + ": " + ec.message());
    UpdateControl control;
    control.version = version;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name == kUpdateControlName || name == kUpdateSignatureName)
            continue;
        // directory_entry::is_regular_file follows a symbolic link, so a link to a plain file is
        // refused only by the is_symlink test.
        if (!isPlainUpdateFileName(name) || !entry.is_regular_file(ec) || entry.is_symlink(ec))
            return Status::failure(entry.path().string() +
                                   ": not a plain file an update can install (names are 1-64 "
                                   "letters, digits and ._+-, not starting with a dot)");
        const auto bytes = readFileBytes(entry.path());
        if (!bytes)
            return bytes.status();
        if (bytes->size() > kUpdateFileMaxBytes)
            return Status::failure(entry.path().string() + ": larger than any program file");
        // Only the permission bits (fs::perms::all) are kept, then narrowed to 16 bits for the
        // entry; for example, 0755 stays 0755.
        const auto perms = entry.status(ec).permissions() & fs::perms::all;
        control.files.push_back(
            {name, bytes->size(), verifier.sha256(*bytes), static_cast<std::uint16_t>(perms)});
    }
    if (control.files.empty())
        return Status::failure(folder.string() + ": no file to publish");
    // Directory iteration order is unspecified, so sorting makes the same folder give the same
    // control text each time.
    std::sort(control.files.begin(), control.files.end(),
              [](const UpdateFileEntry& a, const UpdateFileEntry& b) { return a.name < b.name; });
    // What readers would refuse (names differing only in case, too long a file) is refused
    // here, before anything is published.
    const std::string text = formatUpdateControl(control);
    if (const auto readBack = parseUpdateControl(Bytes(text.begin(), text.end())); !readBack)
        return Status::failure(folder.string() + ": " + readBack.message());
    return control;
}

} // namespace calvane
