#pragma once

#include "defs/DefFile.h"
#include "defs/TagDef.h"
#include "editor/EditResult.h"
#include "grid/TextGrid.h"
#include "image/BinImage.h"
#include "util/Status.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace calvane {

// A data block: the raw bytes of one tag, no header.
inline constexpr const char* kBlockFilter = "Data Blocks|*.blk";

inline constexpr const char* kBlockSmaller1 =
    "You are reading in a data block smaller than the field you";
inline constexpr const char* kBlockSmaller2 = "are editing.  Some data will not be overwritten.";
inline constexpr const char* kBlockLarger1 =
    "You are trying to read in a data block that is larger";
inline constexpr const char* kBlockLarger2 =
    "than the field you have selected. Data will be truncated.";

// The name the save dialog offers: tag name, "_", the bin's file name without folder and
// extension, ".blk".
std::string blockSaveName(const TagDef& tag, const std::filesystem::path& binPath);
// The name the open dialog offers: tag name followed by "*.blk".
std::string blockOpenName(const TagDef& tag);

// The tag's SIZE·ROWS·COLS bytes from the working bytes (cut at the end of the image).
Bytes blockBytes(const BinImage& image, const TagDef& tag);
Status saveBlock(const BinImage& image, const TagDef& tag, const std::filesystem::path& file);

// Copies the block over the start of the tag (at most the tag's size) and shows it again.
// A block of another size than the tag adds the two message lines that say so. No emulator
// hand-off follows.
EditResult loadBlockBytes(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                          std::span<const std::uint8_t> block);
// The same from a file; a file that cannot be read changes nothing.
Result<EditResult> loadBlock(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                             const std::filesystem::path& file);

} // namespace calvane
