#pragma once

#include "Status.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace calvane {

using Bytes = std::vector<std::uint8_t>;

Result<Bytes> readFileBytes(const std::filesystem::path& path);

// Writes to a uniquely named temporary file beside the target, then renames it over the
// target, so a failed write leaves the old file as it was.
Status writeFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

bool fileExists(const std::filesystem::path& path);

} // namespace calvane
