/*
 * Moves cell text between a tag's grid and plain clipboard text. Copy reads cells through
 * copyLines, and copyText joins them with newlines. Paste parses the clipboard with
 * clipboardValues, optionally taking the lines bottom-up. It writes the values into the selected
 * data cells and hands the image, grid and prior snapshot to detail::finishEdit. The snapshot is
 * taken before any cell changes, so the step's before-state is the image as it stood.
 */
#include "editor/Clipboard.h"

#include "editor/GridShape.h"
#include "editor/ValueCommands.h"
#include "util/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace calvane {

using detail::typeContains;

std::vector<std::string> copyLines(const TextGrid& grid, const TagDef& tag, GridRect selection) {
    if (selection.width() == 1 && selection.height() == 1)
        return {grid.cell(selection.top, selection.left)};
    if (typeContains(tag, kTypeScalar))
        return {grid.cell(0, 0)};
    std::vector<std::string> lines;
    int firstCol = -1;
    if (typeContains(tag, kTypeTable))
        firstCol = 1;
    else if (typeContains(tag, kTypeFunction))
        firstCol = 0;
    if (firstCol < 0)
        return lines;
    // Row 0 is skipped as a header for both kinds, and the bounds are also cut to the grid. For
    // example, a Table selection of rows 0–2 and columns 0–3 copies rows 1–2 and columns 1–3,
    // giving six lines.
    for (int r = std::max(1, selection.top); r <= std::min(selection.bottom, grid.rowCount() - 1);
         ++r)
        for (int c = std::max(firstCol, selection.left);
             c <= std::min(selection.right, grid.colCount() - 1); ++c)
            lines.push_back(grid.cell(r, c));
    return lines;
}

std::string copyText(const TextGrid& grid, const TagDef& tag, GridRect selection) {
    std::string text;
    const auto lines = copyLines(grid, tag, selection);
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

namespace {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        // Text ending in '\n' yields a final empty line, and empty text yields one empty line.
        // Either only adds white space when the values are read.
        lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::vector<std::string> clipboardValues(std::string_view text, bool lastLineFirst) {
    std::string ordered;
    if (lastLineFirst) {
        auto lines = splitLines(text);
        std::reverse(lines.begin(), lines.end());
        // Each reversed line gets its own '\n', so the last word of one line cannot run into the
        // first word of the next. For example, "1.5 2\n3" reads as 3, 1.5, 2.
        for (const auto line : lines)
            ordered.append(line).push_back('\n');
    } else {
        ordered.assign(text);
    }
    std::vector<std::string> values;
    const char* at = ordered.data();
    const char* const end = ordered.data() + ordered.size();
    while (true) {
        while (at < end && isBlank(*at))
            ++at;
        // std::from_chars does not take a leading '+', so it is stepped over here.
        if (at < end && *at == '+')
            ++at;
        double value = 0;
        const auto read = std::from_chars(at, end, value);
        // Reading stops at the first word that does not parse, or at inf or nan. For example,
        // "1,2" yields only 1.
        if (read.ec != std::errc() || !std::isfinite(value))
            break;
        values.push_back(formatReal(value));
        at = read.ptr;
    }
    return values;
}

EditResult pasteText(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                     GridRect selection, std::string_view clipboardText, bool flipVertically) {
    TagSnapshot before = snapshotTag(editableBytes(image), tag);
    const auto values = clipboardValues(clipboardText, flipVertically);
    const GridRect cells = clipToData(selection, gridShape(tag));
    std::size_t next = 0;
    // Values beyond the clipped data cells are dropped. Cells left over once the values run out
    // keep their text.
    for (int r = cells.top; r <= cells.bottom && next < values.size(); ++r)
        for (int c = cells.left; c <= cells.right && next < values.size(); ++c)
            grid.setCell(r, c, values[next++]);
    return detail::finishEdit(image, def, tag, grid, std::move(before));
}

} // namespace calvane
