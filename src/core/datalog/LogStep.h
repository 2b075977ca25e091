#pragma once

// The value of one logged parameter, from its reply bytes to the text the data grid shows.

#include "datalog/PidList.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvane::datalog {

// The raw value at XLATE_BYTE: big-endian 16 bits when XLATE_SIZE is 2, else one byte.
// Nothing when the reply does not reach that far.
std::optional<unsigned> rawValue(const PidRecord& record, std::span<const std::uint8_t> reply);
// The bytes a reply must hold for its value: XLATE_BYTE and one or two more.
int valueEnd(const PidRecord& record);
// The first formula keyword the text contains, tried in the order "X-64", "X-128",
// "(X/128)-100", "(X-40)1.8+32", "X-40", applied to the value; any other text leaves it.
float applyFormula(std::string_view formula, float value);
// raw / 2^BP × CONV, then the formula.
float engineeringValue(const PidRecord& record, unsigned raw);
// "%d" of the value truncated toward zero when FORMAT contains "I", else "%10.2f".
std::string formatValue(const PidRecord& record, float value);
// The grid text of a value that a file holds without its padding: "%10.2f" values are
// right-aligned in ten characters again, "%d" values were never padded.
std::string gridValueText(const PidRecord& record, std::string_view unpadded);

} // namespace calvane::datalog
