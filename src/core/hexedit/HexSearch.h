#pragma once

#include "HexGrid.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

enum class HexSearchMode { Byte, Word };

inline constexpr const char* kHexByteHint = "(Ex: FFAA, will find 2 sequential bytes FF and AA";
inline constexpr const char* kHexWordHint =
    "(Ex: 1234ABCD will find 2 sequential Words 1234 and ABCD";

// Groups of four characters from the left, each "abcd" turned into "cdab"; a shorter last
// group gives its characters from the third on, then its first two.
std::string wordSearchText(std::string_view text);

// The text the cells are compared with: the search box's text, converted in Word mode.
std::string hexSearchPattern(std::string_view text, HexSearchMode mode);

// Whether the texts of ⌊len / 2⌋ byte cells from `index` on, continuing on the next row
// after column 16 and empty past the grid, joined, equal the pattern exactly. The
// comparison is of texts, so only upper-case hex finds the bytes as shown.
bool cellRunMatches(const HexGrid& grid, std::size_t index, std::string_view pattern);

// The search highlight of a cell: a non-empty pattern matching from this byte cell.
bool isSearchHighlighted(const HexGrid& grid, int row, int col, std::string_view pattern);

// Grid rows holding the start of a match, in order, each once. An empty pattern finds
// nothing.
std::vector<int> matchingRows(const HexGrid& grid, std::string_view pattern);

// The list of matching rows and its cursor, shared by every hex window: the third function
// key in any of them steps through the last search's rows.
class HexSearchResults {
public:
    // Replaces the list; returns the row to bring to the top, if anything matched.
    std::optional<int> search(const HexGrid& grid, std::string_view text, HexSearchMode mode);
    // The next listed row, wrapping to the first; nothing when the list is empty.
    std::optional<int> next();

    const std::vector<int>& rows() const { return m_rows; }
    std::size_t cursor() const { return m_cursor; }

private:
    std::vector<int> m_rows;
    std::size_t m_cursor = 0;
};

} // namespace calvane
