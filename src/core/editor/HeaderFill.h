#pragma once

#include "defs/DefFile.h"
#include "defs/TagDef.h"
#include "grid/TextGrid.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace calvane {

// One breakpoint of a normalizer as the grid would show it: input text and output text.
struct NormalizerPair {
    std::string x;
    std::string y;
};

// A Function gives one pair per row (columns 0 and 1); a Scalar or Table gives one pair per
// cell with an empty output, which reads as index 0. Cells outside the image read as empty.
std::vector<NormalizerPair> normalizerPairs(std::span<const std::uint8_t> image,
                                            const TagDef& normalizer);

// The header values of `count` columns: A[y] = integer part of x, pair by pair, stopping
// after the first pair with y = 0, then the gaps filled by integer steps. An output index
// outside 0..99 has no entry in A: that pair is ignored (a y of 0 still stops the scan).
std::vector<long> columnHeaderValues(const std::vector<NormalizerPair>& pairs, int count);
// The same for `count` rows with x read as a real and real steps.
std::vector<double> rowHeaderValues(const std::vector<NormalizerPair>& pairs, int count);

// Row 0 of a Table from the tag at its ROW_LABEL, as decimal integers; the corner emptied.
void FillColumnHeaders(TextGrid& grid, std::span<const std::uint8_t> image, const DefFile& def,
                       const TagDef& table);
// Column 0 of a Table from the tag at its COL_LABEL, as "%-0.3f"; the corner emptied.
void FillRowHeaders(TextGrid& grid, std::span<const std::uint8_t> image, const DefFile& def,
                    const TagDef& table);

} // namespace calvane
