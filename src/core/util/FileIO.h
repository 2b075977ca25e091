#pragma once

#include "Status.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace calvane {

using Bytes = std::vector<std::uint8_t>;

// Success when the path names a regular file (through symbolic links); otherwise a message
// that names the path and says what it is instead (missing, a folder, a device...).
Status checkRegularFile(const std::filesystem::path& path);

// Reads a whole regular file. Folders, devices and pipes are refused before anything is
// read, since their reported length means nothing.
Result<Bytes> readFileBytes(const std::filesystem::path& path);

// Replaces a file's content so that a crash or power loss leaves either the old or the new
// file, never a mixture:
// - a symbolic link is followed and its target written, so the link stays a link;
// - the bytes go to a temporary file beside the target (temporaryPathFor), which is flushed
//   to disk, given the target's permissions and renamed over it; then the folder is flushed
//   so the rename itself survives;
// - a target without write permission is refused with a message and left alone;
// - a temporary left behind by a save that was killed is removed by the next save.
// A failed write leaves the old file as it was.
Status writeFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The temporary that writeFileAtomic uses for a target: ".<name>.calvane-save" in the same
// folder. Fixed per target so that a save can find and remove one a killed save left.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target);

bool fileExists(const std::filesystem::path& path);

} // namespace calvane
