#pragma once

// What the data editor's charts draw from the grid of the current tag, and what a dragged
// line writes back into it. The charts themselves only feed these points to their series.

#include "defs/TagDef.h"
#include "grid/TextGrid.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

struct GraphPoint {
    double x = 0;
    double y = 0;
    bool operator==(const GraphPoint&) const = default;
};

// x: column axis, y: cell value, z: row axis.
struct SurfacePoint {
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const SurfacePoint&) const = default;
};

enum class GraphKind { None, Table, Function };
// By TYPE: a Function when it contains "Function", else a Table when it contains "Table".
GraphKind graphKind(const TagDef& tag);
// False for a tag of one value: a Scalar, or any tag of a single cell (ROWS × COLS as the
// grid counts them). Such a tag has no chart; the charts are hidden while it is shown.
bool hasGraph(const TagDef& tag);

// A grid text read as a real: C-style, leading blanks allowed, not a number reads as 0.
double graphReal(std::string_view text);

// Header texts read as reals; when they are all equal (empty ones read as 0) the axis
// falls back to the positions 1, 2, … N.
std::vector<double> axisValues(const std::vector<std::string>& headers);
// Row 0 from column 1 on, and column 0 from row 1 on.
std::vector<double> columnAxisValues(const TextGrid& grid);
std::vector<double> rowAxisValues(const TextGrid& grid);

// One point per data cell of a Table grid, column by column (column 1 first, and within a
// column row 1 first).
std::vector<SurfacePoint> surfacePoints(const TextGrid& grid);
// The same points as rows of equal z, rows by ascending z and each row by ascending x: the
// layout a surface renderer expects whatever order the headers run in.
std::vector<std::vector<SurfacePoint>> surfaceRows(const TextGrid& grid);

// Column 0 as x, column 1 as y, for every grid row from 1, in grid order.
std::vector<GraphPoint> functionPoints(const TextGrid& grid);

struct ChartTitles {
    std::string chart;
    std::string bottom;
    std::string left;
    std::string depth; // empty for a Function
    bool operator==(const ChartTitles&) const = default;
};
ChartTitles tableTitles(const TagDef& tag);
ChartTitles functionTitles(const TagDef& tag);

// A point of a Function's line with the grid row it shows.
struct LinePoint {
    GraphPoint at;
    int row = 0;
    bool operator==(const LinePoint&) const = default;
};
// The line series of a Function grid: every row from 1, by ascending x; rows of equal x
// keep their grid order.
std::vector<LinePoint> linePoints(const TextGrid& grid);

// After a drag: the dragged point's x goes into column 0 and its y into column 1 of its own
// grid row, as 15-digit texts. Every other row keeps its text, so storing the grid changes
// only the bytes of that point. A row outside the tag's rows or the grid is left out.
void writeBackDraggedPoint(TextGrid& grid, const TagDef& tag, const LinePoint& point);

// The text of `glabel` while a point is dragged.
std::string dragLabelText(double x, double y);
// Where `glabel` goes for a mouse position: 45 px left of it and 20 px above.
GraphPoint dragLabelPosition(double mouseX, double mouseY);

// The point size to give the 3D chart's label font so that a digit of its axis labels stands
// about `digitPixels` tall in a view of `width` × `height` pixels, and never below
// `minimumPoints`. The 3D view draws a label `0.05 + points / 500` scene units tall and fits
// its scene to the smaller of the height and three quarters of the width, so a fixed size
// shrinks with the view (a 12-point label is about 5 pixels tall in a 260-pixel view).
double surfaceLabelPoints(int width, int height, double digitPixels, double minimumPoints);

// How many segments each 3D axis gets in such a view: 5 where labels of that size have room
// (a span of 400 pixels or more), down to 2, so that labels do not cover one another.
int surfaceAxisSegments(int width, int height);

// How many labelled ticks the 2D chart's value axis gets over a plot `height` pixels tall
// whose labels are `lineHeight` pixels: 5 where they have room, down to 2, each label with a
// line of space around it so that none is cut to "...".
int lineAxisTickCount(double height, double lineHeight);

// The index of the point nearest to `at` within `radius` (all in the same units, e.g.
// pixels), or nothing; the first of equally near points wins.
std::optional<std::size_t> nearestPoint(const std::vector<GraphPoint>& points, GraphPoint at,
                                        double radius);

} // namespace calvane
