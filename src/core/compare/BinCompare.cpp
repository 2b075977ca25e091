/*
 * Compares two bin images through one definition, tag by tag. compareImages builds a running count
 * of differing bytes so it can pass over tags whose extent is unchanged. compareTagCells and
 * compareCell find and decode the differing cells the grid shows, and markCells records their
 * bytes as covered. The differing bytes left uncovered are then gathered into runs. identifyBin
 * and comparisonNotes report what already tells two bins apart before any byte is compared.
 */
#include "compare/BinCompare.h"

#include "editor/CellCodec.h"
#include "editor/TagTree.h"
#include "image/Strategy.h"
#include "util/Format.h"

#include <algorithm>
#include <cstring>

namespace calvane {

namespace {

// Running count of differing bytes: prefix[i] differing bytes lie before offset i, so a tag
// whose extent holds none is passed over without reading a cell.
std::vector<std::uint32_t> differencePrefix(std::span<const std::uint8_t> a,
                                            std::span<const std::uint8_t> b, std::size_t length) {
    // Example: a = 1 2 3 and b = 1 9 9 give prefix 0 0 1 2.
    std::vector<std::uint32_t> prefix(length + 1, 0);
    for (std::size_t i = 0; i < length; ++i)
        prefix[i + 1] = prefix[i] + (a[i] != b[i] ? 1u : 0u);
    return prefix;
}

// Definition rows in the tree's order: the roots in turn, each with its tags in row order.
std::vector<int> rowsInTreeOrder(const DefFile& def) {
    // One bucket per tree root keeps each root's rows together while keeping row order within a
    // root.
    std::vector<std::vector<int>> byRoot(kTreeRoots.size());
    // Definition rows are numbered from 1. A row with an empty name is left out.
    for (int r = 1; r <= def.tagCount(); ++r) {
        const std::string& name = def.cell(r, colNAME);
        if (name.empty())
            continue;
        const std::string_view root = treeRootOf(name);
        const auto at = std::find(kTreeRoots.begin(), kTreeRoots.end(), root);
        byRoot[static_cast<std::size_t>(at - kTreeRoots.begin())].push_back(r);
    }
    std::vector<int> rows;
    for (const auto& list : byRoot)
        rows.insert(rows.end(), list.begin(), list.end());
    return rows;
}

void markCells(std::vector<bool>& covered, const TagDef& tag,
               const std::vector<CellDifference>& cells) {
    // Every cell of a tag has the same width, so each differing cell covers width bytes from its
    // offset. compareCell returns only cells wholly inside both images, which keeps these indexes
    // inside covered.
    const int width = cellWidth(tag.size);
    for (const CellDifference& cell : cells) {
        const auto offset = static_cast<std::size_t>(cellOffset(tag, cell.row, cell.col));
        for (int i = 0; i < width; ++i)
            covered[offset + static_cast<std::size_t>(i)] = true;
    }
}

} // namespace

const std::string& columnUnits(const TagDef& tag, int col) {
    if (tag.type == kTypeFunction && col == 1)
        return tag.colUnits;
    return tag.rowUnits;
}

std::optional<CellDifference> compareCell(std::span<const std::uint8_t> image,
                                          std::span<const std::uint8_t> other, const TagDef& tag,
                                          int row, int col) {
    const auto rule = cellRule(tag, col);
    // A column with no rule is one the grid does not show.
    if (!rule || row < 0 || row >= tag.rows || col >= tag.cols)
        return std::nullopt;
    const std::int64_t offset = cellOffset(tag, row, col);
    const std::size_t length = std::min(image.size(), other.size());
    const int width = cellWidth(tag.size);
    // The sum is taken in 64 bits, so a cell far past the images cannot wrap around this check.
    if (offset + width > static_cast<std::int64_t>(length))
        return std::nullopt;
    const auto at = static_cast<std::size_t>(offset);
    // Equal bytes are ruled out first, so raw values are read and decoded only for cells that
    // differ.
    if (std::memcmp(image.data() + at, other.data() + at, static_cast<std::size_t>(width)) == 0)
        return std::nullopt;
    const std::int32_t mine = *readCell(image, offset, tag.size, rule->isSigned);
    const std::int32_t theirs = *readCell(other, offset, tag.size, rule->isSigned);
    // Example: raw values 100 and 120 give rawDelta 20, which is then decoded by the cell's own
    // rule.
    const std::int32_t rawDelta = mine > theirs ? mine - theirs : theirs - mine;
    const long double delta = decodeValue(rawDelta, *rule);
    return CellDifference{row,
                          col,
                          mine,
                          theirs,
                          decodeValue(mine, *rule),
                          decodeValue(theirs, *rule),
                          delta < 0 ? -delta : delta}; // a negative multiplier
}

std::vector<CellDifference> compareTagCells(std::span<const std::uint8_t> image,
                                            std::span<const std::uint8_t> other,
                                            const TagDef& tag) {
    std::vector<CellDifference> cells;
    const auto length = static_cast<std::int64_t>(std::min(image.size(), other.size()));
    for (int r = 0; r < tag.rows; ++r) {
        // Offsets grow with every cell, so the first row starting past the images ends it
        // (a damaged row may claim billions of cells).
        if (cellOffset(tag, r, 0) >= length)
            break;
        for (int c = 0; c < tag.cols; ++c) {
            // Offsets also grow along a row, so the first column that starts past the images ends
            // the row.
            if (cellOffset(tag, r, c) >= length)
                break;
            if (auto cell = compareCell(image, other, tag, r, c))
                cells.push_back(*cell);
        }
    }
    return cells;
}

BinComparison compareImages(std::span<const std::uint8_t> image,
                            std::span<const std::uint8_t> other, const DefFile& def) {
    BinComparison result;
    const std::size_t length = std::min(image.size(), other.size());
    result.comparedLength = length;
    // When the common bytes are identical, every count stays zero and empty() reports no
    // difference. comparedLength is still set.
    if (std::memcmp(image.data(), other.data(), length) == 0)
        return result;
    const auto prefix = differencePrefix(image, other, length);
    // The last prefix entry counts every differing byte of the compared length.
    result.differingBytes = prefix[length];

    std::vector<bool> covered(length, false);
    for (const int row : rowsInTreeOrder(def)) {
        const TagDef tag = def.readTagFields(row);
        // A tag that starts past the compared length has nothing to compare, and its address would
        // index past prefix.
        if (tag.addr >= length)
            continue;
        // The end is clamped to the compared length so prefix is indexed within range. Widening to
        // 64 bits keeps addr plus extent from wrapping.
        const std::size_t end =
            static_cast<std::size_t>(std::min<std::uint64_t>(tag.addr + tag.extent(), length));
        // Equal running counts at both ends mean no byte of the extent differs, so none of the
        // tag's cells are read.
        if (prefix[end] == prefix[tag.addr])
            continue;
        std::vector<CellDifference> cells = compareTagCells(image, other, tag);
        // Differing bytes may lie only in cells the grid does not show. Such a tag yields no
        // cells, and its bytes stay uncovered, so they are reported as outside.
        if (cells.empty())
            continue;
        markCells(covered, tag, cells);
        TagDifference difference{row, tag.name, treeRootOf(tag.name), std::move(cells), 0, {}};
        // The first of equal largest differences names the units.
        const auto largest = std::max_element(
            difference.cells.begin(), difference.cells.end(),
            [](const CellDifference& a, const CellDifference& b) { return a.delta < b.delta; });
        // cells is not empty here, so largest points at a real cell.
        difference.maxDelta = largest->delta;
        difference.units = columnUnits(tag, largest->col);
        result.tags.push_back(std::move(difference));
    }

    // Example: uncovered differing bytes at 10, 11, 12 and 20 give the runs {10,12} and {20,20}
    // and an outsideBytes of 4.
    for (std::size_t i = 0; i < length; ++i) {
        if (image[i] == other[i] || covered[i])
            continue;
        ++result.outsideBytes;
        const auto offset = static_cast<std::uint32_t>(i);
        if (!result.outside.empty() && result.outside.back().last + 1 == offset)
            result.outside.back().last = offset;
        else
            result.outside.push_back({offset, offset});
    }
    return result;
}

BinIdentity identifyBin(const BinImage& image) {
    return {image.binPath().filename().string(), IdentifyStrategy(image.binPath()),
            image.imageLength()};
}

std::vector<std::string> comparisonNotes(const BinIdentity& self, const BinIdentity& other) {
    std::vector<std::string> notes;
    if (self.strategy != other.strategy)
        notes.push_back("strategies differ: " + self.name + " is " + self.strategy + ", " +
                        other.name + " is " + other.strategy);
    // The note names the smaller length as the compared one, matching the common length
    // compareImages uses.
    if (self.imageLength != other.imageLength)
        notes.push_back("image lengths differ: " + self.name + " holds " +
                        hexAddr(self.imageLength) + " bytes, " + other.name + " " +
                        hexAddr(other.imageLength) + "; compared over the first " +
                        hexAddr(std::min(self.imageLength, other.imageLength)));
    return notes;
}

} // namespace calvane
