#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace calvane {

// Two imported rows whose values share image bytes, because the XDF places them so.
struct XdfOverlap {
    std::string first; // the row that starts first (the earlier row when both start together)
    std::string second;
    std::uint32_t from = 0; // the shared bytes: image offsets from to to, both included
    std::uint32_t to = 0;
};

// The image bytes one row covers: start to start + length - 1.
struct XdfExtent {
    std::string name;
    std::uint32_t start = 0;
    std::uint64_t length = 0;
};

struct XdfOverlaps {
    std::vector<XdfOverlap> pairs;
    bool truncated = false; // more pairs overlap than the limit allowed to list
};

// Every pair of extents that share a byte, ordered by where the first of the pair starts;
// at most `limit` pairs, so that a definition of thousands of rows on one address cannot
// make the search quadratic without bound.
XdfOverlaps findOverlaps(const std::vector<XdfExtent>& extents, std::size_t limit);

} // namespace calvane
