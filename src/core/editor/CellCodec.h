#pragma once

#include "defs/TagDef.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvane {

// How the cells of one tag column read: sign, binary point and multiplier.
struct CellRule {
    bool isSigned = false;
    int bp = 0;
    float mult = 0.0f;
};

// The rule of tag column `col`. None for a TYPE other than "Scalar", "Table" and "Function",
// for Function columns 2 and up, and for a SIZE below 1: such cells are neither shown nor
// written.
std::optional<CellRule> cellRule(const TagDef& tag, int col);

// Bytes one cell occupies: SIZE 1 is a byte, any other SIZE a little-endian word.
int cellWidth(int size);

// ADDR + (row·COLS + col)·SIZE; may lie outside the image.
std::int64_t cellOffset(const TagDef& tag, int row, int col);

// The cell's integer, or none when the cell is not wholly inside the image.
std::optional<std::int32_t> readCell(std::span<const std::uint8_t> image, std::int64_t offset,
                                     int size, bool isSigned);
// Stores the low byte or word of raw; false when the cell is not wholly inside the image.
bool writeCell(std::span<std::uint8_t> image, std::int64_t offset, int size, std::int32_t raw);

// n ÷ 2^bp × mult in extended precision.
long double decodeValue(std::int32_t raw, const CellRule& rule);
// The same as the grid shows it (15 significant digits).
std::string decodeText(std::int32_t raw, const CellRule& rule);

struct CellLimits {
    std::int32_t low = 0;
    std::int32_t high = 0;
};
CellLimits cellLimits(int size, bool isSigned);

struct EncodedCell {
    std::int32_t raw = 0; // what goes into the image, inside the cell's limits
    bool clamped = false; // the truncated value lay outside the limits
    double truncated = 0; // the value before clamping
};

// Value to cell integer: t = 2^bp × v ÷ mult in extended precision rounded to single,
// truncated toward zero, then clamped into the cell's limits instead of wrapping. A value
// that reaches what the next step shows counts as that step, so the text shown for every
// raw value stores that raw value again. A result that is not a number (0 ÷ 0) stores 0.
EncodedCell encodeValue(float v, int size, const CellRule& rule);
// The same for a grid text read as a single-precision real.
EncodedCell encodeText(std::string_view text, int size, const CellRule& rule);

// Why the tag's cells cannot be stored, or none when they can: a multiplier that reads 0
// would turn every stored value into 0 (or into the cell's limit).
std::optional<std::string> storeRefusal(const TagDef& tag);

} // namespace calvane
