#include "XdfEquation.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace calvane {

namespace {

// Binary points beyond these would only come from absurd constants.
constexpr int kLargestBinaryPoint = 64;
// Deeper parentheses than any hand-written equation; the limit keeps the recursion bounded.
constexpr int kDeepestNesting = 32;

// A product of constants and X: numerator ÷ denominator × X^power. The numerator and the
// denominator are kept apart so that (X / 1326) * 1.5 and 1.5 * X / 1326 round alike.
struct Term {
    double numerator = 1.0;
    double denominator = 1.0;
    int power = 0;
    int xCount = 0;
};

Term times(const Term& a, const Term& b) {
    return {a.numerator * b.numerator, a.denominator * b.denominator, a.power + b.power,
            a.xCount + b.xCount};
}

Term dividedBy(const Term& a, const Term& b) {
    return {a.numerator * b.denominator, a.denominator * b.numerator, a.power - b.power,
            a.xCount + b.xCount};
}

// product := factor (("*" | "/") factor)*
// factor  := ("-" | "+") factor | "(" product ")" | "X" | number
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    std::optional<Term> equation() {
        auto term = product(0);
        if (!term || !done())
            return std::nullopt;
        return term;
    }

private:
    std::optional<Term> product(int depth) {
        auto term = factor(depth);
        while (term) {
            if (take('*')) {
                const auto next = factor(depth);
                term = next ? std::optional(times(*term, *next)) : std::nullopt;
            } else if (take('/')) {
                const auto next = factor(depth);
                term = next ? std::optional(dividedBy(*term, *next)) : std::nullopt;
            } else {
                break;
            }
        }
        return term;
    }

    std::optional<Term> factor(int depth) {
        if (depth > kDeepestNesting)
            return std::nullopt;
        if (take('-')) {
            auto term = factor(depth + 1);
            if (term)
                term->numerator = -term->numerator;
            return term;
        }
        if (take('+'))
            return factor(depth + 1);
        if (take('(')) {
            auto term = product(depth + 1);
            if (!term || !take(')'))
                return std::nullopt;
            return term;
        }
        if (take('x'))
            return Term{1.0, 1.0, 1, 1};
        if (const auto value = number())
            return Term{*value, 1.0, 0, 0};
        return std::nullopt;
    }

    void skipBlanks() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    bool done() {
        skipBlanks();
        return m_at == m_text.size();
    }
    bool take(char c) {
        skipBlanks();
        if (m_at < m_text.size() && std::tolower(static_cast<unsigned char>(m_text[m_at])) == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // A decimal number with an optional fraction and exponent; no sign, "inf" or "nan".
    std::optional<double> number() {
        skipBlanks();
        if (m_at >= m_text.size() ||
            !(std::isdigit(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '.'))
            return std::nullopt;
        double value = 0;
        const auto [end, error] = std::from_chars(
            m_text.data() + m_at, m_text.data() + m_text.size(), value, std::chars_format::general);
        if (error != std::errc())
            return std::nullopt;
        m_at = static_cast<std::size_t>(end - m_text.data());
        return value;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// The factor k of an equation that is k × X, with X written once and not divided by.
std::optional<double> factorOf(std::string_view equation) {
    const auto term = Parser(equation).equation();
    if (!term || term->xCount != 1 || term->power != 1)
        return std::nullopt;
    if (!std::isfinite(term->numerator) || !std::isfinite(term->denominator) ||
        term->denominator == 0.0)
        return std::nullopt;
    return term->numerator / term->denominator;
}

} // namespace

std::optional<LinearScale> linearScale(std::string_view equation) {
    const auto factor = factorOf(equation);
    if (!factor || !std::isfinite(*factor) || *factor == 0.0)
        return std::nullopt;
    int exponent = 0;
    const double mantissa = std::frexp(*factor, &exponent);
    // factor = 2^(exponent - 1) exactly: raw ÷ 2^bp with bp = 1 - exponent.
    const int bp = 1 - exponent;
    if (mantissa == 0.5 && std::abs(bp) <= kLargestBinaryPoint)
        return LinearScale{bp, 1.0};
    return LinearScale{0, *factor};
}

std::string multiplierText(double mult) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, mult);
    return error == std::errc() ? std::string(buffer, end) : std::string("1");
}

} // namespace calvane
