#pragma once

#include "defs/DefFile.h"
#include "defs/TagDef.h"
#include "image/BinImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

// One cell of a tag whose raw bytes differ between two images, in tag coordinates (row,
// column of the tag, not of the grid), with both values in engineering units.
struct CellDifference {
    int row = 0;
    int col = 0;
    std::int32_t thisRaw = 0;
    std::int32_t otherRaw = 0;
    long double thisValue = 0;
    long double otherValue = 0;
    // |other − this| in units, from the raw difference, so it carries no rounding of the two
    // values.
    long double delta = 0;
};

// The cells of one tag that differ, and the largest difference with the units it is in.
struct TagDifference {
    int defRow = 0;
    std::string name;
    std::string_view category; // the tree root the tag sits under
    std::vector<CellDifference> cells;
    long double maxDelta = 0;
    std::string units; // of the column the largest difference is in; may be empty
};

// Image offsets first..last, both inclusive.
struct OffsetRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool operator==(const OffsetRange&) const = default;
};

struct BinComparison {
    std::vector<TagDifference> tags; // in the tag tree's order
    // Differing bytes that no shown cell of any tag reads, as ascending runs.
    std::vector<OffsetRange> outside;
    std::size_t outsideBytes = 0;
    std::size_t differingBytes = 0; // every differing byte of the compared length
    std::size_t comparedLength = 0; // the shorter image's length
    bool empty() const { return differingBytes == 0; }
};

// The units a column's values are in: a Function's output column has COL_UNITS, every
// other cell ROW_UNITS.
const std::string& columnUnits(const TagDef& tag, int col);

// Cell (row, col) of the tag (tag coordinates) when its bytes differ between the images;
// none when they agree, when the grid does not show the cell or when it is not wholly inside
// both images.
std::optional<CellDifference> compareCell(std::span<const std::uint8_t> image,
                                          std::span<const std::uint8_t> other, const TagDef& tag,
                                          int row, int col);

// The cells of one tag whose raw bytes differ, rows then columns. Only cells the grid shows
// are compared (Function columns 2 and up and tags of no known TYPE are not), and only
// those wholly inside both images.
std::vector<CellDifference> compareTagCells(std::span<const std::uint8_t> image,
                                            std::span<const std::uint8_t> other, const TagDef& tag);

// Compares two images through one definition over their common length: the tags whose cells
// differ, in tree order, and the differing bytes outside every shown cell.
BinComparison compareImages(std::span<const std::uint8_t> image,
                            std::span<const std::uint8_t> other, const DefFile& def);

// What tells two bins apart before any byte is compared.
struct BinIdentity {
    std::string name;     // file name, for the notes
    std::string strategy; // IdentifyStrategy of the file
    std::uint32_t imageLength = 0;
};
BinIdentity identifyBin(const BinImage& image);

// "strategies differ: ..." and "image lengths differ: ..." when they do; none otherwise.
// Bins of one strategy stored as 56 KB, 64 KB or 256 KB chip files hold images of one length,
// so their file lengths play no part.
std::vector<std::string> comparisonNotes(const BinIdentity& self, const BinIdentity& other);

} // namespace calvane
