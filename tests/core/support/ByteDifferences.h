#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>

namespace calvane::test {

// Offsets where two byte arrays differ, over the shorter of the two.
inline std::set<std::size_t> differences(std::span<const std::uint8_t> a,
                                         std::span<const std::uint8_t> b) {
    std::set<std::size_t> at;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            at.insert(i);
    return at;
}

} // namespace calvane::test
