/*
 * Saves a tag's bytes to a headerless block file, and loads such a file back over the tag in the
 * working image. A load refills the grid and reports any size mismatch.
 */
#include "editor/DataBlock.h"

#include "editor/CellCodec.h"
#include "util/FileIO.h"

#include <algorithm>

namespace calvane {

std::string blockSaveName(const TagDef& tag, const std::filesystem::path& binPath) {
    // For example, tag "spark" with bin "/maps/car.bin" gives "spark_car.blk".
    return tag.name + "_" + binPath.stem().string() + ".blk";
}

std::string blockOpenName(const TagDef& tag) {
    return tag.name + "*.blk";
}

Bytes blockBytes(const BinImage& image, const TagDef& tag) {
    return snapshotTag(image.imageBytes(), tag).bytes;
}

Status saveBlock(const BinImage& image, const TagDef& tag, const std::filesystem::path& file) {
    return writeFileAtomic(file, blockBytes(image, tag));
}

EditResult loadBlockBytes(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                          std::span<const std::uint8_t> block) {
    const auto bytes = editableBytes(image);
    EditResult result;
    // The before-state is taken ahead of any write, even on refusal. In that case the grid is
    // refilled and nothing is copied.
    result.before = snapshotTag(bytes, tag);
    if (const auto refusal = storeRefusal(tag)) {
        result.refused = *refusal;
        result.view = FillTagGrid(grid, bytes, def, tag.name);
        return result;
    }
    const std::uint64_t n = tag.extent();
    const ByteRange range = tagRange(bytes.size(), tag);
    // range.count is already cut at the image end, while the messages compare against the full
    // extent. With an extent of 32 and a 20-byte block, 20 bytes are replaced, 12 keep their
    // values, and the smaller-block lines are added.
    const std::size_t copied = std::min<std::size_t>(block.size(), range.count);
    std::copy_n(block.begin(), copied, bytes.begin() + static_cast<std::ptrdiff_t>(range.first));
    result.view = FillTagGrid(grid, bytes, def, tag.name);
    if (block.size() < n)
        result.messages = {kBlockSmaller1, kBlockSmaller2};
    else if (block.size() > n)
        result.messages = {kBlockLarger1, kBlockLarger2};
    return result;
}

Result<EditResult> loadBlock(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                             const std::filesystem::path& file) {
    auto block = readFileBytes(file);
    if (!block)
        return block.status();
    return loadBlockBytes(image, def, tag, grid, *block);
}

} // namespace calvane
