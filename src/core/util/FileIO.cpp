/*
 * Reads and writes whole files. readFileBytes loads a regular file into memory. writeFileAtomic
 * replaces a file by writing a hidden temporary beside it and renaming the temporary over the
 * target, so the target holds either its old or its new content. Symbolic links are resolved
 * first, so the file they point to is replaced and the link stays. On POSIX the temporary is
 * written with open, write and fsync, and the folder is flushed after the rename; on Windows a
 * plain ofstream is used and neither flush happens.
 */
#include "FileIO.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace calvane {

namespace fs = std::filesystem;

namespace {

// Links are followed one step at a time so that a dangling link still names the file a
// save should create; a loop of links ends after this many steps.
constexpr int kMaxLinkSteps = 40;

// Resolves one link per step and joins a relative target to the link's own folder: a link a/b that
// points to c gives a/c.
Result<fs::path> followLinks(const fs::path& path) {
    fs::path current = path;
    for (int step = 0; step < kMaxLinkSteps; ++step) {
        std::error_code ec;
        // symlink_status does not follow the link, so a dangling link or a missing path ends the
        // walk and is returned as the path to create.
        if (!fs::is_symlink(fs::symlink_status(current, ec)))
            return current;
        fs::path target = fs::read_symlink(current, ec);
        if (ec)
            return Status::failure(path.string() +
                                   ": cannot read the symbolic link: " + ec.message());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return Status::failure(path.string() + ": too many levels of symbolic links");
}

std::string systemError(int error) {
    return std::strerror(error);
}

// Durability needs the operating system's own calls: standard C++ cannot flush a file or a
// folder to the disk.
#ifndef _WIN32

// Writes the temporary with the given permissions and flushes it to the disk.
Status writeDurably(const fs::path& temp, const fs::path& target,
                    std::span<const std::uint8_t> bytes, const fs::perms* keep) {
    // Mode 0666 is narrowed by the process umask; an existing file's permissions are restored by
    // the fchmod below.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return Status::failure(target.string() + ": cannot create the file: " + systemError(errno));
    // errno is read before close and remove, which may change it.
    auto failWith = [&](const char* what) {
        const std::string reason = systemError(errno);
        ::close(fd);
        std::error_code ec;
        fs::remove(temp, ec);
        return Status::failure(target.string() + ": " + what + ": " + reason);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried; a write of zero bytes is treated as a
        // failure, so the loop cannot spin forever.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failWith("write failed");
        done += static_cast<std::size_t>(n);
    }
    if (keep && ::fchmod(fd, static_cast<mode_t>(*keep)) != 0)
        return failWith("cannot keep the file's permissions");
    // The data is flushed before the rename, so after a crash the renamed file does not name
    // content that never reached the disk.
    if (::fsync(fd) != 0)
        return failWith("cannot flush the file to disk");
    // close can report a delayed write error, so its result is checked too.
    if (::close(fd) != 0) {
        const std::string reason = systemError(errno);
        std::error_code ec;
        fs::remove(temp, ec);
        return Status::failure(target.string() + ": write failed: " + reason);
    }
    return Status::success();
}

// Flushes the folder so that the rename is on the disk too. Some file systems cannot flush
// a folder; the file itself is safe by then, so that is not an error.
void flushFolder(const fs::path& folder) {
    // O_DIRECTORY makes the open fail on anything but a folder; any failure simply skips the
    // flush.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool processMayWrite(const fs::path& path) {
    // access also fails on a read-only file system, which the permission bits alone do not show.
    return ::access(path.c_str(), W_OK) == 0;
}

#else

Status writeDurably(const fs::path& temp, const fs::path& target,
                    std::span<const std::uint8_t> bytes, const fs::perms* keep) {
    // There is no fsync here, so the data is only handed to the system. Permissions are applied
    // after closing, and a failure to apply them is ignored.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out)
        return Status::failure(target.string() + ": cannot create the file");
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.flush();
    out.close();
    std::error_code ec;
    if (!out) {
        fs::remove(temp, ec);
        return Status::failure(target.string() + ": write failed");
    }
    if (keep)
        fs::permissions(temp, *keep, ec);
    return Status::success();
}

void flushFolder(const fs::path&) {}

// Always true here, so on Windows only the permission bits decide whether a file is read-only.
bool processMayWrite(const fs::path&) {
    return true;
}

#endif

// A single write bit is enough to pass the read-only test in writeFileAtomic.
constexpr fs::perms kAnyWrite =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

} // namespace

// fs::status follows links, so a link to a regular file passes. An error leaves the type as none,
// which is reported with ec's message.
Status checkRegularFile(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    switch (status.type()) {
    case fs::file_type::regular:
        return Status::success();
    case fs::file_type::not_found:
        return Status::failure(path.string() + ": no such file");
    case fs::file_type::directory:
        return Status::failure(path.string() + ": is a folder, not a file");
    case fs::file_type::none:
        return Status::failure(path.string() + ": cannot be examined: " + ec.message());
    default:
        return Status::failure(path.string() + ": is not a regular file");
    }
}

// The length is found by seeking to the end, and the file is then read in one call into a buffer
// of that size; a zero-length file gives empty bytes without a read.
Result<Bytes> readFileBytes(const fs::path& path) {
    if (const Status regular = checkRegularFile(path); !regular)
        return regular;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Status::failure(path.string() + ": cannot open for reading");
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0)
        return Status::failure(path.string() + ": cannot read its length");
    in.seekg(0, std::ios::beg);
    Bytes bytes(static_cast<std::size_t>(length));
    if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length))
        return Status::failure(path.string() + ": read failed");
    return bytes;
}

// The temporary sits in the target's own folder, so the rename stays within one file system:
// notes.txt becomes .notes.txt.calvane-save.
fs::path temporaryPathFor(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    return folder / ("." + target.filename().string() + ".calvane-save");
}

Status writeFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const Result<fs::path> resolved = followLinks(path);
    if (!resolved)
        return resolved.status();
    const fs::path& target = *resolved;

    std::error_code ec;
    const fs::file_status existing = fs::status(target, ec);
    std::optional<fs::perms> keep;
    if (existing.type() == fs::file_type::regular) {
        // A regular target is replaced only if it has a write bit and the process may write it;
        // its full permission bits, including the special ones, are then carried over to the new
        // file.
        if ((existing.permissions() & kAnyWrite) == fs::perms::none || !processMayWrite(target))
            return Status::failure(path.string() + ": the file is read-only; it was not replaced");
        keep = existing.permissions() & fs::perms::mask;
    } else if (fs::exists(existing)) {
        return Status::failure(path.string() + ": is not a regular file; it was not replaced");
    }

    // A temporary still here is what a killed save left; it holds nothing worth keeping.
    const fs::path temp = temporaryPathFor(target);
    // symlink_status also finds a dangling link at the temporary path, and remove then deletes the
    // link itself rather than writing through it.
    if (fs::symlink_status(temp, ec).type() != fs::file_type::not_found)
        fs::remove(temp, ec);

    const Status written = writeDurably(temp, target, bytes, keep ? &*keep : nullptr);
    if (!written)
        return written;
    // On POSIX the rename replaces the target in one step, so a reader sees either the old file or
    // the new one.
    fs::rename(temp, target, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(temp, ec);
        return Status::failure(path.string() + ": cannot replace the file: " + reason);
    }
    // The folder flushed is the resolved target's, because that is where the rename took place.
    flushFolder(target.has_parent_path() ? target.parent_path() : fs::path("."));
    return Status::success();
}

bool fileExists(const fs::path& path) {
    std::error_code ec;
    // Follows links and yields false on any error, so a dangling link or a path that cannot be
    // examined counts as absent.
    return fs::is_regular_file(path, ec);
}

} // namespace calvane
