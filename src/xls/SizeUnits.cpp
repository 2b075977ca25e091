/*
 * Converts column widths and row heights between pixels and the file's units, rounding to the
 * nearest each way and clamping first so every result fits its 16-bit field.
 */
#include "SizeUnits.h"

#include <algorithm>

namespace calvane::xls {

namespace {
constexpr int kDigitPixels = 7;
constexpr int kTwipsPerPixel = 15;
// The widest pixel count whose rounded units still fit in 16 bits.
constexpr int kMaxColumnPixels = 65535 * kDigitPixels / 256;
constexpr int kMaxRowTwips = 8192;
} // namespace

std::uint16_t columnUnitsFromPixels(int pixels) {
    const int clamped = std::clamp(pixels, 0, kMaxColumnPixels);
    // Adding 3 rounds to the nearest unit: 64 pixels gives 16387 / 7 = 2341 units, and 2341 reads
    // back as 16515 / 256 = 64 pixels.
    return static_cast<std::uint16_t>((clamped * 256 + kDigitPixels / 2) / kDigitPixels);
}

int pixelsFromColumnUnits(std::uint16_t units) {
    return (int(units) * kDigitPixels + 128) / 256;
}

std::uint16_t rowTwipsFromPixels(int pixels) {
    return static_cast<std::uint16_t>(std::clamp(pixels, 0, kMaxRowTwips / kTwipsPerPixel) *
                                      kTwipsPerPixel);
}

int pixelsFromRowTwips(std::uint16_t twips) {
    // A taller row, which no spreadsheet makes, reads as the tallest that can be written.
    const int clamped = std::min(int(twips), kMaxRowTwips);
    return (clamped + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

} // namespace calvane::xls
