#pragma once

#include "grid/TextGrid.h"
#include "maf/CurveFit.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace calvane::maf {

// Rows of a MAF transfer function in a bin, and of a new editor grid.
inline constexpr int kMafRows = 30;
// 30 pairs of two 16-bit words.
inline constexpr std::size_t kMafTableBytes = 120;
// Readers refuse more rows than the fit can take: every row must be a point of the curve.
inline constexpr int kMaxMafRows = TCurveFit::kMaxPoints;
// Volts above this are "above the range": the x word of such a row is 0xFFFF.
inline constexpr double kTopVolts = 5.2;
// The fit the editor smooths with.
inline constexpr int kMafDegree = 6;

inline constexpr const char* kSampleActiveText =
    "SAMPLE Active.  May be obscurred by yellow line if data sets are similar";

// Grid columns: a label (offset in the bin, or row number), the engineering values, and the
// raw x and y words as 4 upper-case hexadecimal digits.
enum MafColumn : int { colLabel, colVolts, colFlow, colRawX, colRawY };
inline constexpr int kMafColumns = 5;

// Raw units per volt and per kg/hr: volts = raw x / x, kg/hr = raw y / y.
struct MafScales {
    float x = 4096.0f;
    float y = 3.1496427f;
    bool operator==(const MafScales&) const = default;
};

// A value times its scale as a stored word: truncated toward zero and held inside 0..0xFFFF
// (a NaN reads as 0), so a large or negative value never wraps into a different word.
std::uint16_t wordOf(double product);
// The word a row's text stands for: the row's raw text when that raw word shows exactly as
// the text (a row read from a file and not changed since: no drift of one unit per open and
// save from the four decimals), else the text's value × scale, truncated.
std::uint16_t wordForText(const std::string& valueText, const std::string& rawText, float scale);

// The first row that is a point of the curve: 2 when row 1's volts exceed 5.2 (the 0xFFFF
// top row), else 1. For the editor's rows and the SAMPLE copy alike.
int firstDataRow(const TextGrid& rows);
// A cell read C-style ("" and text that is not a number read as 0).
double cellValue(const TextGrid& rows, int row, MafColumn col);

// What the MAF editor holds besides its plot: the grid of rows, the count n of rows in use,
// the scales, the SAMPLE copy, the flags, and the degree-6 fit whose points mirror the rows.
// Rows are numbered from 1 as the grid shows them (grid row 0 is the header).
class MafTable {
public:
    MafTable(); // the header and 30 empty rows, n = 0, default scales

    TextGrid& grid() { return m_grid; }
    const TextGrid& grid() const { return m_grid; }
    // Data rows in the grid (30, or more after a longer file or paste).
    int rowCount() const { return m_grid.rowCount() - 1; }
    int count() const { return m_count; }
    void setCount(int n) { m_count = n; }
    const MafScales& scales() const { return m_scales; }
    void setScales(MafScales scales) { m_scales = scales; }

    TCurveFit& fit() { return m_fit; }
    const TCurveFit& fit() const { return m_fit; }

    bool hasPoint(int row) const; // both a volts and a flow text
    double volts(int row) const { return cellValue(m_grid, row, colVolts); }
    double flow(int row) const { return cellValue(m_grid, row, colFlow); }
    int firstDataRow() const { return maf::firstDataRow(m_grid); }

    // Writes a whole row: label, volts and flow in the given printf format ("%6.4f" or
    // "%5.4f"), raw words as "%04X".
    void setRow(int row, const std::string& label, double volts, double flow, std::uint16_t rawX,
                std::uint16_t rawY, const char* format = "%6.4f");
    // The flow text of a row in "%6.4f" with its raw y recomputed from it (wordForText).
    void setFlow(int row, double flow);

    // Makes the grid hold `rows` empty data rows (at least 30), n = 0.
    void resetRows(int rows);
    // "Clear All": 30 empty rows, n = 0, SAMPLE inactive, no fit points, modified.
    void clearAll();
    // Three exchange-sort passes: by volts descending (rows with volts above empty ones),
    // then equal volts by flow descending, then equal volts and flow by raw x descending.
    void sort();
    // Enter in the grid: sort, renumber the rows holding both values (n = their count),
    // reformat both "%6.4f", recompute the raw columns (wordForText), modified.
    void enter();

    // The largest flow of the rows plus 100: the plot's y range. Recomputed by the loads,
    // the paste, Enter and the 30-point build; updateYRange for other changes.
    double yRange() const { return m_yRange; }
    void updateYRange();

    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    bool pasted() const { return m_pasted; }
    void setPasted(bool pasted) { m_pasted = pasted; }

    // SAMPLE: a copy of the rows to compare later curves with.
    void makeSample();
    bool sampleActive() const { return m_sampleActive; }
    void setSampleActive(bool active) { m_sampleActive = active; }
    const TextGrid& sampleGrid() const { return m_sample; }
    int sampleCount() const { return m_sampleCount; }

    // Escape in the grid: the text a cell had when it was selected goes back.
    void rememberCell(int row, int col);
    void restoreCell();

private:
    // The raw column beside a volts or flow text, from that text (wordForText).
    void refreshRawWord(int row, MafColumn valueCol);

    TextGrid m_grid;
    int m_count = 0;
    MafScales m_scales;
    TCurveFit m_fit;
    double m_yRange = 100.0;
    bool m_modified = false;
    bool m_pasted = false;
    TextGrid m_sample;
    int m_sampleCount = 0;
    bool m_sampleActive = false;
    int m_rememberedRow = -1;
    int m_rememberedCol = -1;
    std::string m_rememberedText;
};

} // namespace calvane::maf
