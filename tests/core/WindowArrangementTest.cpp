/*
 * Checks how windows are tiled over an area and how icons are laid out. tileWindows splits an area
 * into one line or a grid of lines, and leftover pixels go to the last line and to the last window
 * of a line. arrangeIcons fills rows of fixed-size icons from the bottom left upward. iconRows
 * counts the rows that layout needs, with at least one icon per row.
 */
#include "app/WindowArrangement.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using Rects = std::vector<WindowRect>;

// Half-open comparison, so rectangles that only share an edge do not count as overlapping.
bool overlap(const WindowRect& a, const WindowRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// 900 and 600 divide evenly by 3, so each window is exactly a third of the area.
TEST(WindowArrangement, ThreeWindowsTileInOneLineEachWay) {
    const WindowRect area{0, 0, 900, 600};
    EXPECT_EQ(tileWindows(3, area, TileDirection::SideBySide),
              (Rects{{0, 0, 300, 600}, {300, 0, 300, 600}, {600, 0, 300, 600}}));
    EXPECT_EQ(tileWindows(3, area, TileDirection::OneAboveAnother),
              (Rects{{0, 0, 900, 200}, {0, 200, 900, 200}, {0, 400, 900, 200}}));
    EXPECT_EQ(tileWindows(1, area, TileDirection::SideBySide), (Rects{area}));
    EXPECT_TRUE(tileWindows(0, area, TileDirection::SideBySide).empty());
}

TEST(WindowArrangement, ManyWindowsFormAGridWhoseLastLinesTakeTheRest) {
    // In the stacked case the second row splits 800 into 266, 266 and 268, the last window taking
    // the 2 leftover pixels.
    const WindowRect area{0, 0, 800, 600};
    // Five side by side: two columns, the second holding three windows.
    EXPECT_EQ(tileWindows(5, area, TileDirection::SideBySide), (Rects{{0, 0, 400, 300},
                                                                      {0, 300, 400, 300},
                                                                      {400, 0, 400, 200},
                                                                      {400, 200, 400, 200},
                                                                      {400, 400, 400, 200}}));
    // Five stacked: two rows, the second holding three windows.
    EXPECT_EQ(tileWindows(5, area, TileDirection::OneAboveAnother), (Rects{{0, 0, 400, 300},
                                                                           {400, 0, 400, 300},
                                                                           {0, 300, 266, 300},
                                                                           {266, 300, 266, 300},
                                                                           {532, 300, 268, 300}}));
}

TEST(WindowArrangement, EveryTilingCoversTheAreaExactlyOnce) {
    // An area that is offset and divides evenly by nothing.
    const WindowRect area{7, 13, 1001, 617};
    // For 1 to 12 windows, every window is non-empty and inside the area, no two overlap, and
    // their areas sum to the whole area; together these show the area is covered exactly once.
    for (TileDirection direction : {TileDirection::SideBySide, TileDirection::OneAboveAnother}) {
        for (int count = 1; count <= 12; ++count) {
            const Rects places = tileWindows(count, area, direction);
            ASSERT_EQ(places.size(), static_cast<std::size_t>(count));
            long covered = 0;
            for (std::size_t i = 0; i < places.size(); ++i) {
                const WindowRect& p = places[i];
                EXPECT_GT(p.width, 0);
                EXPECT_GT(p.height, 0);
                EXPECT_GE(p.x, area.x);
                EXPECT_GE(p.y, area.y);
                EXPECT_LE(p.x + p.width, area.x + area.width);
                EXPECT_LE(p.y + p.height, area.y + area.height);
                // Widened to long before multiplying so the running sum of areas cannot overflow
                // int.
                covered += static_cast<long>(p.width) * p.height;
                for (std::size_t j = i + 1; j < places.size(); ++j)
                    EXPECT_FALSE(overlap(p, places[j])) << count << ": " << i << ", " << j;
            }
            EXPECT_EQ(covered, static_cast<long>(area.width) * area.height) << count;
        }
    }
}

TEST(WindowArrangement, IconsFillRowsFromTheBottomLeft) {
    const WindowRect area{0, 0, 400, 300};
    // Two 160-wide icons fit across 400, so five icons take three rows, starting at y = 300 - 30 =
    // 270 and moving up by 30 per row.
    EXPECT_EQ(arrangeIcons(5, 160, 30, area), (Rects{{0, 270, 160, 30},
                                                     {160, 270, 160, 30},
                                                     {0, 240, 160, 30},
                                                     {160, 240, 160, 30},
                                                     {0, 210, 160, 30}}));
    // An offset area moves the bottom row to y = 40 + 300 - 30 = 310.
    EXPECT_EQ(arrangeIcons(1, 160, 30, {20, 40, 400, 300}), (Rects{{20, 310, 160, 30}}));
    // An area narrower than one icon still holds one icon a row.
    EXPECT_EQ(arrangeIcons(2, 160, 30, {0, 0, 100, 300}),
              (Rects{{0, 270, 160, 30}, {0, 240, 160, 30}}));
    EXPECT_TRUE(arrangeIcons(0, 160, 30, area).empty());
}

TEST(WindowArrangement, IconRowsCount) {
    struct Case {
        int count, iconWidth, areaWidth, rows;
    };
    // The last case shows that a zero icon width puts all icons in one row.
    for (const Case& c :
         {Case{0, 160, 400, 0}, Case{1, 160, 400, 1}, Case{2, 160, 400, 1}, Case{3, 160, 400, 2},
          Case{5, 160, 400, 3}, Case{2, 160, 100, 2}, Case{4, 0, 400, 1}})
        EXPECT_EQ(iconRows(c.count, c.iconWidth, c.areaWidth), c.rows)
            << c.count << " x " << c.iconWidth << " in " << c.areaWidth;
}

} // namespace
} // namespace calvane
