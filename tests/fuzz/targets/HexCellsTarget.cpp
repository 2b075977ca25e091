// The hex editor's cell texts: typed texts written back as bytes, copy and paste between
// windows, and the search text.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "hexedit/HexGrid.h"
#include "hexedit/HexSearch.h"
#include "util/Format.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace calvane::fuzz {

namespace {

constexpr std::string_view kName = "hexcells";

// Splits on '\n' and keeps empty pieces, so the result always has at least one element, e.g.
// "ab\n" gives {"ab", ""}, and input[0] exists even for empty input.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return out;
        start = end + 1;
    }
}

// Empty text counts as not hex.
bool allHex(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

} // namespace

// Line 1 is the file's bytes, line 2 the search text, every further line a typed cell text;
// the cells typed into are spread over the grid and past its end.
int fuzzHexCells(const std::uint8_t* data, std::size_t size) {
    const auto input = lines(asText({data, size}));
    const std::string_view fileText = input[0];
    // The opened bytes are the first line's characters, so they never include '\n'.
    const Bytes opened(fileText.begin(), fileText.end());
    HexGrid grid("/nowhere/fuzz.bin", opened);

    std::vector<std::string> typed(grid.cellCount());
    std::vector<bool> touched(grid.cellCount());
    for (std::size_t i = 2; i < input.size(); ++i) {
        // Successive lines step 7 cells through the grid plus one row past it; with 10 cells and
        // 16 bytes a row, lines give indices 0, 7, 14, 21, then 2 (28 mod 26).
        const std::size_t index = (i - 2) * 7 % (grid.cellCount() + kHexBytesPerRow);
        const int row = 1 + static_cast<int>(index / kHexBytesPerRow);
        const int col = 1 + static_cast<int>(index % kHexBytesPerRow);
        const bool taken = grid.setCellText(row, col, std::string(input[i]));
        // setCellText must accept the text exactly when the index falls on one of the grid's byte
        // cells.
        if (taken != (index < grid.cellCount()))
            violated(kName, "exactly the byte cells inside the grid take text");
        if (taken) {
            // A later line landing on the same index replaces the earlier text, so typed holds the
            // last text the cell received.
            typed[index] = input[i];
            touched[index] = true;
            if (grid.cellText(row, col) != input[i])
                violated(kName, "a cell shows what was typed into it");
        }
    }

    const HexEncoding encoded = encodeHexGrid(grid);
    if (encoded.bytes.size() != opened.size())
        violated(kName, "a save writes the size that was opened");
    std::vector<std::size_t> invalid;
    std::vector<std::size_t> wide;
    for (std::size_t i = 0; i < opened.size(); ++i) {
        // A cell counts as untouched when its text equals hexAddr of the opened byte with its
        // first two characters dropped.
        if (!touched[i] || typed[i] == hexAddr(opened[i]).substr(2)) {
            if (encoded.bytes[i] != opened[i])
                violated(kName, "an untouched cell keeps its byte");
            continue;
        }
        // The byte expected is the low 8 bits of the text's hex value, e.g. "1FF" reads as 0x1FF
        // and is written as 0xFF.
        const unsigned long value = scanHex(typed[i]);
        if (encoded.bytes[i] != static_cast<std::uint8_t>(value & 0xFF))
            violated(kName, "a typed cell is written as the low byte of its hex value");
        // Text that is not all hex is reported as invalid, and hex above 0xFF as wide, both in
        // ascending cell order.
        if (!allHex(typed[i]))
            invalid.push_back(i);
        else if (value > 0xFF)
            wide.push_back(i);
    }
    if (encoded.invalidCells != invalid || encoded.wideCells != wide)
        violated(kName, "cells that are not hex, or wider than a byte, are reported");

    // Copy every cell of one window and paste it into another over the same bytes.
    HexCopyBuffer buffer;
    // The rectangle spans columns 0 to kHexColumns and rows 0 to rowCount(), yet the paste must
    // count exactly cellCount() byte cells.
    const GridRect all{0, 0, kHexColumns, grid.rowCount()};
    buffer.copyFrom(grid, all);
    HexGrid other("/nowhere/other.bin", opened);
    if (buffer.pasteInto(other, all) != static_cast<int>(grid.cellCount()))
        violated(kName, "every byte cell is pasted");
    // Every cell the window shows, in rows 0 to rowCount() - 1 and columns 0 to kHexColumns - 1,
    // must match after the paste.
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int col = 0; col < kHexColumns; ++col)
            if (grid.cellText(row, col) != other.cellText(row, col))
                violated(kName, "a pasted window shows what was copied");

    // The search runs only when a second line exists, once in each search mode.
    if (input.size() > 1) {
        for (const auto mode : {HexSearchMode::Byte, HexSearchMode::Word}) {
            const std::string pattern = hexSearchPattern(input[1], mode);
            const std::vector<int> rows = matchingRows(grid, pattern);
            // Sorted order plus no equal neighbours means strictly increasing rows, so none
            // repeats.
            if (!std::is_sorted(rows.begin(), rows.end()) ||
                std::adjacent_find(rows.begin(), rows.end()) != rows.end())
                violated(kName, "matching rows come in order, each once");
            for (const int row : rows) {
                bool highlighted = false;
                for (int col = 1; col <= kHexBytesPerRow; ++col)
                    highlighted = highlighted || isSearchHighlighted(grid, row, col, pattern);
                // A matching row must lie in 1 to rowCount() - 1, excluding row 0, and hold a
                // highlighted cell among the byte columns 1 to kHexBytesPerRow.
                if (row < 1 || row >= grid.rowCount() || !highlighted)
                    violated(kName, "a matching row holds a highlighted cell");
            }
        }
    }
    return 0;
}

} // namespace calvane::fuzz
