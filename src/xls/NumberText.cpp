#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace calvane::xls {

std::string numberText(double value) {
    if (!std::isfinite(value))
        return "#NUM!"; // what a spreadsheet shows for a value it cannot hold
    if (value == 0)
        return "0"; // also for -0
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, written.ptr);
    const auto e = text.find('e');
    if (e == std::string::npos)
        return text;
    // "1e+20" → "1E+20", "1.5e-07" stays two-digit: the exponent form spreadsheets show.
    const std::string digits = text.substr(e + 2);
    return text.substr(0, e) + "E" + text[e + 1] + (digits.size() < 2 ? "0" : "") + digits;
}

} // namespace calvane::xls
