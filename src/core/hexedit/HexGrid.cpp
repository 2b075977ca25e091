/*
 * Shows a file's bytes as hex text cells, making each text only when it is read. Typed texts are
 * kept in m_edits, sorted by index, with m_edited marking the same indexes so unedited reads skip
 * the map. encodeHexGrid starts from the opened bytes and overlays the edits, and saveHexGrid
 * writes the result as a whole and then points the grid at the target. The copy buffer reads and
 * fills selections through forEachSelectedCell in one shared row-major order.
 */
#include "HexGrid.h"

#include "util/Format.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace calvane {

namespace fs = std::filesystem;

namespace {

// "00".."FF" back to back, so a byte's text is a view into it.
constexpr std::array<char, 512> makeHexPairs() {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 512> pairs{};
    for (int b = 0; b < 256; ++b) {
        pairs[static_cast<std::size_t>(2 * b)] = digits[b >> 4];
        pairs[static_cast<std::size_t>(2 * b + 1)] = digits[b & 15];
    }
    return pairs;
}
constexpr std::array<char, 512> kHexPairs = makeHexPairs();

bool allHexDigits(std::string_view text) {
    // An empty text counts as not hex; isxdigit accepts lower-case digits as well.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// The byte cells of a selection, clamped into the grid, in row-major order.
template <typename Visit> void forEachSelectedCell(const HexGrid& grid, GridRect sel, Visit visit) {
    // Taking the min and max accepts a reversed rectangle, and the bounds keep the walk off the
    // header row and the offset column.
    const int top = std::max(1, std::min(sel.top, sel.bottom));
    const int bottom = std::min(grid.rowCount() - 1, std::max(sel.top, sel.bottom));
    const int left = std::max(1, std::min(sel.left, sel.right));
    const int right = std::min(kHexBytesPerRow, std::max(sel.left, sel.right));
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            if (!visit(r, c))
                return;
}

} // namespace

HexGrid::HexGrid(fs::path path, Bytes bytes) : m_path(std::move(path)), m_bytes(std::move(bytes)) {}

Result<HexGrid> HexGrid::open(const fs::path& path) {
    auto bytes = readFileBytes(path);
    if (!bytes)
        return bytes.status();
    return HexGrid(path, std::move(*bytes));
}

std::optional<std::size_t> HexGrid::cellIndex(int row, int col) const {
    // isByteCell has no upper row bound, so rows at or past the end of the grid are rejected here.
    if (!isByteCell(row, col) || row >= rowCount())
        return std::nullopt;
    // Row 2, column 3 gives 16 + 2 = 18.
    return static_cast<std::size_t>(row - 1) * kHexBytesPerRow + static_cast<std::size_t>(col - 1);
}

std::string_view HexGrid::byteText(std::size_t index) const {
    // The bitmap is checked first, so find is known to hit an entry.
    if (isEdited(index))
        return m_edits.find(index)->second;
    // A cell past the end of the file but inside the last row reads empty unless it was typed
    // into.
    if (index >= m_bytes.size())
        return {};
    return std::string_view(kHexPairs.data() + 2 * static_cast<std::size_t>(m_bytes[index]), 2);
}

std::string HexGrid::cellText(int row, int col) const {
    if (row < 0 || row >= rowCount() || col < 0 || col >= kHexColumns)
        return {};
    if (row == 0)
        return col == 0 ? std::string() : strprintf("%X", col - 1);
    if (col == 0)
        return hexAddr(static_cast<std::uint32_t>((row - 1) * kHexBytesPerRow));
    // The checks above leave only rows from 1 and columns 1 to 16, so cellIndex has a value here.
    return std::string(byteText(*cellIndex(row, col)));
}

bool HexGrid::setCellText(int row, int col, std::string text) {
    const auto index = cellIndex(row, col);
    if (!index)
        return false;
    // A text equal to what the file shows is no edit, which keeps the map to real changes.
    const std::string_view opened =
        *index < m_bytes.size()
            ? std::string_view(kHexPairs.data() + 2 * static_cast<std::size_t>(m_bytes[*index]), 2)
            : std::string_view();
    // The bitmap is allocated at the first edit, sized to every byte cell, including those past
    // the end of the file.
    if (m_edited.empty())
        m_edited.resize(cellCount());
    // Past the end of the file the opened text is empty, so typing an empty text there removes the
    // edit.
    if (text == opened) {
        m_edits.erase(*index);
        m_edited[*index] = false;
    } else {
        m_edits[*index] = std::move(text);
        m_edited[*index] = true;
    }
    return true;
}

HexEncoding encodeHexGrid(const HexGrid& grid) {
    HexEncoding out;
    out.bytes = grid.openedBytes();
    for (const auto& [index, text] : grid.edits()) {
        // The map runs by ascending index, so once one index is past the size, every index after
        // it is too.
        if (index >= out.bytes.size())
            break; // cells past the remembered size are never written
        const unsigned long value = scanHex(text);
        // The low byte is written even for a flagged cell; an all-hex text "1FF" writes FF and is
        // listed as wide.
        out.bytes[index] = static_cast<std::uint8_t>(value & 0xFF);
        if (!allHexDigits(text))
            out.invalidCells.push_back(index);
        else if (value > 0xFF)
            out.wideCells.push_back(index);
    }
    return out;
}

Result<HexSaveReport> saveHexGrid(HexGrid& grid, const fs::path& target) {
    // The check is on the grid's own path, not on the target, so Save As also needs the opened
    // file to exist.
    if (!fileExists(grid.path()))
        return Status::failure(grid.path().string() + ": no such file; nothing written");
    HexEncoding encoded = encodeHexGrid(grid);
    const Status written = writeFileAtomic(target, encoded.bytes);
    if (!written)
        return written;
    // The path changes only after the write succeeded.
    grid.setPath(target);
    return HexSaveReport{target, std::move(encoded.invalidCells), std::move(encoded.wideCells)};
}

void HexCopyBuffer::copyFrom(const HexGrid& grid, GridRect selection) {
    m_texts.clear();
    forEachSelectedCell(grid, selection, [&](int r, int c) {
        // forEachSelectedCell only visits byte cells of existing rows, so cellIndex has a value
        // here.
        m_texts.push_back(std::string(grid.byteText(*grid.cellIndex(r, c))));
        return true;
    });
}

int HexCopyBuffer::pasteInto(HexGrid& grid, GridRect selection) const {
    std::size_t next = 0;
    forEachSelectedCell(grid, selection, [&](int r, int c) {
        // Returning false stops the walk, so next ends as the count of texts pasted.
        if (next >= m_texts.size())
            return false;
        grid.setCellText(r, c, m_texts[next++]);
        return true;
    });
    return static_cast<int>(next);
}

} // namespace calvane
