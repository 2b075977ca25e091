/*
 * Moves a tag's values between the bin image and the text grid, using gridShape, tagDims, cellRule
 * and cellOffset in both directions so that grid cells and byte offsets line up. FillTagGrid looks
 * up the record, shapes the grid, writes the headers and decodes each data cell. It also gathers
 * the status text, units, popup items and value range for the window. StoreTagGrid walks the same
 * cells and encodes back only those whose text no longer matches their bytes, collecting clamped
 * cells for clampedText to describe.
 */
#include "editor/TagGrid.h"

#include "editor/CellCodec.h"
#include "editor/GridShape.h"
#include "editor/HeaderFill.h"
#include "editor/StatusLine.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane {

namespace {

void fillHeaders(TextGrid& grid, std::span<const std::uint8_t> image, const DefFile& def,
                 const TagDef& tag, const TagDims& dims) {
    if (tag.type == kTypeTable) {
        // A Table with fewer than two rows gets the columns numbered 1..cols and its row name as
        // the first data row's header, in place of headers read from label tags.
        if (dims.rows < 2) {
            grid.setCell(1, 0, tag.rowName);
            for (int c = 1; c <= dims.cols; ++c)
                grid.setCell(0, c, std::to_string(c));
            grid.setCell(0, 0, std::string());
            return;
        }
        // A label address of 0 means there is no label, so that side keeps whatever headers
        // applyShape left. Note that ROW_LABEL drives the column headers and COL_LABEL the row
        // headers.
        if (tag.rowLabel > 0)
            FillColumnHeaders(grid, image, def, tag);
        if (tag.colLabel > 0)
            FillRowHeaders(grid, image, def, tag);
    } else if (tag.type == kTypeFunction) {
        grid.setCell(0, 0, toUpper(tag.rowName));
        grid.setCell(0, 1, toUpper(tag.colName));
    }
}

// Scans only data cells, skipping row 0 and column 0. third is a third of the span: for min 10 and
// max 40 it is 10.
TableRange rangeOf(const TextGrid& grid) {
    TableRange range;
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 1; c < grid.colCount(); ++c) {
            const double v = scanReal(grid.cell(r, c));
            range.max = std::max(range.max, v);
            range.min = std::min(range.min, v);
        }
    range.third = (range.max - range.min) / 3.0;
    return range;
}

} // namespace

TagView FillTagGrid(TextGrid& grid, std::span<const std::uint8_t> image, const DefFile& def,
                    std::string_view tagName) {
    TagView view;
    // The lookup uses the lower-cased name, matching names that were lower-cased by
    // lowerCaseTagNames.
    view.tag = def.tagByName(toLower(tagName));
    const TagDef& tag = view.tag;
    view.unitsLabel = unitsLabel(tag);

    const GridShape shape = gridShape(tag);
    applyShape(grid, shape);
    const TagDims dims = tagDims(tag);
    fillHeaders(grid, image, def, tag, dims);

    view.statusLine = statusLine(tag);
    // A Scalar leaves popupItems unset, which tells the window to keep its current popup.
    if (tag.type != kTypeScalar)
        view.popupItems = normalizerItems(def, tag);

    // Cells without a rule are skipped. So are cells whose bytes readCell cannot return, so they
    // stay empty. Data coordinates are shifted past the shape's fixed header rows and columns.
    for (int r = 0; r < dims.rows; ++r)
        for (int c = 0; c < dims.cols; ++c) {
            const auto rule = cellRule(tag, c);
            if (!rule)
                continue;
            const auto raw = readCell(image, cellOffset(tag, r, c), tag.size, rule->isSigned);
            if (raw)
                grid.setCell(r + shape.fixedRows, c + shape.fixedCols, decodeText(*raw, *rule));
        }

    if (tag.type == kTypeTable)
        view.range = rangeOf(grid);
    // The check is a substring test, so any TYPE containing either word gets a graph.
    view.hasGraph = tag.type.find(kTypeFunction) != std::string::npos ||
                    tag.type.find(kTypeTable) != std::string::npos;
    return view;
}

std::vector<ClampedCell> StoreTagGrid(const TextGrid& grid, std::span<std::uint8_t> image,
                                      const TagDef& tag) {
    std::vector<ClampedCell> clamped;
    // A refused tag returns an empty list before any byte is touched.
    if (storeRefusal(tag))
        return clamped;
    const GridShape shape = gridShape(tag);
    const TagDims dims = tagDims(tag);
    for (int r = 0; r < dims.rows; ++r)
        for (int c = 0; c < dims.cols; ++c) {
            const auto rule = cellRule(tag, c);
            const int gridRow = r + shape.fixedRows;
            const int gridCol = c + shape.fixedCols;
            // The grid may be smaller than the tag's dimensions, so cells outside it are skipped
            // rather than read.
            if (!rule || !grid.inside(gridRow, gridCol))
                continue;
            const std::int64_t offset = cellOffset(tag, r, c);
            const auto raw = readCell(image, offset, tag.size, rule->isSigned);
            const std::string& text = grid.cell(gridRow, gridCol);
            // A cell still showing what its bytes decode to was not changed: its bytes stay
            // exactly as they are, whatever re-encoding the text would give.
            if (!raw || text == decodeText(*raw, *rule))
                continue;
            const EncodedCell encoded = encodeText(text, tag.size, *rule);
            // A cell is reported only when its write succeeded and the encoder had to clamp the
            // value.
            if (writeCell(image, offset, tag.size, encoded.raw) && encoded.clamped)
                clamped.push_back({gridRow, gridCol, encoded.truncated, encoded.raw});
        }
    return clamped;
}

// The first entry follows "clamped:" with no comma, and later ones add ", row R col C: ...".
// wanted is formatted by formatReal and stored is printed as an integer.
std::string clampedText(const std::vector<ClampedCell>& cells) {
    if (cells.empty())
        return {};
    std::string text = "clamped:";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const ClampedCell& cell = cells[i];
        text += strprintf("%s row %d col %d: %s -> %d", i == 0 ? "" : ",", cell.row, cell.col,
                          formatReal(cell.wanted).c_str(), cell.stored);
    }
    return text;
}

} // namespace calvane
