/*
 * Helpers that bound tag access to the editable part of the image, and that capture and compare a
 * tag's bytes around an edit.
 */
#include "editor/EditResult.h"

#include <algorithm>

namespace calvane {

std::span<std::uint8_t> editableBytes(BinImage& image) {
    // Takes the lesser of imageLength and the working buffer's size, so the span reaches past
    // neither.
    const std::size_t length = std::min<std::size_t>(image.imageLength(), image.working().size());
    return {image.working().data(), length};
}

ByteRange tagRange(std::size_t imageLength, const TagDef& tag) {
    // 64-bit sums keep addr plus extent from wrapping. With length 0x8000 and extent 32, addr
    // 0x7FF0 gives first 0x7FF0 and count 16, while addr 0x9000 gives count 0.
    const std::uint64_t first = std::min<std::uint64_t>(tag.addr, imageLength);
    const std::uint64_t end = std::min<std::uint64_t>(first + tag.extent(), imageLength);
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(end - first)};
}

TagSnapshot snapshotTag(std::span<const std::uint8_t> image, const TagDef& tag) {
    const ByteRange range = tagRange(image.size(), tag);
    TagSnapshot snapshot;
    snapshot.addr = tag.addr;
    const auto from = image.begin() + static_cast<std::ptrdiff_t>(range.first);
    snapshot.bytes.assign(from, from + static_cast<std::ptrdiff_t>(range.count));
    return snapshot;
}

std::vector<ChangedByte> changedBytes(const TagSnapshot& before,
                                      std::span<const std::uint8_t> image) {
    std::vector<ChangedByte> changed;
    for (std::size_t i = 0; i < before.bytes.size(); ++i) {
        // Offsets count from the snapshot's own addr and are checked against the current image
        // size.
        const std::size_t offset = static_cast<std::size_t>(before.addr) + i;
        if (offset < image.size() && image[offset] != before.bytes[i])
            changed.push_back({static_cast<std::uint32_t>(offset), image[offset]});
    }
    return changed;
}

} // namespace calvane
