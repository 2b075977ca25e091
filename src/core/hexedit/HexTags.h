#pragma once

#include "HexGrid.h"
#include "defs/DefFile.h"
#include "defs/LinkList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

inline constexpr int kHexTagTableLimit = 4999;
inline constexpr std::size_t kHexTooltipLimit = 150;

// One tag as the hex window sees it: ADDR compared with file offsets directly.
struct HexTagEntry {
    std::string name;
    std::uint32_t start = 0;
    std::uint64_t extent = 0; // ROWS × COLS × SIZE; 0 covers nothing
    int size = 0;
    int colour = 0; // index into the tag palette

    bool covers(std::uint64_t offset) const { return offset >= start && offset - start < extent; }
    // Inclusive; meaningful when extent > 0.
    std::uint64_t end() const { return start + extent - 1; }
};

// Light fills under blue text, none of them the search highlight's yellow.
inline constexpr std::array<std::uint32_t, 8> kHexTagPalette = {
    0xFFC9A0, 0xB9F2B0, 0xA9DDF5, 0xF5B5D5, 0xE3F59A, 0xCFC2F7, 0xD9D9D9, 0x9FEBDD};

// The tag table and tag list of one hex window, filled once from a definition.
class HexTagTable {
public:
    HexTagTable() = default; // no definition: no tags, no names
    // Rows 1..n in row order; the table keeps the first 4999, the list every name. Tags
    // that follow one another by start get different colours.
    explicit HexTagTable(const DefFile& def);

    const std::vector<HexTagEntry>& entries() const { return m_entries; }
    const std::vector<std::string>& listNames() const { return m_listNames; }

    // The entry drawn over an offset and named by its tooltip: the last in table order that
    // covers it; -1 for none.
    int entryAt(std::uint64_t offset) const;
    // The colour of a byte cell (0xRRGGBB), or none.
    std::optional<std::uint32_t> cellColour(const HexGrid& grid, int row, int col) const;

    // The grid row to bring to the top when list item `item` is selected: the row of the
    // tag's start, row 1 for starts up to 16; 0 for an item outside the list.
    int topRowForListItem(int item) const;

private:
    struct Run {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        int entry = 0;
    };
    void buildRuns();

    std::vector<HexTagEntry> m_entries;
    std::vector<std::string> m_listNames;
    std::vector<std::uint32_t> m_listStarts;
    std::vector<Run> m_runs; // disjoint, by offset: what each stretch of offsets shows
};

// The tags of the definitions linked to a bin path (compared without regard to case); each
// linked definition is loaded as the editor loads it, and the last that loads fills the
// table. `linked` tells whether the tag list is shown.
struct HexLinkedTags {
    bool linked = false;
    HexTagTable table;
    std::vector<std::string> problems; // one line per definition that could not be loaded
};
HexLinkedTags loadLinkedTags(const DefLinkList& links, const std::string& binPath);

// The tooltip of byte cell (row, col): address, byte and little-endian word read from the
// cell texts, and the name of the covering tag; empty outside the byte cells. At most 150
// characters.
std::string hexTooltip(const HexGrid& grid, const HexTagTable& tags, int row, int col);

// Tag list double-click: copies the 19 cells of the source's last tag whose NAME equals
// `name` without regard to case into the target's first tag row when its NAME is empty,
// else into a new last row. Returns the target row; refused, target unchanged, when no tag
// has that name.
Result<int> copyTagToDefinition(const DefFile& source, std::string_view name, DefFile& target);

// The definition editor's counter after the copy: "Number Tags: " and the row count with
// the header.
std::string hexTagCounterText(const DefFile& def);

} // namespace calvane
