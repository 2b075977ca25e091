/*
 * Finds hex text in a HexGrid by comparing cell texts, not byte values. A pattern is built from
 * the search box's text, with Word mode swapping the halves of each four-character group.
 * matchingRows tries a match from every byte cell and lists each row that holds a match start.
 * HexSearchResults keeps that list and a cursor, so next must follow a search.
 */
#include "HexSearch.h"

namespace calvane {

std::string wordSearchText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const std::string_view group = text.substr(at, 4);
        // "1234AB" becomes "3412" then "AB", which is "3412AB"; a group of two or fewer characters
        // is passed through unchanged.
        if (group.size() > 2)
            out += group.substr(2);
        out += group.substr(0, 2);
    }
    return out;
}

std::string hexSearchPattern(std::string_view text, HexSearchMode mode) {
    return mode == HexSearchMode::Word ? wordSearchText(text) : std::string(text);
}

bool cellRunMatches(const HexGrid& grid, std::size_t index, std::string_view pattern) {
    // Cells are counted as two characters each, but the texts are compared at their real lengths;
    // an odd pattern "FFA" checks one cell, and `at` ends at 2, not 3, so it fails.
    const std::size_t cells = pattern.size() / 2;
    std::size_t at = 0;
    for (std::size_t k = 0; k < cells; ++k) {
        const std::string_view text = grid.byteText(index + k);
        // substr stops at the pattern's end, so a cell text longer than what is left does not
        // match.
        if (pattern.substr(at, text.size()) != text)
            return false;
        at += text.size();
    }
    return at == pattern.size();
}

bool isSearchHighlighted(const HexGrid& grid, int row, int col, std::string_view pattern) {
    const auto index = grid.cellIndex(row, col);
    return index && !pattern.empty() && cellRunMatches(grid, *index, pattern);
}

std::vector<int> matchingRows(const HexGrid& grid, std::string_view pattern) {
    std::vector<int> rows;
    if (pattern.empty())
        return rows;
    const std::size_t cells = grid.cellCount();
    // Each row covers 16 indexes; the break lists a row once, and row + 1 skips the header row.
    for (std::size_t row = 0; row * kHexBytesPerRow < cells; ++row) {
        const std::size_t first = row * kHexBytesPerRow;
        // A match starting in this row may continue into the following rows.
        for (std::size_t index = first; index < first + kHexBytesPerRow; ++index) {
            if (cellRunMatches(grid, index, pattern)) {
                rows.push_back(static_cast<int>(row) + 1);
                break;
            }
        }
    }
    return rows;
}

std::optional<int> HexSearchResults::search(const HexGrid& grid, std::string_view text,
                                            HexSearchMode mode) {
    m_rows = matchingRows(grid, hexSearchPattern(text, mode));
    // A new search starts the cursor at the first listed row.
    m_cursor = 0;
    if (m_rows.empty())
        return std::nullopt;
    return m_rows.front();
}

std::optional<int> HexSearchResults::next() {
    if (m_rows.empty())
        return std::nullopt;
    // Stepping past the last listed row wraps to the first.
    m_cursor = m_cursor + 1 >= m_rows.size() ? 0 : m_cursor + 1;
    return m_rows[m_cursor];
}

} // namespace calvane
