/*
 * Builds a Table's header texts from the tags named by its ROW_LABEL and COL_LABEL. The named
 * tag's cells are read from the image as breakpoint pairs and placed into an index table by their
 * output value. The gaps between set entries are filled by equal steps. The first entries are then
 * written into the grid's header row or column.
 */
#include "editor/HeaderFill.h"

#include "editor/CellCodec.h"
#include "editor/GridShape.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane {

namespace {

constexpr int kIndexSlots = 100;

std::string cellText(std::span<const std::uint8_t> image, const TagDef& tag, int row, int col) {
    const auto rule = cellRule(tag, col);
    // A column without a decoding rule, or a cell that cannot be read, gives empty text.
    if (!rule)
        return {};
    const auto raw = readCell(image, cellOffset(tag, row, col), tag.size, rule->isSigned);
    return raw ? decodeText(*raw, *rule) : std::string();
}

// The index table holds 100 entries; the gap filling looks up to two entries past `count`,
// so a longer table is padded with entries that no pair can set.
template <typename T, typename ReadX>
std::vector<T> headerValues(const std::vector<NormalizerPair>& pairs, int count, ReadX readX) {
    count = std::max(0, count);
    std::vector<T> a(static_cast<std::size_t>(std::max(kIndexSlots, count + 2)), T(0));
    for (const NormalizerPair& pair : pairs) {
        // A pair whose output reads as 0 is stored at index 0 and ends the scan; later pairs are
        // not read.
        const long y = scanInt(pair.y);
        if (y >= 0 && y < kIndexSlots)
            a[static_cast<std::size_t>(y)] = readX(pair.x);
        if (y == 0)
            break;
    }
    auto at = [&](int i) -> T& { return a[static_cast<std::size_t>(i)]; };
    int h = 0;
    // An entry equal to 0 counts as unset and is stepped over, so a value set to 0 is filled over
    // too. Trace with a[0]=10, a[3]=40 and count 5: the first pass fills a[1]=20 and a[2]=30. The
    // next pass runs from 3 to the unset a[6]=0, giving a step of -13 in long arithmetic, so
    // a[4]=27 and a[5]=14. The result is 10, 20, 30, 40, 27.
    while (h < count) {
        const int m = h;
        const T s = at(h);
        // The index read here is at most count+1, which the padding to count+2 entries covers.
        while (at(h + 1) == T(0) && h < count)
            ++h;
        const int l = h + 1;
        const T e = at(l);
        if (l - m > 1) {
            const T step = (e - s) / static_cast<T>(l - m);
            for (int p = m + 1; p <= l - 1; ++p)
                at(p) = at(p - 1) + step;
        }
        ++h;
    }
    a.resize(static_cast<std::size_t>(count));
    return a;
}

TagDef labelTag(const DefFile& def, const std::string& name) {
    // An unresolved label must not pick up a row whose name is empty.
    return name.empty() ? TagDef{} : def.tagByName(toLower(name));
}

} // namespace

std::vector<NormalizerPair> normalizerPairs(std::span<const std::uint8_t> image,
                                            const TagDef& normalizer) {
    std::vector<NormalizerPair> pairs;
    const TagDims dims = tagDims(normalizer);
    // Only a TYPE equal to Function pairs columns 0 and 1. A single-column Function gives empty
    // outputs.
    if (normalizer.type == kTypeFunction) {
        for (int r = 0; r < dims.rows; ++r)
            pairs.push_back({cellText(image, normalizer, r, 0),
                             dims.cols > 1 ? cellText(image, normalizer, r, 1) : std::string()});
        return pairs;
    }
    for (int r = 0; r < dims.rows; ++r)
        for (int c = 0; c < dims.cols; ++c)
            pairs.push_back({cellText(image, normalizer, r, c), std::string()});
    return pairs;
}

std::vector<long> columnHeaderValues(const std::vector<NormalizerPair>& pairs, int count) {
    return headerValues<long>(pairs, count, [](const std::string& x) { return scanInt(x); });
}

std::vector<double> rowHeaderValues(const std::vector<NormalizerPair>& pairs, int count) {
    return headerValues<double>(
        pairs, count, [](const std::string& x) { return static_cast<double>(scanReal(x)); });
}

void FillColumnHeaders(TextGrid& grid, std::span<const std::uint8_t> image, const DefFile& def,
                       const TagDef& table) {
    const TagDef normalizer = labelTag(def, table.rowLabelName);
    const auto values = columnHeaderValues(normalizerPairs(image, normalizer), tagDims(table).cols);
    // Column headers start at grid column 1, past the header column.
    for (std::size_t c = 0; c < values.size(); ++c)
        grid.setCell(0, static_cast<int>(c) + 1, std::to_string(values[c]));
    grid.setCell(0, 0, std::string());
}

void FillRowHeaders(TextGrid& grid, std::span<const std::uint8_t> image, const DefFile& def,
                    const TagDef& table) {
    const TagDef normalizer = labelTag(def, table.colLabelName);
    const auto values = rowHeaderValues(normalizerPairs(image, normalizer), tagDims(table).rows);
    for (std::size_t r = 0; r < values.size(); ++r)
        // "%-0.3f" as given; printf ignores the 0 flag next to '-', and the compiler warns.
        grid.setCell(static_cast<int>(r) + 1, 0, strprintf("%-.3f", values[r]));
    grid.setCell(0, 0, std::string());
}

} // namespace calvane
