#pragma once

#include "util/Status.h"

#include <filesystem>
#include <vector>

namespace calvane::examples {

// Builds every example, checks it, and writes outDir/bins/<name>.bin and
// outDir/definitions/<strategy>.def. The output is the same, byte for byte, on every run.
// Returns the files written.
Result<std::vector<std::filesystem::path>> generateExamples(const std::filesystem::path& outDir);

} // namespace calvane::examples
