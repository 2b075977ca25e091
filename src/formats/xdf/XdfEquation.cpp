#include "XdfEquation.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace calvane {

namespace {

// Binary points beyond these would only come from absurd constants.
constexpr int kLargestBinaryPoint = 64;

class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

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
    // A decimal number with an optional sign, fraction and exponent; no "inf" or "nan".
    std::optional<double> number() {
        skipBlanks();
        std::size_t at = m_at;
        if (at < m_text.size() && (m_text[at] == '+' || m_text[at] == '-'))
            ++at;
        if (at >= m_text.size() ||
            !(std::isdigit(static_cast<unsigned char>(m_text[at])) || m_text[at] == '.'))
            return std::nullopt;
        const bool plus = m_text[m_at] == '+';
        const char* first = m_text.data() + m_at + (plus ? 1 : 0);
        double value = 0;
        const auto [end, error] = std::from_chars(first, m_text.data() + m_text.size(), value,
                                                  std::chars_format::general);
        if (error != std::errc())
            return std::nullopt;
        m_at = static_cast<std::size_t>(end - m_text.data());
        return value;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

std::optional<double> factorOf(std::string_view equation) {
    Scanner s(equation);
    if (s.take('x')) {
        if (s.done())
            return 1.0;
        const bool divide = s.take('/');
        if (!divide && !s.take('*'))
            return std::nullopt;
        const auto k = s.number();
        if (!k || !s.done())
            return std::nullopt;
        return divide ? 1.0 / *k : *k;
    }
    const auto k = s.number();
    if (!k || !s.take('*') || !s.take('x') || !s.done())
        return std::nullopt;
    return *k;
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
