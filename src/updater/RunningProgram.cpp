/*
 * Reads the /proc/self/exe link, which Linux points at the running executable, and returns its
 * parent folder; a failure carries the system message.
 */
#include "RunningProgram.h"

namespace calvane {

Result<std::filesystem::path> runningProgramFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty())
        return Status::failure("Cannot tell which folder this program runs from (/proc/self/exe: " +
                               ec.message() + ")");
    return self.parent_path();
}

} // namespace calvane
