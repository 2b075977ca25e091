#pragma once

// Column widths and row heights: pixels in the program, a workbook's own units in the file.
// One rule each way, used by both the reader and the writer, so a write and read keeps the
// pixels exactly:
//
// - A COLINFO width counts 1/256 of the width of the digit '0' in the default font, which is
//   7 pixels (Arial 10 at 96 dots per inch):  units = round(pixels × 256 / 7),
//   pixels = round(units × 7 / 256).
// - A ROW height counts twips (1/20 point); at 96 dots per inch a pixel is 15 twips:
//   twips = pixels × 15,  pixels = round(twips / 15).
//
// Pixels outside what the fields can hold are clamped: widths to 0…1792, heights to 0…546
// (8,192 twips, a spreadsheet's tallest row); a taller row in a file reads as 546.

#include <cstdint>

namespace calvane::xls {

// What a column or row without a size of its own in the file shows.
inline constexpr int kDefaultColumnPixels = 64;
inline constexpr int kDefaultRowPixels = 17;

std::uint16_t columnUnitsFromPixels(int pixels);
int pixelsFromColumnUnits(std::uint16_t units);
std::uint16_t rowTwipsFromPixels(int pixels);
int pixelsFromRowTwips(std::uint16_t twips);

} // namespace calvane::xls
