/*
 * Turns numbers into text and back in the fixed forms used for addresses and values, and offers
 * small case and trailing-blank helpers for strings. Integers are read by C scanning and reals by
 * from_chars. scanInt32 and scanHex32 clamp the results of scanInt and scanHex. scanMultiplier
 * goes through parseReal, which checks the whole text before handing the number to scanReal.
 */
#include "Format.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace calvane {

// Formats twice. The first vsnprintf runs on a copy of the argument list, because it consumes the
// list, and only measures. The second writes into a buffer one byte longer, to hold the NUL. A
// measured length of zero or less gives an empty string.
std::string strprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (needed > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        out.assign(buffer.data(), static_cast<std::size_t>(needed));
    }
    va_end(args);
    return out;
}

std::string hexAddr(std::uint32_t value) {
    return strprintf("%04X", value);
}

std::string formatReal(long double value) {
    // to_chars ignores the locale (a GUI may run under a decimal comma); it writes "1e+20"
    // where the general format the tools show writes "1E20" and "1E-5".
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, written.ptr);
    for (char& c : text)
        if (c == 'e')
            c = 'E';
    // Example: 1e20 leaves to_chars as "1e+20". The plus and the leading exponent zeros are
    // dropped, giving "1E20", and 1e-5 ("1e-05") becomes "1E-5". Text without an exponent, such as
    // "0.5", returns as it is.
    const auto e = text.find('E');
    if (e == std::string::npos)
        return text;
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        if (exponent[0] == '-')
            sign = "-";
        exponent.erase(0, 1);
    }
    while (exponent.size() > 1 && exponent[0] == '0')
        exponent.erase(0, 1);
    return mantissa + "E" + sign + exponent;
}

namespace {
// Copies the view so the C scanners get NUL-terminated text that ends exactly where the view ends.
std::string terminated(std::string_view text) {
    return std::string(text);
}

// from_chars leaves the value alone when it is out of range; C scanning gives an infinity
// of the number's sign for a value too large and 0 for one too small.
float outOfRange(const char* first, const char* last) {
    // Reached only for digits that from_chars already matched as a number, so strtold reads the
    // same number. Its wider range tells overflow (magnitude at least 1) from underflow: "1e50"
    // gives +infinity, "-1e50" -infinity and "1e-50" 0.
    const std::string number(first, last);
    const long double wide = std::strtold(number.c_str(), nullptr);
    if (std::fabs(wide) < 1.0L)
        return 0.0f;
    return wide < 0 ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
}
} // namespace

long scanInt(std::string_view text) {
    const std::string s = terminated(text);
    errno = 0;
    return std::strtol(s.c_str(), nullptr, 10);
}

unsigned long scanHex(std::string_view text) {
    const std::string s = terminated(text);
    // strtoul accepts a leading minus and wraps; hexadecimal cells never carry a sign.
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    if (i < s.size() && s[i] == '-')
        return 0;
    errno = 0;
    return std::strtoul(s.c_str(), nullptr, 16);
}

// Where long is 32 bits, strtol has already saturated at its own limits. Where long is wider,
// these clamps stop a value such as 5000000000 from wrapping.
int scanInt32(std::string_view text) {
    const long value = scanInt(text);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(value);
}

std::uint32_t scanHex32(std::string_view text) {
    const unsigned long value = scanHex(text);
    return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

// Text after the number is ignored, because from_chars stops at the first character it cannot use:
// "  +2.5kg" reads as 2.5. A leading minus is left for from_chars, which accepts it. Text that is
// no number gives 0.
float scanReal(std::string_view text) {
    // from_chars ignores the locale; it takes no leading blanks or plus sign, so skip them.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    float value = 0.0f;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range)
        return outOfRange(first, result.ptr);
    return result.ec == std::errc() ? value : 0.0f;
}

// Validates the whole text before converting it, so scanReal's ignoring of trailing text cannot
// let "12kg" through. Example: for "  -6.5e3 ", start is the minus and end follows the 3, and
// scanReal("-6.5e3") gives -6500. "6,5e3" stops at the comma with text left over, so it gives
// none.
std::optional<float> parseReal(std::string_view text) {
    std::size_t i = 0;
    const auto blank = [&](std::size_t at) {
        return at < text.size() && std::isspace(static_cast<unsigned char>(text[at]));
    };
    const auto digit = [&](std::size_t at) {
        return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
    };
    while (blank(i))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    for (; digit(i); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; digit(i); ++i)
            ++digits;
    // A point alone has no digits, so "." is refused while "5." and ".5" are numbers.
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        // An exponent mark needs at least one digit after its optional sign, so "1e" and "1e+" are
        // refused.
        if (!digit(i))
            return std::nullopt;
        while (digit(i))
            ++i;
    }
    const std::size_t end = i;
    while (blank(i))
        ++i;
    if (i != text.size())
        return std::nullopt;
    return scanReal(text.substr(start, end - start));
}

float scanMultiplier(std::string_view text) {
    const auto value = parseReal(text);
    // parseReal turns an overflow into an infinity, which is rejected here and read as 0.
    return value && std::isfinite(*value) ? *value : 0.0f;
}

std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return toUpper(a) == toUpper(b);
}

std::string rtrim(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(0, end));
}

} // namespace calvane
