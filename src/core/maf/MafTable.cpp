/*
 * Keeps the MAF curve as text in a grid. Row 0 is the header, and each data row holds a label,
 * volts, flow and the two raw words in hexadecimal; m_count is the number of entered rows. Values
 * are read back by parsing cell text, and raw words are rebuilt from that text by wordForText,
 * which keeps an existing word that still prints as the shown value. enter sorts, renumbers and
 * reformats the rows, then sets the count and the y range. makeSample copies the grid for a second
 * plot line, and rememberCell and restoreCell put back one cell.
 */
#include "maf/MafTable.h"

#include "util/Format.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace calvane::maf {

namespace {

// Swaps columns first..4 of two rows: the sort passes move only the columns they order by.
void swapColumns(TextGrid& grid, int a, int b, int first) {
    for (int col = first; col < kMafColumns; ++col) {
        std::string textA = grid.cell(a, col);
        grid.setCell(a, col, grid.cell(b, col));
        grid.setCell(b, col, std::move(textA));
    }
}

void setHeader(TextGrid& grid) {
    grid.setCell(0, colVolts, "Volts");
    grid.setCell(0, colFlow, "Kg/hr");
    grid.setCell(0, colRawX, "+0000");
    grid.setCell(0, colRawY, "+0002");
}

std::string hexWord(std::uint16_t word) {
    return strprintf("%04X", word);
}

} // namespace

// Truncates into 0..0xFFFF: values ≤ 0 give 0, and so does NaN, since the negated test is true for
// it. 65535 and more give 0xFFFF, and 123.9 gives 123.
std::uint16_t wordOf(double product) {
    if (!(product > 0.0))
        return 0;
    if (product >= 65535.0)
        return 0xFFFF;
    return static_cast<std::uint16_t>(product);
}

std::uint16_t wordForText(const std::string& valueText, const std::string& rawText, float scale) {
    if (!rawText.empty()) {
        // Only the low 16 bits of the raw text count.
        const auto raw = static_cast<std::uint16_t>(scanHex32(rawText) & 0xFFFF);
        // The raw word is kept when it reproduces the value text at "%6.4f": with scale 10, raw
        // 0x0019 prints as "2.5000", so that text keeps 0x0019.
        if (strprintf("%6.4f", raw / static_cast<double>(scale)) == valueText)
            return raw;
    }
    // Otherwise the word is the value text times the scale, truncated by wordOf.
    return wordOf(static_cast<double>(scanReal(valueText)) * scale);
}

int firstDataRow(const TextGrid& rows) {
    // A first row whose volts exceed kTopVolts is left out, so the data starts at row 2.
    return cellValue(rows, 1, colVolts) > kTopVolts ? 2 : 1;
}

double cellValue(const TextGrid& rows, int row, MafColumn col) {
    return scanReal(rows.cell(row, col));
}

MafTable::MafTable() {
    // The degree is set once here; clearAll empties the fit's points.
    m_fit.SetDegree(kMafDegree);
    resetRows(kMafRows);
}

bool MafTable::hasPoint(int row) const {
    // Tests the text only: any non-empty cells count as a point, whatever they parse to.
    return !m_grid.cell(row, colVolts).empty() && !m_grid.cell(row, colFlow).empty();
}

void MafTable::setRow(int row, const std::string& label, double volts, double flow,
                      std::uint16_t rawX, std::uint16_t rawY, const char* format) {
    m_grid.setCell(row, colLabel, label);
    m_grid.setCell(row, colVolts, strprintf(format, volts));
    m_grid.setCell(row, colFlow, strprintf(format, flow));
    m_grid.setCell(row, colRawX, hexWord(rawX));
    m_grid.setCell(row, colRawY, hexWord(rawY));
}

void MafTable::setFlow(int row, double flow) {
    m_grid.setCell(row, colFlow, strprintf("%6.4f", flow));
    // The raw y word is rebuilt from the new text; the old word survives only if it still prints
    // as that text.
    refreshRawWord(row, colFlow);
}

void MafTable::refreshRawWord(int row, MafColumn valueCol) {
    const MafColumn rawCol = valueCol == colVolts ? colRawX : colRawY;
    const float scale = valueCol == colVolts ? m_scales.x : m_scales.y;
    m_grid.setCell(
        row, rawCol,
        hexWord(wordForText(m_grid.cell(row, valueCol), m_grid.cell(row, rawCol), scale)));
}

void MafTable::resetRows(int rows) {
    // The grid always keeps at least kMafRows data rows below the header, so asking for 5 gives 31
    // grid rows. The count goes to 0.
    m_grid = TextGrid(1 + std::max(rows, kMafRows), kMafColumns, 1, 1);
    setHeader(m_grid);
    m_count = 0;
}

void MafTable::clearAll() {
    resetRows(kMafRows);
    m_sampleActive = false;
    // Unlike resetRows, this also drops the sample and marks the table modified.
    m_fit.SetNumberPoints(0);
    m_modified = true;
}

void MafTable::sort() {
    const int last = rowCount();
    // The values are read once and move with their cells: a grid may hold 501 rows.
    std::vector<bool> hasVolts(static_cast<std::size_t>(last) + 1);
    std::vector<double> v(hasVolts.size()), f(hasVolts.size());
    std::vector<unsigned long> rawX(hasVolts.size());
    for (int row = 1; row <= last; ++row) {
        const auto r = static_cast<std::size_t>(row);
        // A row has volts when its text is non-empty, whatever the text parses to.
        hasVolts[r] = !m_grid.cell(row, colVolts).empty();
        v[r] = volts(row);
        f[r] = flow(row);
        rawX[r] = scanHex(m_grid.cell(row, colRawX));
    }
    // Swaps cells from the pass's key column onward, along with the cached values for those
    // columns. The label column lies before them and never moves, and rawX moves in every pass.
    const auto swapFrom = [&](std::size_t i, std::size_t j, MafColumn first) {
        swapColumns(m_grid, static_cast<int>(i), static_cast<int>(j), first);
        if (first <= colVolts) {
            std::swap(v[i], v[j]);
            const bool hasI = hasVolts[i];
            hasVolts[i] = hasVolts[j];
            hasVolts[j] = hasI;
        }
        if (first <= colFlow)
            std::swap(f[i], f[j]);
        std::swap(rawX[i], rawX[j]);
    };
    // Each pass is an exchange sort: position i takes the largest remaining row by swapping with
    // every later row that beats it, e.g. volts 1, 3, 2 become 3, 2, 1.
    const std::size_t end = static_cast<std::size_t>(last) + 1;
    // By volts, descending; a row with volts comes above an empty one.
    for (std::size_t i = 1; i < end; ++i)
        for (std::size_t j = i + 1; j < end; ++j)
            if (hasVolts[j] && (!hasVolts[i] || v[j] > v[i]))
                swapFrom(i, j, colVolts);
    // Equal volts (both given) by flow, descending.
    const auto sameVolts = [&](std::size_t a, std::size_t b) {
        return hasVolts[a] && hasVolts[b] && v[a] == v[b];
    };
    // Rows compared here have equal volts, so moving flow and later columns is enough.
    for (std::size_t i = 1; i < end; ++i)
        for (std::size_t j = i + 1; j < end; ++j)
            if (sameVolts(i, j) && f[j] > f[i])
                swapFrom(i, j, colFlow);
    // Equal volts and flow by the raw x word, descending.
    for (std::size_t i = 1; i < end; ++i)
        for (std::size_t j = i + 1; j < end; ++j)
            if (sameVolts(i, j) && f[i] == f[j] && rawX[j] > rawX[i])
                swapFrom(i, j, colRawX);
}

void MafTable::enter() {
    sort();
    // Only rows with both values take a number, so a row with volts but no flow keeps its old
    // label and the next point follows on.
    int number = 0;
    for (int row = 1; row <= rowCount(); ++row) {
        if (!hasPoint(row))
            continue;
        ++number;
        const double v = volts(row);
        const double f = flow(row);
        m_grid.setCell(row, colLabel, std::to_string(number));
        m_grid.setCell(row, colVolts, strprintf("%6.4f", v));
        m_grid.setCell(row, colFlow, strprintf("%6.4f", f));
        // Both words are refreshed after reformatting, so a word that still prints as the new text
        // is kept.
        refreshRawWord(row, colVolts);
        refreshRawWord(row, colFlow);
    }
    m_count = number;
    m_modified = true;
    updateYRange();
}

void MafTable::updateYRange() {
    // Never below 100, so that the plot always has a scale.
    double largest = 0.0;
    for (int row = 1; row <= rowCount(); ++row) {
        if (m_grid.cell(row, colFlow).empty())
            continue;
        const double f = flow(row);
        // A damaged file's infinity or NaN would leave the plot without a scale.
        if (!std::isfinite(f))
            continue;
        largest = std::max(largest, f);
    }
    // Adds 100 to the largest finite flow: flows up to 412.5 give 512.5, and an empty table gives
    // 100.
    m_yRange = largest + 100.0;
}

void MafTable::makeSample() {
    // A full copy: later edits to the grid do not change the sample.
    m_sample = m_grid;
    m_sampleCount = m_count;
    m_sampleActive = true;
}

void MafTable::rememberCell(int row, int col) {
    m_rememberedRow = row;
    m_rememberedCol = col;
    m_rememberedText = m_grid.cell(row, col);
}

void MafTable::restoreCell() {
    // A negative remembered row means there is nothing to restore.
    if (m_rememberedRow >= 0)
        m_grid.setCell(m_rememberedRow, m_rememberedCol, m_rememberedText);
}

} // namespace calvane::maf
