/*
 * Chooses grid cell background colours: grey stripes for Function tags, and for Table data cells a
 * colour scaled between the range's largest and smallest values.
 */
#include "editor/CellColour.h"

#include "util/Format.h"

#include <cmath>
#include <string>

namespace calvane {

namespace {
// Example: c 0.5 for red gives trunc(96 + 50) = 146; a negative result such as −10 stays −10
// through fmod, and its low byte is 246.
int channel(double c, double scale, double base) {
    const double value = std::trunc(c * scale + base);
    if (!std::isfinite(value))
        return 0;
    // Low byte of the two's complement integer: a non-negative modulo 256.
    const auto wide = static_cast<long long>(std::fmod(value, 65536.0));
    return static_cast<int>(wide & 0xFF);
}
} // namespace

std::optional<Rgb> cellColour(const TagDef& tag, const TableRange& range, int row, int col,
                              std::string_view text) {
    // TYPE is matched by substring, so any TYPE containing the Function text is striped. Row 0 and
    // column 0 of a Table keep the grid's colours.
    if (tag.type.find(kTypeFunction) != std::string::npos) {
        const int grey = row % 2 != 0 ? 240 : 250;
        return Rgb{grey, grey, grey};
    }
    if (tag.type.find(kTypeTable) != std::string::npos && row > 0 && col > 0) {
        const double v = scanReal(text);
        // c is 0 at the maximum and 1 at the minimum. Equal max and min give 1 for every cell, the
        // lightest colour RGB(242, 248, 253).
        const double c = range.max == range.min ? 1.0 : (range.max - v) / (range.max - range.min);
        return Rgb{channel(c, 192, 50), channel(c, 122, 126), channel(c, 42, 211)};
    }
    return std::nullopt;
}

} // namespace calvane
