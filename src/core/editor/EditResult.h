#pragma once

#include "defs/TagDef.h"
#include "editor/TagGrid.h"
#include "image/BinImage.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace calvane {

// The working bytes of the image, the first imageLength of them: what cells may read and
// write.
std::span<std::uint8_t> editableBytes(BinImage& image);

// The bytes of a tag (ADDR, SIZE·ROWS·COLS of them, cut at the end of the image) as they
// stood before a command: what the emulator hand-off compares against.
struct TagSnapshot {
    std::uint32_t addr = 0;
    Bytes bytes;
};
TagSnapshot snapshotTag(std::span<const std::uint8_t> image, const TagDef& tag);

// The offset range of a tag inside the image: [first, first + count).
struct ByteRange {
    std::size_t first = 0;
    std::size_t count = 0;
};
ByteRange tagRange(std::size_t imageLength, const TagDef& tag);

struct ChangedByte {
    std::uint32_t offset = 0;
    std::uint8_t value = 0;
    bool operator==(const ChangedByte&) const = default;
};
// Every byte of the snapshot's range that differs now, in ascending order: what
// SendChangedBytes writes to the emulator.
std::vector<ChangedByte> changedBytes(const TagSnapshot& before,
                                      std::span<const std::uint8_t> image);

// What an editing command did. The grid has been refilled; `view` is what FillTagGrid gave.
struct EditResult {
    TagView view;
    std::vector<ClampedCell> clamped; // cells whose value did not fit and were clamped
    TagSnapshot before;
    bool handOff = false;              // in real-time mode, send changedBytes(before, image)
    std::vector<std::string> messages; // lines for the device message window
    std::string refused;               // why nothing was written (storeRefusal); empty when stored
};

} // namespace calvane
