/*
 * Splits one command's words into positional words and value options, then reads typed values from
 * them. The constructor does the split once, and option and requireOption look up the resulting
 * map. The typed options return nullopt when absent and otherwise defer to readHex, readWhole or
 * readReal. These throw UsageError for any text that is not wholly the number, naming the option
 * and quoting the text. fail prints one line to stderr and returns kExitFailure.
 */
#include "CliArgs.h"

#include "util/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <iostream>

namespace calvane::cli {

// A word longer than one character that starts with '-' is always an option and takes the next
// word as its value, even if that word starts with '-'. So a positional "-5" is rejected as an
// unknown option, a lone "-" stays positional, and a repeated option keeps its last value.
CliArgs::CliArgs(const std::vector<std::string>& words,
                 const std::vector<std::string>& valueOptions) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.size() > 1 && word[0] == '-') {
            if (std::find(valueOptions.begin(), valueOptions.end(), word) == valueOptions.end())
                throw UsageError{"unknown option " + word};
            if (i + 1 >= words.size())
                throw UsageError{"option " + word + " needs a value"};
            // The pre-increment consumes the value word, so it is never also taken as positional.
            m_options[word] = words[++i];
        } else {
            m_positional.push_back(word);
        }
    }
}

// With n = 2 and three positional words, the error names the third word.
void CliArgs::expectPositional(std::size_t n) const {
    if (m_positional.size() < n)
        throw UsageError{"missing argument"};
    if (m_positional.size() > n)
        throw UsageError{"unexpected argument " + m_positional[n]};
}

std::optional<std::string> CliArgs::option(const std::string& name) const {
    const auto it = m_options.find(name);
    if (it == m_options.end())
        return std::nullopt;
    return it->second;
}

std::string CliArgs::requireOption(const std::string& name) const {
    auto value = option(name);
    if (!value)
        throw UsageError{"option " + name + " is required"};
    return *value;
}

namespace {

// from_chars takes a leading '-' but no '+'; a '+' before a digit or point is dropped, so
// "+5" reads and "+-5" does not.
std::string_view withoutPlus(std::string_view text) {
    // A lone "+" or a "+" before anything else is left in place. from_chars then fails, and the
    // message quotes the original text.
    if (text.size() > 1 && text[0] == '+' &&
        (std::isdigit(static_cast<unsigned char>(text[1])) || text[1] == '.'))
        text.remove_prefix(1);
    return text;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

std::optional<std::uint64_t> CliArgs::hexOption(const std::string& name,
                                                std::uint64_t highest) const {
    const auto text = option(name);
    if (!text)
        return std::nullopt;
    return readHex(name, *text, highest);
}

std::optional<long> CliArgs::wholeOption(const std::string& name, long lowest, long highest) const {
    const auto text = option(name);
    if (!text)
        return std::nullopt;
    return readWhole(name, *text, lowest, highest);
}

std::optional<double> CliArgs::realOption(const std::string& name) const {
    const auto text = option(name);
    if (!text)
        return std::nullopt;
    return readReal(name, *text);
}

// The digit check rejects empty text, signs, "0x" and spaces, so from_chars sees only digits and
// cannot stop early.
std::uint64_t readHex(const std::string& what, const std::string& text, std::uint64_t highest) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        }))
        throw UsageError{what + " must be hexadecimal digits (0-9, A-F), not " + quoted(text)};
    std::uint64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // Since every character is a hexadecimal digit, overflow is the only error left. Seventeen
    // digits such as "10000000000000000" read as UINT64_MAX and then fail against any smaller
    // highest.
    if (result.ec == std::errc::result_out_of_range)
        value = UINT64_MAX;
    if (value > highest)
        throw UsageError{what + " must be hexadecimal from 0 to " +
                         strprintf("%llX", static_cast<unsigned long long>(highest)) + ", not " +
                         quoted(text)};
    return value;
}

long readWhole(const std::string& what, const std::string& text, long lowest, long highest) {
    const std::string_view digits = withoutPlus(text);
    long value = 0;
    // Trailing text is rejected by the ptr check: "12abc" parses as 12 but fails because ptr stops
    // before "abc".
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
        value < lowest || value > highest) {
        // A highest of LONG_MAX means no upper bound, so the message says "of at least" instead of
        // a range.
        const std::string range = highest == LONG_MAX
                                      ? strprintf("of at least %ld", lowest)
                                      : strprintf("from %ld to %ld", lowest, highest);
        throw UsageError{what + " must be a whole number " + range + ", not " + quoted(text)};
    }
    return value;
}

double readReal(const std::string& what, const std::string& text) {
    const std::string_view number = withoutPlus(text);
    double value = 0.0;
    // from_chars ignores the locale, so the decimal point is always '.'. An overflowing exponent
    // sets ec and is rejected; "inf" and "nan" parse but fail isfinite.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || result.ec != std::errc() || result.ptr != number.data() + number.size() ||
        !std::isfinite(value))
        throw UsageError{what + " must be a number such as 12, -0.5 or 1e-3, not " + quoted(text)};
    return value;
}

int fail(const std::string& message) {
    std::cerr << "calvane-cli: " << message << '\n';
    return kExitFailure;
}

} // namespace calvane::cli
