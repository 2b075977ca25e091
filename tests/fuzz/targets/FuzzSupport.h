#pragma once

// What the fuzz targets share: the failure report, a scratch folder for the readers that
// take paths, and a cursor over the input bytes.

#include "util/FileIO.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace calvane::fuzz {

// Reports a property that did not hold and aborts: the input is a finding.
[[noreturn]] void violated(std::string_view target, std::string_view property);

// A folder of this process's own, removed at exit. Readers that take a path read the input
// from a file in it; TMPDIR chooses where (a memory file system keeps the runs fast).
const std::filesystem::path& scratchFolder();

// Writes bytes with a plain stream (the writer under test is not used to set up its own
// input) and reads a file back; a failure of the scratch folder itself aborts.
void putFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
Bytes getFile(const std::filesystem::path& file);

inline bool sameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

inline std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace calvane::fuzz
