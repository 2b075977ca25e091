/*
 * Undo copies bytes from the image as opened back over the working image, then refills the grid
 * through FillTagGrid. Each command first snapshots the current tag's bytes. That way the result
 * carries the state before the undo alongside the new view, with handOff set.
 */
#include "editor/UndoCommands.h"

#include <algorithm>

namespace calvane {

namespace {

EditResult show(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                TagSnapshot before) {
    EditResult result;
    result.view = FillTagGrid(grid, editableBytes(image), def, tag.name);
    result.before = std::move(before);
    result.handOff = true;
    return result;
}

void restore(BinImage& image, std::size_t first, std::size_t count) {
    const Bytes& opened = image.asOpened();
    // The end is clipped to both buffer sizes. With first 100, count 50 and buffers of 120 bytes,
    // only 20 bytes are copied; when first is at or past the end, nothing is copied.
    const std::size_t end = std::min({first + count, opened.size(), image.working().size()});
    if (first < end)
        std::copy(opened.begin() + static_cast<std::ptrdiff_t>(first),
                  opened.begin() + static_cast<std::ptrdiff_t>(end),
                  image.working().begin() + static_cast<std::ptrdiff_t>(first));
}

} // namespace

EditResult undoTag(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid) {
    const auto bytes = editableBytes(image);
    // The snapshot is taken before restoring, so that it holds the values being undone.
    TagSnapshot before = snapshotTag(bytes, tag);
    // The range is computed against the editable length, so it cannot reach bytes beyond what
    // editableBytes exposes.
    const ByteRange range = tagRange(bytes.size(), tag);
    restore(image, range.first, range.count);
    return show(image, def, tag, grid, std::move(before));
}

EditResult undoAll(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid) {
    TagSnapshot before = snapshotTag(editableBytes(image), tag);
    restore(image, 0, image.imageLength());
    return show(image, def, tag, grid, std::move(before));
}

} // namespace calvane
