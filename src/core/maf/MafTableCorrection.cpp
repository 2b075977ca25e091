/*
 * Turns the editor's rows into the 120-byte image a curve is read from, and writes corrected flows
 * back into the rows. applyCorrection relies on each curve point's index being its row minus one,
 * which is the slot order curveOfTable packs.
 */
#include "maf/MafTableCorrection.h"

#include "util/Format.h"

namespace calvane::maf {

Result<MafCurve> curveOfTable(const MafTable& table) {
    // A row without both values reads as the top of the range: no point of the curve.
    Bytes words(kMafTableBytes, 0xFF);
    const TextGrid& grid = table.grid();
    const MafScales scales = table.scales();
    // Stops at n or at row 30, whichever comes first, so the slots never run past the 120 bytes.
    for (int row = 1; row <= table.count() && row <= kMafRows; ++row) {
        if (!table.hasPoint(row))
            continue;
        const std::uint16_t x =
            table.volts(row) > kTopVolts
                ? 0xFFFF
                : wordForText(grid.cell(row, colVolts), grid.cell(row, colRawX), scales.x);
        const std::uint16_t y =
            wordForText(grid.cell(row, colFlow), grid.cell(row, colRawY), scales.y);
        // Row r fills bytes (r-1)*4 to (r-1)*4+3, x then y, each low byte first: row 3 takes bytes
        // 8..11.
        const std::size_t at = static_cast<std::size_t>(row - 1) * 4;
        words[at] = static_cast<std::uint8_t>(x & 0xFF);
        words[at + 1] = static_cast<std::uint8_t>(x >> 8);
        words[at + 2] = static_cast<std::uint8_t>(y & 0xFF);
        words[at + 3] = static_cast<std::uint8_t>(y >> 8);
    }
    return MafCurve::fromImage(words, 0, scales);
}

void applyCorrection(MafTable& table, const MafCorrection& correction) {
    for (const RowCorrection& row : correction.rows) {
        // An unchanged row keeps its texts, so its raw words stay as they were read.
        if (row.newRawY == row.point.rawY)
            continue;
        const int gridRow = row.point.index + 1;
        table.grid().setCell(gridRow, colFlow, strprintf("%6.4f", row.newFlow(correction.scales)));
        table.grid().setCell(gridRow, colRawY, strprintf("%04X", row.newRawY));
    }
    table.updateYRange();
    table.setModified(true);
}

} // namespace calvane::maf
