/*
 * Builds the LOAD table. loadView pulls the start back into the image, decides how many rows and
 * columns to make, and fills a TextGrid with converted values. It then derives the column widths
 * and the yellow flags from the filled texts. The window paints from the resulting ExplorerView,
 * and cellAddress maps a click on it back to an image address.
 */
#include "explorer/ExplorerView.h"

#include "util/Format.h"

#include <algorithm>
#include <cmath>

namespace calvane::explorer {

namespace {

constexpr int kPixelsPerChar = 8;
constexpr int kMinColumnChars = 3;
constexpr int kColumnPadding = 5;
constexpr int kGridMargin = 25;

// Where the table starts: pulled back so that rows × cols words fit, never below 0.
std::uint32_t pulledBackStart(std::uint32_t address, std::size_t imageSize, int rows, int cols) {
    // The pull-back counts 2 bytes per element for any type: with an image of 0x100 bytes, 7 rows
    // and 2 cols, an address of F8 becomes 0x100 − 28 = E4.
    const std::int64_t last =
        static_cast<std::int64_t>(imageSize) - std::int64_t{rows} * std::int64_t{cols} * 2;
    if (static_cast<std::int64_t>(address) > last)
        return static_cast<std::uint32_t>(std::max<std::int64_t>(last, 0));
    return address;
}

bool shownAsMarker(const std::string& text) {
    if (text.empty())
        return false;
    const long value = scanInt(text);
    // The test is made on the text shown, so it is the value after the binary point and multiplier
    // that turns a cell yellow, not the raw element.
    return value == -1 || value == 255 || value == 32767;
}

// Moving right, each column is as wide as the longest text of it and the columns before it.
std::vector<int> columnWidthsOf(const TextGrid& grid) {
    std::vector<int> widths;
    // longest is never reset between columns, so widths only grow to the right: texts of 2, 6 and
    // 4 characters give 3, 6 and 6 characters, which is 29, 53 and 53 pixels.
    std::size_t longest = kMinColumnChars;
    for (int c = 0; c < grid.colCount(); ++c) {
        for (int r = 0; r < grid.rowCount(); ++r)
            longest = std::max(longest, grid.cell(r, c).size());
        widths.push_back(static_cast<int>(longest) * kPixelsPerChar + kColumnPadding);
    }
    return widths;
}

} // namespace

bool ExplorerView::isYellow(int row, int col) const {
    if (!grid.inside(row, col))
        return false;
    return yellow[static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.colCount()) +
                  static_cast<std::size_t>(col)];
}

int ExplorerView::gridWidth(int gridLineWidth) const {
    int width = kGridMargin;
    for (const int column : columnWidths)
        width += column + gridLineWidth;
    return width;
}

int ExplorerView::gridHeight(int gridLineWidth) const {
    return (gridLineWidth + kGridMargin) * (rows + 1);
}

ExplorerView loadView(ImageBytes image, const ExplorerFields& fields) {
    ExplorerView view;
    const ElementKind kind = elementKind(fields.data_type);
    const int rows = fieldInt(fields.rows, 0, kMaxExplorerCount);
    const int cols = fieldInt(fields.cols, 0, kMaxExplorerCount);
    view.elementSize = kind.size;
    view.functionMode = cols == 2;
    view.bpLabel = view.functionMode ? "X,Y BP" : "BP";
    view.start = pulledBackStart(addressOf(fields), image.size(), rows, cols);

    // Rows and cols may each be 32767: only the rows that hold at least one element of the
    // image are made, so the grid never has more cells than the image has elements plus a
    // row, however large the request.
    const std::size_t elements = (image.size() - view.start) / static_cast<std::size_t>(kind.size);
    // With 5 elements left and 2 cols requested, rows is at most (5 + 1) / 2 = 3, and the last
    // cell of row 3 stays empty.
    view.cols = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(cols), elements));
    // When no column can be made, the requested rows are kept only if cols itself was 0, which
    // gives a grid of address cells alone.
    view.rows = view.cols == 0 ? (cols == 0 ? rows : 0)
                               : static_cast<int>(std::min<std::size_t>(
                                     static_cast<std::size_t>(rows),
                                     (elements + static_cast<std::size_t>(view.cols) - 1) /
                                         static_cast<std::size_t>(view.cols)));

    view.grid = TextGrid(view.rows + 1, view.cols + 1, 1, 1);
    for (int c = 1; c <= view.cols; ++c)
        view.grid.setCell(0, c, strprintf("%X", unsigned((c - 1) * kind.size)));

    const int xbp = fieldInt(fields.xbp, -kMaxBinaryPoint, kMaxBinaryPoint);
    const int ybp = fieldInt(fields.ybp, -kMaxBinaryPoint, kMaxBinaryPoint);
    const double multiplier = fieldReal(fields.multiplier);
    // The Y column takes its signedness from data_type2 alone; its size still follows data_type.
    const ElementKind yKind{kind.size, fields.data_type2.find("Unsigned") == std::string::npos};
    std::size_t at = view.start;
    for (int r = 1; r <= view.rows; ++r) {
        view.grid.setCell(r, 0, hexAddr(static_cast<std::uint32_t>(at)));
        for (int c = 1; c <= view.cols; ++c, at += static_cast<std::size_t>(kind.size)) {
            if (at + static_cast<std::size_t>(kind.size) > image.size())
                continue; // past the end of the image: the cell stays empty
            const bool yColumn = view.functionMode && c == 2;
            const std::int32_t raw = readElement(image, at, yColumn ? yKind : kind);
            // Outside function mode every column uses xbp; in function mode only column 2 uses
            // ybp.
            const double value = std::ldexp(double(raw), -(yColumn ? ybp : xbp)) * multiplier;
            view.grid.setCell(r, c, formatReal(value));
        }
    }

    view.columnWidths = columnWidthsOf(view.grid);
    view.yellow.assign(static_cast<std::size_t>(view.grid.rowCount()) *
                           static_cast<std::size_t>(view.grid.colCount()),
                       false);
    for (int r = 1; r <= view.rows; ++r)
        for (int c = 1; c <= view.cols; ++c)
            view.yellow[static_cast<std::size_t>(r) * static_cast<std::size_t>(view.cols + 1) +
                        static_cast<std::size_t>(c)] = shownAsMarker(view.grid.cell(r, c));
    return view;
}

std::string wheelAddress(const ExplorerFields& fields, int steps) {
    // The sum is computed in 64 bits and clamped, so moving 3 two-byte steps back from 0002 gives
    // 0000 rather than wrapping.
    const std::int64_t moved =
        std::int64_t{addressOf(fields)} + std::int64_t{steps} * elementKind(fields.data_type).size;
    return hexAddr(static_cast<std::uint32_t>(std::clamp<std::int64_t>(moved, 0, UINT32_MAX)));
}

std::optional<std::string> cellAddress(const ExplorerView& view, int row, int col) {
    if (row < 1 || row > view.rows || col < 1 || col > view.cols)
        return std::nullopt;
    // The element index is row-major: row 2, col 3 with 10 cols and 2-byte elements lies at start
    // + (1 × 10 + 2) × 2 = start + 24.
    const std::uint64_t element =
        std::uint64_t(row - 1) * std::uint64_t(view.cols) + std::uint64_t(col - 1);
    return hexAddr(
        static_cast<std::uint32_t>(view.start + element * std::uint64_t(view.elementSize)));
}

} // namespace calvane::explorer
