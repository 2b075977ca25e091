#pragma once

#include "util/FileIO.h"
#include "util/Status.h"

#include <filesystem>
#include <span>
#include <string_view>

namespace calvane {

// Layout of a scrambled definition file around a plain container of N bytes:
// marker, filler, 4 skipped bytes, the unmasked last plain byte and a filler byte, then the
// masked container backwards interleaved with filler, filler again and the trailer.
// Total length kScrambleOverhead + 2N.
inline constexpr std::string_view kScrambleMarker = "CALVANE";
inline constexpr std::string_view kScrambleTrailer = "VER22";
inline constexpr std::size_t kScrambleFillerLength = 4095;
inline constexpr std::size_t kScrambleBodyStart = 4106;
inline constexpr std::size_t kScrambleOverhead = 8208;
inline constexpr std::uint8_t kScrambleMask = 0xA7;

// Scrambles a plain container (at least one byte). The filler is pseudo-random in 0..254 and
// the same for the same input, so scrambled files are reproducible.
Bytes scrambleBytes(std::span<const std::uint8_t> plain);

// Recovers the plain container; refuses data that does not start with the marker or whose
// length does not fit the layout.
Result<Bytes> unscrambleBytes(std::span<const std::uint8_t> scrambled, const std::string& source);

bool startsWithMarker(std::span<const std::uint8_t> bytes);
bool IsScrambledDef(const std::filesystem::path& path);

// Rewrites a plain file in the scrambled layout (atomically). Refused, with the file
// untouched, when it already starts with the marker's first two bytes or is empty.
Status ScrambleDefFile(const std::filesystem::path& path);

// Reads a scrambled file into its plain container.
Result<Bytes> UnscrambleDefFile(const std::filesystem::path& path);

inline constexpr const char* kAlreadyUnencrypted = "This file is already UNENCRYPTED!";

} // namespace calvane
