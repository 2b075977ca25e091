#pragma once

#include <vector>

namespace calvane {

// A window's place in the MDI client area, in the area's own coordinates.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect&) const = default;
};

// How the Window menu's tilings lay the windows out, as Windows' MDI tiling does:
// "Tile Horizontally" stacks wide windows one above another, "Tile Vertically" puts tall
// windows side by side.
enum class TileDirection { OneAboveAnother, SideBySide };

// The places of `count` windows tiled over `area`. Up to three windows share the area in
// one line of strips; more form a grid of about √count lines across, the last lines
// taking one window more when the count does not divide evenly. Every pixel of the area
// belongs to exactly one window (rounding goes to the last window of a line).
std::vector<WindowRect> tileWindows(int count, const WindowRect& area, TileDirection direction);

// The places of `count` minimized windows (icons) of the given size: left to right along
// the bottom of `area`, continuing in the row above when a row is full.
std::vector<WindowRect> arrangeIcons(int count, int iconWidth, int iconHeight,
                                     const WindowRect& area);

// How many rows of icons `count` icons of that width take in an area that wide.
int iconRows(int count, int iconWidth, int areaWidth);

} // namespace calvane
