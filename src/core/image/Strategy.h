#pragma once

#include "util/FileIO.h"
#include "util/Status.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace calvane {

inline constexpr const char* kStrategyNotFound = "Not Found";

// The strategy name from the marker and key words (or the ".HEX" text), else "Not Found".
std::string IdentifyStrategy(std::span<const std::uint8_t> file);
std::string IdentifyStrategy(const std::filesystem::path& path);

// Burner images of a bin file's bytes; nullopt when the layout writes none.
std::optional<Bytes> mtvImage(std::span<const std::uint8_t> file);
std::optional<Bytes> mtsImage(std::span<const std::uint8_t> file);

inline constexpr const char* kMtvSuffix = "_mtv";
inline constexpr const char* kMtsSuffix = "_mts";

// tunesDir/<bin name without extension><suffix>.bin, suffix kMtvSuffix or kMtsSuffix.
std::filesystem::path burnerImagePath(const std::filesystem::path& bin,
                                      const std::filesystem::path& tunesDir, const char* suffix);

// Read the bin from disk and write its burner image into tunesDir. The value is the path
// written, or nullopt when the layout writes none or the bin does not exist; a failure to
// write is an error.
Result<std::optional<std::filesystem::path>> save_to_mtv(const std::filesystem::path& bin,
                                                         const std::filesystem::path& tunesDir);
Result<std::optional<std::filesystem::path>> save_to_mts(const std::filesystem::path& bin,
                                                         const std::filesystem::path& tunesDir);

// Exchange Format: swaps the bytes of every pair; an odd last byte stays as it is.
Bytes exchangeBytes(std::span<const std::uint8_t> file);
// Writes file + "_swap" and returns that path.
Result<std::filesystem::path> exchangeFormat(const std::filesystem::path& file);

} // namespace calvane
