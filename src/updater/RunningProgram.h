#pragma once

#include "util/Status.h"

#include <filesystem>

namespace calvane {

// The folder of the executable this process runs: the folder an update installs into,
// wherever the user's bins and definitions live.
Result<std::filesystem::path> runningProgramFolder();

} // namespace calvane
