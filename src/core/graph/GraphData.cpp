/*
 * Turns the current tag's text grid into chart data and writes a dragged line point back into it.
 * The header texts of row 0 and column 0 are read as reals by graphReal, through axisValues, to
 * give the axes. Each data cell at grid row l + 1 and column k + 1 becomes one point for a Table
 * or one line point for a Function. The remaining functions are stateless helpers that size the 3D
 * labels and axis segments and the 2D ticks, and that find the point nearest the mouse.
 */
#include "graph/GraphData.h"

#include "editor/GridShape.h"
#include "util/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace calvane {

GraphKind graphKind(const TagDef& tag) {
    // Function is tested first, so a type containing both texts is a Function.
    if (tag.type.find(kTypeFunction) != std::string::npos)
        return GraphKind::Function;
    if (tag.type.find(kTypeTable) != std::string::npos)
        return GraphKind::Table;
    return GraphKind::None;
}

bool hasGraph(const TagDef& tag) {
    if (tag.type.find(kTypeScalar) != std::string::npos)
        return false;
    const TagDims dims = tagDims(tag);
    // The product is taken in long long so large dimensions cannot overflow int; 1 × 1 gives false
    // and 1 × 2 gives true.
    return static_cast<long long>(dims.rows) * dims.cols > 1;
}

double graphReal(std::string_view text) {
    // from_chars ignores the locale, as the grid's own readers do; it takes no blanks or '+'.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // Only one '+' is skipped, after the blanks, because from_chars rejects a leading '+'; "
    // +2.5" reads 2.5.
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // A parse failure, or an infinity or NaN that from_chars accepts, reads as 0, so the charts
    // get only finite values.
    return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

std::vector<double> axisValues(const std::vector<std::string>& headers) {
    std::vector<double> values;
    values.reserve(headers.size());
    for (const std::string& h : headers)
        values.push_back(graphReal(h));
    // Finding no unequal neighbours means every value is equal, and that holds for an empty or
    // one-element list too; headers "", "", "" read 0, 0, 0 and become 1, 2, 3.
    const bool allEqual =
        std::adjacent_find(values.begin(), values.end(), std::not_equal_to<>()) == values.end();
    if (allEqual)
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<double>(i + 1);
    return values;
}

std::vector<double> columnAxisValues(const TextGrid& grid) {
    std::vector<std::string> headers;
    // Starting at column 1 leaves out the corner cell, which is in neither axis.
    for (int c = 1; c < grid.colCount(); ++c)
        headers.push_back(grid.cell(0, c));
    return axisValues(headers);
}

std::vector<double> rowAxisValues(const TextGrid& grid) {
    std::vector<std::string> headers;
    for (int r = 1; r < grid.rowCount(); ++r)
        headers.push_back(grid.cell(r, 0));
    return axisValues(headers);
}

std::vector<SurfacePoint> surfacePoints(const TextGrid& grid) {
    const std::vector<double> xs = columnAxisValues(grid);
    const std::vector<double> zs = rowAxisValues(grid);
    std::vector<SurfacePoint> points;
    points.reserve(xs.size() * zs.size());
    // The outer loop runs over columns, which gives the column-by-column order; the cell is offset
    // by one in both directions past the header row and column.
    for (std::size_t k = 0; k < xs.size(); ++k)
        for (std::size_t l = 0; l < zs.size(); ++l)
            points.push_back(
                {xs[k], graphReal(grid.cell(static_cast<int>(l) + 1, static_cast<int>(k) + 1)),
                 zs[l]});
    return points;
}

std::vector<std::vector<SurfacePoint>> surfaceRows(const TextGrid& grid) {
    const std::vector<double> xs = columnAxisValues(grid);
    const std::vector<double> zs = rowAxisValues(grid);
    auto ascending = [](const std::vector<double>& values) {
        std::vector<std::size_t> order(values.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorting a permutation keeps the axis values in place, and stable_sort keeps equal
        // headers in grid order; xs 3, 1, 2 give the order 1, 2, 0.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
        return order;
    };
    const auto columns = ascending(xs);
    std::vector<std::vector<SurfacePoint>> rows;
    rows.reserve(zs.size());
    // Every row takes the same sorted column order, so all rows have the same length and x
    // sequence.
    for (std::size_t l : ascending(zs)) {
        std::vector<SurfacePoint> row;
        row.reserve(columns.size());
        for (std::size_t k : columns)
            row.push_back({xs[k],
                           graphReal(grid.cell(static_cast<int>(l) + 1, static_cast<int>(k) + 1)),
                           zs[l]});
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<GraphPoint> functionPoints(const TextGrid& grid) {
    std::vector<GraphPoint> points;
    for (int r = 1; r < grid.rowCount(); ++r)
        points.push_back({graphReal(grid.cell(r, 0)), graphReal(grid.cell(r, 1))});
    return points;
}

std::vector<LinePoint> linePoints(const TextGrid& grid) {
    std::vector<LinePoint> points;
    for (int r = 1; r < grid.rowCount(); ++r)
        points.push_back({{graphReal(grid.cell(r, 0)), graphReal(grid.cell(r, 1))}, r});
    std::stable_sort(points.begin(), points.end(),
                     [](const LinePoint& a, const LinePoint& b) { return a.at.x < b.at.x; });
    return points;
}

ChartTitles tableTitles(const TagDef& tag) {
    return {toUpper(tag.name), toUpper(tag.colName), toUpper(tag.rowUnits), toUpper(tag.rowName)};
}

ChartTitles functionTitles(const TagDef& tag) {
    return {toUpper(tag.name), toUpper(tag.rowName), toUpper(tag.colName), {}};
}

void writeBackDraggedPoint(TextGrid& grid, const TagDef& tag, const LinePoint& point) {
    // Row 0 holds the headers, so only rows 1 up to both the tag's row count and the grid's last
    // row are written.
    if (point.row < 1 || point.row > tag.rows || point.row >= grid.rowCount())
        return;
    grid.setCell(point.row, 0, formatReal(point.at.x));
    grid.setCell(point.row, 1, formatReal(point.at.y));
}

std::string dragLabelText(double x, double y) {
    return strprintf("%8.2f, %8.2f", x, y);
}

GraphPoint dragLabelPosition(double mouseX, double mouseY) {
    return {mouseX - 45, mouseY - 20};
}

double surfaceLabelPoints(int width, int height, double digitPixels, double minimumPoints) {
    // Digit pixels per scene unit of label height and pixel of view span, measured on the
    // rendered chart (camera preset isometric right, zoom 85 %); a little under what was
    // seen, so labels come out rather larger than the target than smaller.
    constexpr double kDigitPerSpan = 0.13;
    constexpr double kMaximumPoints = 400;
    // The view fits its scene to this span; a 400 × 300 view has span min(300, 300) = 300.
    const double span = std::min<double>(height, 0.75 * width);
    if (span <= 0)
        return minimumPoints;
    // For digitPixels 10 and span 300: 10 / 39 ≈ 0.256, minus 0.05, times 500 gives about 103
    // points.
    const double points = 500 * (digitPixels / (kDigitPerSpan * span) - 0.05);
    // Taking the larger of minimumPoints and the maximum keeps std::clamp's lower bound no greater
    // than its upper bound when the minimum exceeds 400.
    return std::clamp(points, minimumPoints, std::max(minimumPoints, kMaximumPoints));
}

int surfaceAxisSegments(int width, int height) {
    const double span = std::min<double>(height, 0.75 * width);
    // A span of 400 gives 5, a span of 200 gives 2, and a span of 100 gives 1, raised to 2.
    return std::clamp(static_cast<int>(span / 80), 2, 5);
}

int lineAxisTickCount(double height, double lineHeight) {
    // The negated comparisons also catch NaN, which fails every comparison.
    if (!(lineHeight > 0) || !(height > 0))
        return 2;
    // A height of 100 with 12-pixel labels gives 100 / 24 = 4, plus 1, which is 5; a height of 50
    // gives 3.
    return std::clamp(static_cast<int>(height / (2 * lineHeight)) + 1, 2, 5);
}

std::optional<std::size_t> nearestPoint(const std::vector<GraphPoint>& points, GraphPoint at,
                                        double radius) {
    std::optional<std::size_t> best;
    double bestDistance = radius;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double d = std::hypot(points[i].x - at.x, points[i].y - at.y);
        // The first point may lie exactly on the radius; after that only a strictly nearer point
        // replaces it, so with distances 10 and 10 at radius 10 the index 0 wins.
        if (d <= bestDistance && (!best || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace calvane
