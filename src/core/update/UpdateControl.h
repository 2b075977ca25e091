#pragma once

#include "util/Status.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

// The control file the update server publishes beside the program's files, and its detached
// signature. Both live in the server's folder.
inline constexpr std::string_view kUpdateControlName = "calvanev3.INF";
inline constexpr std::string_view kUpdateSignatureName = "calvanev3.INF.sig";
// The first line of every control file; a later format gets a new number.
inline constexpr std::string_view kUpdateControlFormatLine = "calvane-update-control 1";
// Larger control files are refused before they are read line by line.
inline constexpr std::size_t kUpdateControlMaxBytes = 64 * 1024;
// No program file is larger; a listed size above it is a damaged control file.
inline constexpr std::uint64_t kUpdateFileMaxBytes = 512ull * 1024 * 1024;

using Sha256Digest = std::array<std::uint8_t, 32>;

struct UpdateFileEntry {
    // A plain file name in the program folder: no folder part, no "..", no leading dot.
    std::string name;
    std::uint64_t size = 0;
    Sha256Digest sha256{};
    // Permission bits for a file new to the program folder (0 to 0777); without them it gets
    // 0755 when it is an executable, else 0644. A file already there keeps its own.
    std::optional<std::uint16_t> mode = std::nullopt;

    bool operator==(const UpdateFileEntry&) const = default;
};

struct UpdateControl {
    // Dotted decimal numbers, "3.1" or "3.0.12".
    std::string version;
    std::vector<UpdateFileEntry> files;

    bool operator==(const UpdateControl&) const = default;
};

// Reads a control file:
//   calvane-update-control 1
//   version=3.1
//   file=NAME size=BYTES sha256=64-HEX-DIGITS [mode=OCTAL]   (one line per file, at least one)
// Further KEY=VALUE fields after the SHA-256 are left for later versions and ignored. Blank
// lines and lines starting with '#' are skipped; lines may end in CR LF. Anything else is
// refused with a message that names the line and the defect. Time and memory are
// proportional to the input, which may be at most kUpdateControlMaxBytes long.
Result<UpdateControl> parseUpdateControl(std::span<const std::uint8_t> bytes);

// The text parseUpdateControl reads back as the same control (for publishing and tests).
std::string formatUpdateControl(const UpdateControl& control);

// One file's fields as a control file lists them ("file=NAME size=... sha256=... [mode=...]"),
// and back; a failure names the defect without a line. Other records of the updater use the
// same fields.
std::string formatUpdateFileFields(const UpdateFileEntry& file);
Result<UpdateFileEntry> parseUpdateFileFields(std::string_view fields);

// A name the program folder may hold as a plain file: 1 to 64 characters of letters, digits
// and "._+-", not starting with a dot (so never ".", ".." or the updater's own folders).
bool isPlainUpdateFileName(std::string_view name);

// Dotted decimal numbers of 1 to 9 digits each, at most 8 of them.
bool isUpdateVersion(std::string_view version);

// Negative, zero or positive as a is older than, equal to or newer than b, comparing the
// numbers in turn; a missing number counts as 0 ("3.1" equals "3.1.0"). Both must satisfy
// isUpdateVersion.
int compareUpdateVersions(std::string_view a, std::string_view b);

std::string sha256Hex(const Sha256Digest& digest);
// Pairs of hexadecimal digits (either case) as bytes; nullopt for anything else.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view hex);

} // namespace calvane
