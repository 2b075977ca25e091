// The C-style number scanners behind every cell and setting.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "util/Format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace calvane::fuzz {

namespace {

// Compares bit patterns, so a NaN matches a NaN with the same bits, and adds the one case that
// bits miss: 0.0f and -0.0f count as the same.
bool sameFloat(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (a == 0.0f && b == 0.0f);
}

} // namespace

int fuzzNumbers(const std::uint8_t* data, std::size_t size) {
    constexpr std::string_view kName = "numbers";
    const std::string_view text = asText({data, size});

    const long integer = scanInt(text);
    const int integer32 = scanInt32(text);
    // Where long is wider than 32 bits, a text scanning to 3000000000 must give INT32_MAX from
    // scanInt32; within range the two agree exactly.
    if (integer32 != std::clamp<long>(integer, INT32_MIN, INT32_MAX))
        violated(kName, "scanInt32 is scanInt saturated at 32 bits");
    const unsigned long hex = scanHex(text);
    if (scanHex32(text) != std::min<unsigned long>(hex, UINT32_MAX))
        violated(kName, "scanHex32 is scanHex saturated at 32 bits");
    std::size_t first = 0;
    // Leading whitespace is skipped so that a text such as "  -1F" is held to the minus rule
    // below.
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    if (first < text.size() && text[first] == '-' && hex != 0)
        violated(kName, "a hexadecimal text with a minus reads as 0");

    const float real = scanReal(text);
    const auto parsed = parseReal(text);
    if (parsed && !sameFloat(*parsed, real))
        violated(kName, "a text that parseReal takes scans to the same value");
    if (parsed && std::isnan(*parsed))
        violated(kName, "parseReal never gives a NaN");
    const float multiplier = scanMultiplier(text);
    if (!std::isfinite(multiplier))
        violated(kName, "a multiplier is always finite");
    // An unparsable text, or one that parses to infinity, must give a multiplier of 0.
    if (!sameFloat(multiplier, parsed && std::isfinite(*parsed) ? *parsed : 0.0f))
        violated(kName, "a multiplier is the real parsed, or 0");

    // What is shown reads back as the value shown.
    if (std::isfinite(real)) {
        // Only finite reals are formatted, and the text shown must parse back to the same bits.
        const auto back = parseReal(formatReal(real));
        if (!back || !sameFloat(*back, real))
            violated(kName, "a real formatted for display reads back as the same value");
    }
    const auto shownInteger = scanInt(std::to_string(integer));
    if (shownInteger != integer)
        violated(kName, "an integer written out reads back the same");

    // Lengths are compared with the input's full byte count, so every byte, zero bytes included,
    // must survive both case changes.
    if (toLower(text).size() != size || toUpper(text).size() != size ||
        !equalsNoCase(toLower(text), toUpper(text)))
        violated(kName, "case changes keep the length and compare equal without case");
    return 0;
}

} // namespace calvane::fuzz
