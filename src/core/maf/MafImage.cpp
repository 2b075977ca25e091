/*
 * Moves the 30-row MAF table between a bin image and a MafTable. The definition's last
 * maf_transfer_function row gives the two scales. readTableFromImage divides each pair of
 * little-endian words at the offset by those scales to get volts and flow. writeTableIntoImage
 * multiplies the grid's text back into words. Both check first that kMafTableBytes fit at the
 * offset, so a refusal leaves the table or the image untouched.
 */
#include "maf/MafImage.h"

#include "util/Format.h"

#include <cmath>

namespace calvane::maf {

namespace {

// Computed as 2^binaryPoint over the multiplier through ldexp: binary point 4 and multiplier 2
// give 16 / 2 = 8, so a raw word of 80 reads as 10.
float scaleOf(int binaryPoint, float multiplier) {
    // A zero multiplier would divide by zero; it counts as the default 1.
    const float mult = multiplier == 0.0f ? 1.0f : multiplier;
    return std::ldexp(1.0f, binaryPoint) / mult;
}

// Low byte first: bytes 0x34 then 0x12 give 0x1234. The callers check with fits before reading, so
// offset + 1 is inside the span.
std::uint16_t wordAt(std::span<const std::uint8_t> file, std::size_t offset) {
    return static_cast<std::uint16_t>(file[offset] | file[offset + 1] << 8);
}

void putWord(Bytes& image, std::size_t offset, std::uint16_t word) {
    image[offset] = static_cast<std::uint8_t>(word & 0xFF);
    image[offset + 1] = static_cast<std::uint8_t>(word >> 8);
}

// Compares the offset with length minus the table size, not offset plus size with length, so a
// huge offset cannot wrap around. The first test keeps that subtraction from going below zero.
bool fits(std::size_t length, std::size_t offset) {
    return length >= kMafTableBytes && offset <= length - kMafTableBytes;
}

} // namespace

MafScales scalesFromDefinition(const DefFile& def) {
    // lastRowNamed gives 0 when no row has the name; scales of 1 then leave raw words as their own
    // values.
    const int row = lastRowNamed(def, kMafTagName);
    if (row == 0)
        return {1.0f, 1.0f};
    const TagDef tag = def.readTagFields(row);
    return {scaleOf(tag.xbp, tag.xmult), scaleOf(tag.ybp, tag.ymult)};
}

Status readTableFromImage(MafTable& table, std::span<const std::uint8_t> file, std::size_t offset,
                          MafScales scales) {
    if (!fits(file.size(), offset))
        return Status::failure(
            strprintf("the MAF table at %05zX runs past the end of the file", offset));
    // The count is set only after all rows are filled.
    table.resetRows(kMafRows);
    table.setScales(scales);
    // Each row takes 4 bytes, the x word then the y word, so row 30 starts at offset + 116.
    for (int row = 1; row <= kMafRows; ++row, offset += 4) {
        const std::uint16_t x = wordAt(file, offset);
        const std::uint16_t y = wordAt(file, offset + 2);
        // The label is the row's own file offset: a row at 0x1A0 is labelled 001A0.
        table.setRow(row, strprintf("%05zX", offset), x / static_cast<double>(scales.x),
                     y / static_cast<double>(scales.y), x, y, "%5.4f");
    }
    table.setCount(kMafRows);
    table.updateYRange();
    return Status::success();
}

Status writeTableIntoImage(const MafTable& table, Bytes& image, std::size_t offset,
                           MafScales scales, TopRowRule rule) {
    if (!fits(image.size(), offset))
        return Status::failure(strprintf("the MAF table at %05zX would run past the end of the "
                                         "image (%zu bytes): nothing was written",
                                         offset, image.size()));
    // Both the count and each row's two cells are tested, since a blank row would otherwise be
    // written as a pair of zero words.
    int complete = 0;
    for (int row = 1; row <= kMafRows; ++row)
        complete += table.hasPoint(row) ? 1 : 0;
    if (table.count() != kMafRows || complete != kMafRows)
        return Status::failure(strprintf("the MAF table has %d rows; a bin holds %d (make the 30 "
                                         "point curve first): nothing was written",
                                         table.count(), kMafRows));
    const TextGrid& grid = table.grid();
    for (int row = 1; row <= kMafRows; ++row, offset += 4) {
        // VoltsAbove52 compares the volts with kTopVolts. ProductAbove65535 asks whether volts ×
        // scale would overflow a word: with scale 1000, 70 volts gives 70000, so 0xFFFF.
        const bool aboveRange = rule == TopRowRule::VoltsAbove52
                                    ? table.volts(row) > kTopVolts
                                    : table.volts(row) * scales.x > 65535.0;
        const std::uint16_t x =
            aboveRange ? 0xFFFF
                       : wordForText(grid.cell(row, colVolts), grid.cell(row, colRawX), scales.x);
        putWord(image, offset, x);
        // The y word follows the same rule with the flow text and the y scale, and has no 0xFFFF
        // case.
        putWord(image, offset + 2,
                wordForText(grid.cell(row, colFlow), grid.cell(row, colRawY), scales.y));
    }
    return Status::success();
}

} // namespace calvane::maf
