#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvane {

// printf-style formatting into a std::string, so texts given as C formats come out exactly.
std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Addresses: upper-case hexadecimal, no prefix, at least four digits.
std::string hexAddr(std::uint32_t value);

// Values: the general real format with 15 significant digits ("100", "0.5", "1E20").
std::string formatReal(long double value);

// C-style scanning: leading blanks, optional sign, digits; whatever follows is ignored and
// text that is not a number reads as 0. Values beyond the range saturate.
long scanInt(std::string_view text);
unsigned long scanHex(std::string_view text);
float scanReal(std::string_view text);
// The same into 32 bits, saturating at the type's limits instead of wrapping, for cells that
// a damaged file may fill with any digits.
int scanInt32(std::string_view text);
std::uint32_t scanHex32(std::string_view text);

// A real number in the C form and nothing else: blanks, an optional sign, digits with at
// most one point, an optional exponent, blanks. None for anything else ("6,5e3", "abc",
// "inf", "12kg"). A value beyond single-precision range is still a number: it reads as
// an infinity of its sign, and one too small to represent reads as 0.
std::optional<float> parseReal(std::string_view text);

// A definition's multiplier cell: a real in the C form, or 0 for anything else. Named
// conversions ("96MAF", "V") and numbers with trailing letters are not multipliers, and
// neither is an infinity.
float scanMultiplier(std::string_view text);

std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);
std::string rtrim(std::string_view text);

} // namespace calvane
