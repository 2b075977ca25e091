#pragma once

#include "defs/TagDef.h"

#include <optional>
#include <string_view>

namespace calvane {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Over the data cells of the Table shown last: the largest value (from −99999), the
// smallest (from 99999) and a third of their difference.
struct TableRange {
    double max = -99999.0;
    double min = 99999.0;
    double third = 0.0;
};

// The colour of grid cell (row, col) holding `text`, or none where the grid keeps its own
// colours. Functions: alternate rows (odd 240, even 250 grey). Tables, data cells only: the
// largest value RGB(50, 126, 211), the smallest RGB(242, 248, 253), linear in between; each
// channel truncated and taken modulo 256, so values outside the range wrap around.
std::optional<Rgb> cellColour(const TagDef& tag, const TableRange& range, int row, int col,
                              std::string_view text);

} // namespace calvane
