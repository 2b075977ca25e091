/*
 * Computes where the Window menu's tile and arrange-icons commands place MDI windows, as plain
 * arithmetic on a count and an area. Tiling splits the area into lines with split, then splits
 * each line into cells the same way, so rounding always falls to the last run. Icon layout uses
 * iconsPerRow both to place icons and to count their rows, so arrangeIcons and iconRows agree.
 */
#include "WindowArrangement.h"

#include <algorithm>
#include <cmath>

namespace calvane {

namespace {

// Splits `length` pixels starting at `start` into `parts` runs; the last run takes the
// pixels that do not divide evenly.
std::vector<std::pair<int, int>> split(int start, int length, int parts) {
    // Example: split(0, 100, 3) gives (0,33), (33,33) and (66,34). Callers here always pass at
    // least one part.
    std::vector<std::pair<int, int>> runs;
    const int each = length / parts;
    for (int k = 0; k < parts; ++k) {
        const int from = start + k * each;
        const int size = k + 1 == parts ? length - k * each : each;
        runs.emplace_back(from, size);
    }
    return runs;
}

int iconsPerRow(int count, int iconWidth, int areaWidth) {
    // A zero or negative icon width puts every icon in one row. The max keeps at least one icon
    // per row when the area is narrower than an icon, so no caller divides by zero.
    return std::max(1, iconWidth > 0 ? areaWidth / iconWidth : count);
}

} // namespace

std::vector<WindowRect> tileWindows(int count, const WindowRect& area, TileDirection direction) {
    std::vector<WindowRect> places;
    if (count <= 0)
        return places;
    // Lines run across the tiling direction: columns when side by side, rows when stacked.
    // Each line holds `perLine` windows; the last `extra` lines hold one more.
    const int perLine = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(count))));
    const int lines = count / perLine;
    const int extra = count - lines * perLine;
    const bool sideBySide = direction == TileDirection::SideBySide;
    const auto lineRuns =
        sideBySide ? split(area.x, area.width, lines) : split(area.y, area.height, lines);
    for (int line = 0; line < lines; ++line) {
        const int inLine = perLine + (line >= lines - extra ? 1 : 0);
        const auto [lineStart, lineSize] = lineRuns[static_cast<std::size_t>(line)];
        const auto cells =
            sideBySide ? split(area.y, area.height, inLine) : split(area.x, area.width, inLine);
        for (const auto& [cellStart, cellSize] : cells) {
            if (sideBySide)
                places.push_back({lineStart, cellStart, lineSize, cellSize});
            else
                places.push_back({cellStart, lineStart, cellSize, lineSize});
        }
    }
    return places;
}

int iconRows(int count, int iconWidth, int areaWidth) {
    if (count <= 0)
        return 0;
    const int perRow = iconsPerRow(count, iconWidth, areaWidth);
    // Example: 7 icons 64 wide in an area 200 wide fit 3 per row and take 3 rows.
    return (count + perRow - 1) / perRow;
}

std::vector<WindowRect> arrangeIcons(int count, int iconWidth, int iconHeight,
                                     const WindowRect& area) {
    std::vector<WindowRect> places;
    if (count <= 0)
        return places;
    const int perRow = iconsPerRow(count, iconWidth, area.width);
    for (int k = 0; k < count; ++k) {
        const int row = k / perRow;
        const int column = k % perRow;
        // Row 0 sits on the area's bottom edge, and each later row sits one icon height above the
        // one before.
        places.push_back({area.x + column * iconWidth,
                          area.y + area.height - (row + 1) * iconHeight, iconWidth, iconHeight});
    }
    return places;
}

} // namespace calvane
