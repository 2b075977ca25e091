#pragma once

// Text files read line by line into a fixed buffer: a line longer than the buffer comes in
// pieces, each piece tested and copied as if it were a line of its own.

#include <algorithm>
#include <string_view>

namespace calvane::analysis {

// Calls take(piece) for each piece of at most `limit` characters, a piece ending after its
// line end when that fits.
template <typename Take>
void forEachLinePiece(std::string_view text, std::size_t limit, Take take) {
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        const std::size_t length =
            std::min(limit, lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        take(text.substr(0, length));
        text.remove_prefix(length);
    }
}

} // namespace calvane::analysis
