#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace calvane {

// The offsets of `file` whose bytes differ from `other`'s when both are read into the slot
// layout, as a data editor reads them: so the same bank stored as 56 KB, 64 KB or 256 KB
// differs nowhere, and a change shows at the file offset it was read from. Ascending; image
// bytes that no byte of `file` filled (erased padding) are left out, and so are bytes past
// the shorter image.
std::vector<std::size_t> differingFileOffsets(std::span<const std::uint8_t> file,
                                              std::span<const std::uint8_t> other);

} // namespace calvane
