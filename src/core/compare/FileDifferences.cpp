/*
 * Lists the offsets of the first file whose bytes differ from a second file's. Both files are
 * first normalized into the slot layout by NormalizeBanks. Each differing image offset is then
 * mapped back through fileOffsetOf to the file offset it was read from.
 */
#include "compare/FileDifferences.h"

#include "image/BankLayout.h"

#include <algorithm>

namespace calvane {

namespace {

std::span<const std::uint8_t> imageOf(const NormalizedImage& normalized,
                                      std::span<const std::uint8_t> file) {
    // A file that needed no rearranging is already in image order, so it is compared as it stands.
    if (!normalized.rearranged)
        return file;
    return {normalized.image.data(), normalized.imageLength};
}

} // namespace

std::vector<std::size_t> differingFileOffsets(std::span<const std::uint8_t> file,
                                              std::span<const std::uint8_t> other) {
    const NormalizedImage mine = NormalizeBanks(file);
    const NormalizedImage theirs = NormalizeBanks(other);
    const auto a = imageOf(mine, file);
    const auto b = imageOf(theirs, other);
    std::vector<std::size_t> offsets;
    const std::size_t length = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < length; ++i)
        if (a[i] != b[i])
            if (const auto offset = fileOffsetOf(mine, file.size(), i))
                offsets.push_back(*offset);
    // The slot layout may hold the file's banks in another order.
    std::sort(offsets.begin(), offsets.end());
    // Duplicates are dropped, so each file offset is listed once.
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
}

} // namespace calvane
