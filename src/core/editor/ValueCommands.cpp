/*
 * Grid-changing commands edit cell text and then hand off to finishEdit. Each public command
 * snapshots the tag's bytes, clips the selection to data cells and rewrites text. finishEdit then
 * stores the grid unless storeRefusal objects, refills the grid from the bytes and sets handOff.
 * Because of that refill, the grid always ends up showing what the bytes actually hold, clamped
 * values included.
 */
#include "editor/ValueCommands.h"

#include "editor/CellCodec.h"
#include "editor/GridShape.h"
#include "util/Format.h"

#include <string>

namespace calvane {

namespace detail {

bool typeContains(const TagDef& tag, std::string_view kind) {
    return tag.type.find(kind) != std::string::npos;
}

EditResult finishEdit(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                      TagSnapshot before) {
    EditResult result;
    const auto bytes = editableBytes(image);
    // When the store is refused, nothing is written, and the refill replaces the edited text with
    // what the bytes hold.
    if (const auto refusal = storeRefusal(tag))
        result.refused = *refusal; // the refill below takes back what the grid was given
    else
        result.clamped = StoreTagGrid(grid, bytes, tag);
    result.view = FillTagGrid(grid, bytes, def, tag.name);
    result.before = std::move(before);
    result.handOff = true;
    return result;
}

} // namespace detail

using detail::finishEdit;
using detail::typeContains;

namespace {

// The sum or product is formed in long double before formatReal turns it into text; for example,
// Add 1.5 to 10 gives 11.5. Fill ignores the cell's old value.
long double newValue(ValueCommand command, float v, float a, float factor) {
    switch (command) {
    case ValueCommand::Add:
        return static_cast<long double>(v) + a;
    case ValueCommand::Subtract:
        return static_cast<long double>(v) - a;
    case ValueCommand::AddPercent:
    case ValueCommand::SubtractPercent:
        return static_cast<long double>(v) * factor;
    case ValueCommand::Fill:
        return a;
    }
    // Reached only for a value outside the listed enumerators.
    return v;
}

// a = 10 gives 1.10 for AddPercent and 0.90 for SubtractPercent. The factor is computed for every
// command, but newValue uses it only for the percent ones.
float percentFactor(ValueCommand command, float a) {
    const long double percent = static_cast<long double>(a) * 0.01L;
    return static_cast<float>(command == ValueCommand::SubtractPercent ? 1.0L - percent
                                                                       : 1.0L + percent);
}

void changeCell(TextGrid& grid, int row, int col, ValueCommand command, float a, float factor) {
    // The cell text is read with scanReal, the same reader as the amount, so text that is not a
    // number counts as 0.
    const float v = scanReal(grid.cell(row, col));
    grid.setCell(row, col, formatReal(newValue(command, v, a, factor)));
}

// Writes j·s + b into every cell strictly between the two ends of a line of cells; the
// coordinate j is the grid's row or column number, so the line meets both ends exactly.
template <typename CellAt> void smoothLine(TextGrid& grid, int first, int last, CellAt at) {
    // For first 1, last 4, p 10 and q 40: s = 10 and b = 40 − 4·10 = 0, so j = 2 gets 20 and j = 3
    // gets 30. The two ends themselves are never written.
    const auto [r0, c0] = at(first);
    const auto [r1, c1] = at(last);
    const float p = scanReal(grid.cell(r0, c0));
    const float q = scanReal(grid.cell(r1, c1));
    // This divides by last − first, so callers must pass last > first.
    const auto s = static_cast<float>((static_cast<long double>(q) - p) / (last - first));
    const auto b =
        static_cast<float>(static_cast<long double>(q) - static_cast<long double>(last) * s);
    for (int j = first + 1; j < last; ++j) {
        const auto [r, c] = at(j);
        grid.setCell(r, c, formatReal(static_cast<long double>(j) * s + b));
    }
}

} // namespace

EditResult storeAndShow(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid) {
    TagSnapshot before = snapshotTag(editableBytes(image), tag);
    return finishEdit(image, def, tag, grid, std::move(before));
}

EditResult applyValueCommand(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                             GridRect selection, ValueCommand command,
                             std::string_view amountText) {
    TagSnapshot before = snapshotTag(editableBytes(image), tag);
    const GridRect cells = clipToData(selection, gridShape(tag));
    const float a = scanReal(amountText);
    const float factor = percentFactor(command, a);
    if (!isEmpty(cells)) {
        // Scalar is checked first, so a TYPE containing "Scalar" changes only one cell even if it
        // also contains "Table".
        if (typeContains(tag, kTypeScalar)) {
            changeCell(grid, cells.top, cells.left, command, a, factor);
        } else if (typeContains(tag, kTypeTable) || typeContains(tag, kTypeFunction)) {
            for (int r = cells.top; r <= cells.bottom; ++r)
                for (int c = cells.left; c <= cells.right; ++c)
                    changeCell(grid, r, c, command, a, factor);
        }
    }
    // finishEdit runs even when the selection held no data cells, so the grid is stored and
    // refreshed either way.
    return finishEdit(image, def, tag, grid, std::move(before));
}

EditResult smoothAcross(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                        GridRect selection) {
    TagSnapshot before = snapshotTag(editableBytes(image), tag);
    const GridRect cells = clipToData(selection, gridShape(tag));
    // The test right > left keeps smoothLine from dividing by zero on a one-column selection.
    if (!isEmpty(cells) && typeContains(tag, kTypeTable) && cells.right > cells.left)
        for (int r = cells.top; r <= cells.bottom; ++r)
            smoothLine(grid, cells.left, cells.right, [r](int j) { return std::pair{r, j}; });
    return finishEdit(image, def, tag, grid, std::move(before));
}

EditResult smoothDown(BinImage& image, const DefFile& def, const TagDef& tag, TextGrid& grid,
                      GridRect selection) {
    TagSnapshot before = snapshotTag(editableBytes(image), tag);
    const GridRect cells = clipToData(selection, gridShape(tag));
    // Functions can be smoothed down their columns, whereas smoothAcross accepts Tables only.
    if (!isEmpty(cells) && (typeContains(tag, kTypeTable) || typeContains(tag, kTypeFunction)) &&
        cells.bottom > cells.top)
        for (int c = cells.left; c <= cells.right; ++c)
            smoothLine(grid, cells.top, cells.bottom, [c](int j) { return std::pair{j, c}; });
    return finishEdit(image, def, tag, grid, std::move(before));
}

} // namespace calvane
