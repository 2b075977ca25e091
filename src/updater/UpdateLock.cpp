/*
 * The lock is an exclusive flock on a file in the folder. The open descriptor is the lock, so it
 * lasts until the destructor closes it, which happens when the last shared_ptr goes.
 */
#include "UpdateLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace calvane {

Result<std::shared_ptr<UpdateLock>> UpdateLock::take(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / kUpdateLockName;
    // O_CREAT makes the file on first use; nothing here deletes it, and only the flock on it
    // counts.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Status::failure("Cannot make the update lock " + path.string() + ": " +
                               std::strerror(errno));
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting. errno is saved
    // first because close may change it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Status::failure("Another update of " + folder.string() +
                                   " is running. Nothing was changed.");
        return Status::failure("Cannot take the update lock " + path.string() + ": " +
                               std::strerror(error));
    }
    return std::shared_ptr<UpdateLock>(new UpdateLock(fd));
}

UpdateLock::~UpdateLock() {
    ::close(m_fd);
}

} // namespace calvane
