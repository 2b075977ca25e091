#pragma once

#include "grid/TextGrid.h"
#include "util/FileIO.h"
#include "util/Status.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

inline constexpr int kHexColumns = 17; // the offset column and sixteen byte columns
inline constexpr int kHexBytesPerRow = 16;

// The hex editor's grid over a file's bytes. Texts are made when asked for, so opening a
// large file costs one read; a typed text is kept as typed (it may not be hex) until the
// file is written. Byte cells are also addressed by their index, the file offset they show:
// (row − 1) × 16 + (col − 1).
class HexGrid {
public:
    HexGrid() = default; // no file: the header row only
    HexGrid(std::filesystem::path path, Bytes bytes);

    // Reads the file; the size remembered is the size read.
    static Result<HexGrid> open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return m_path; }
    void setPath(std::filesystem::path path) { m_path = std::move(path); }
    std::size_t fileSize() const { return m_bytes.size(); }
    const Bytes& openedBytes() const { return m_bytes; }

    // 1 + ⌈size / 16⌉.
    int rowCount() const { return 1 + static_cast<int>(cellCount() / kHexBytesPerRow); }
    int colCount() const { return kHexColumns; }
    // Byte cells in the grid, those past the end of the file included.
    std::size_t cellCount() const {
        return (m_bytes.size() + kHexBytesPerRow - 1) / kHexBytesPerRow * kHexBytesPerRow;
    }

    static bool isByteCell(int row, int col) {
        return row >= 1 && col >= 1 && col <= kHexBytesPerRow;
    }
    // The index of a byte cell inside the grid.
    std::optional<std::size_t> cellIndex(int row, int col) const;

    // Any cell: header "0".."F", offsets as at least four upper-case hex digits, bytes as
    // two; empty past the end of the file and outside the grid.
    std::string cellText(int row, int col) const;
    // A byte cell's text by index, without allocating; empty past the grid. The view is
    // valid until the cell is edited again.
    std::string_view byteText(std::size_t index) const;

    // Only byte cells take text; false for the header, the offset column and outside.
    bool setCellText(int row, int col, std::string text);
    bool isEdited(std::size_t index) const { return index < m_edited.size() && m_edited[index]; }
    bool hasEdits() const { return !m_edits.empty(); }
    // Typed texts that differ from the opened bytes, by index.
    const std::map<std::size_t, std::string>& edits() const { return m_edits; }

private:
    std::filesystem::path m_path;
    Bytes m_bytes;
    std::map<std::size_t, std::string> m_edits;
    // Which cells have an entry in m_edits, so reading the rest skips the map.
    std::vector<bool> m_edited;
};

// What Save writes: the remembered size, each cell's text read as hexadecimal C-style
// (leading hex digits; text that is not hex reads 0), one byte of its low 8 bits.
struct HexEncoding {
    Bytes bytes;
    // Indexes of written cells whose text is not wholly hex digits (an empty cell too).
    std::vector<std::size_t> invalidCells;
    // Indexes of written cells holding hex wider than a byte; only the low 8 bits count.
    std::vector<std::size_t> wideCells;
};
HexEncoding encodeHexGrid(const HexGrid& grid);

struct HexSaveReport {
    std::filesystem::path path;
    std::vector<std::size_t> invalidCells;
    std::vector<std::size_t> wideCells;
};

// Save (target = the grid's path) and Save As. Refused, writing nothing, unless the file at
// the grid's own path exists. The target is replaced as a whole; after success the grid's
// path is the target.
Result<HexSaveReport> saveHexGrid(HexGrid& grid, const std::filesystem::path& target);

// The copy buffer shared by all hex windows.
class HexCopyBuffer {
public:
    // The texts of the selected byte cells, row by row, left to right, replacing the buffer.
    // The selection is in grid coordinates; its part outside the byte cells is ignored.
    void copyFrom(const HexGrid& grid, GridRect selection);
    // Fills the selected byte cells in the same order until the texts run out; returns the
    // count of cells filled.
    int pasteInto(HexGrid& grid, GridRect selection) const;

    const std::vector<std::string>& texts() const { return m_texts; }

private:
    std::vector<std::string> m_texts;
};

} // namespace calvane
