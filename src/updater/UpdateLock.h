#pragma once

#include "util/Status.h"

#include <filesystem>
#include <memory>

namespace calvane {

// Held while an update changes a program folder, so that two at once (two windows, or the
// editor and the command line) are refused. The system lets go of it when the holder ends,
// however it ends, so a crash leaves no stale lock.
class UpdateLock {
public:
    // Fails, saying so, when another process holds the folder's lock or the lock file cannot
    // be made.
    static Result<std::shared_ptr<UpdateLock>> take(const std::filesystem::path& folder);
    ~UpdateLock();

    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

private:
    explicit UpdateLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// The lock file in a program folder.
inline constexpr const char* kUpdateLockName = ".calvane-update.lock";

} // namespace calvane
