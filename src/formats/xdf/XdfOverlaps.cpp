/*
 * Reports which imported rows share image bytes: row indices are sorted by start, and each row is
 * compared only with the following rows that start before it ends.
 */
#include "XdfOverlaps.h"

#include <algorithm>
#include <numeric>

namespace calvane {

XdfOverlaps findOverlaps(const std::vector<XdfExtent>& extents, std::size_t limit) {
    std::vector<std::size_t> order(extents.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so rows with equal starts keep their input order and the earlier row is reported as
    // first.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return extents[a].start < extents[b].start;
    });
    XdfOverlaps found;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const XdfExtent& a = extents[order[i]];
        const std::uint64_t aEnd = a.start + a.length;
        // Sorted by start: the rows after a share its bytes until one starts past its end.
        for (std::size_t j = i + 1; j < order.size() && extents[order[j]].start < aEnd; ++j) {
            // Checked before adding, so at most limit pairs are kept, and truncated means one more
            // overlapping pair was found.
            if (found.pairs.size() == limit) {
                found.truncated = true;
                return found;
            }
            const XdfExtent& b = extents[order[j]];
            const std::uint64_t end = std::min(aEnd, b.start + b.length);
            // b starts inside a, so the shared run begins at b.start; a at 0x10 with length 4 and
            // b at 0x12 with length 8 share 0x12 to 0x13.
            found.pairs.push_back({a.name, b.name, b.start, static_cast<std::uint32_t>(end - 1)});
        }
    }
    return found;
}

} // namespace calvane
