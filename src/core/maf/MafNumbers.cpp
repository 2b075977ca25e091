#include "maf/MafNumbers.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace calvane::maf {

std::optional<double> readReal(std::string_view text, std::size_t& pos) {
    std::size_t at = pos;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // from_chars takes no sign of its own after ours ("--1" is not a number).
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        return std::nullopt;
    double value = 0.0;
    const char* first = text.data() + at;
    const auto result = std::from_chars(first, text.data() + text.size(), value);
    if (result.ptr == first)
        return std::nullopt;
    // Out of range reads as what C gives: an infinity, or 0 for a value too small.
    if (result.ec == std::errc::result_out_of_range) {
        std::size_t digits = 0;
        while (first + digits < result.ptr && first[digits] != 'e' && first[digits] != 'E')
            ++digits;
        const std::string_view exponent(first + digits,
                                        static_cast<std::size_t>(result.ptr - first) - digits);
        value = exponent.find('-') != std::string_view::npos ? 0.0 : HUGE_VAL;
    }
    pos = static_cast<std::size_t>(result.ptr - text.data());
    return negative ? -value : value;
}

} // namespace calvane::maf
