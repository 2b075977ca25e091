/*
 * Turns one parameter's reply bytes into the text the grid shows. rawValue takes one or two bytes
 * at XLATE_BYTE, engineeringValue scales the raw number and applies the formula, and formatValue
 * prints it. gridValueText puts back the padding of a value read from a file.
 */
#include "datalog/LogStep.h"

#include "util/Format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvane::datalog {

int valueEnd(const PidRecord& record) {
    // The sum is taken in long so that an XLATE_BYTE near the int limit is capped instead of
    // overflowing. Byte 9 gives 11 with size 2 and 10 with any other size.
    const long end = static_cast<long>(record.xlateByte) + (record.xlateSize == 2 ? 2 : 1);
    return end > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                 : static_cast<int>(end);
}

std::optional<unsigned> rawValue(const PidRecord& record, std::span<const std::uint8_t> reply) {
    // A negative XLATE_BYTE is refused before it is cast to an index.
    if (record.xlateByte < 0 || static_cast<std::size_t>(valueEnd(record)) > reply.size())
        return std::nullopt;
    const std::size_t at = static_cast<std::size_t>(record.xlateByte);
    if (record.xlateSize == 2)
        return unsigned{reply[at]} * 256u + reply[at + 1];
    return unsigned{reply[at]};
}

float applyFormula(std::string_view formula, float value) {
    const auto has = [formula](std::string_view keyword) {
        return formula.find(keyword) != std::string_view::npos;
    };
    // The order matters: "(X-40)1.8+32" also contains "X-40", so it must be tried first. With that
    // formula, 100 becomes 108.
    if (has("X-64"))
        return value - 64.0f;
    if (has("X-128"))
        return value - 128.0f;
    if (has("(X/128)-100"))
        return value / 128.0f - 100.0f;
    if (has("(X-40)1.8+32"))
        return (value - 40.0f) * 1.8f + 32.0f;
    if (has("X-40"))
        return value - 40.0f;
    return value;
}

float engineeringValue(const PidRecord& record, unsigned raw) {
    const float scaled =
        static_cast<float>(static_cast<double>(raw) / std::ldexp(1.0, record.bp) * record.conv);
    return applyFormula(record.formula, scaled);
}

std::string formatValue(const PidRecord& record, float value) {
    if (record.format.find('I') != std::string::npos) {
        // Truncated toward zero; values beyond 32 bits show as the nearest limit.
        const double truncated = std::trunc(static_cast<double>(value));
        const double limited =
            std::isnan(truncated)
                ? 0.0
                : std::clamp(truncated, static_cast<double>(std::numeric_limits<int>::min()),
                             static_cast<double>(std::numeric_limits<int>::max()));
        return strprintf("%d", static_cast<int>(limited));
    }
    // 3.5 becomes "      3.50", ten characters wide.
    return strprintf("%10.2f", static_cast<double>(value));
}

std::string gridValueText(const PidRecord& record, std::string_view unpadded) {
    constexpr std::size_t kFixedWidth = 10;
    // A text of ten or more characters is left as it is; "3.50" gets six leading spaces.
    if (record.format.find('I') != std::string::npos || unpadded.size() >= kFixedWidth)
        return std::string(unpadded);
    return std::string(kFixedWidth - unpadded.size(), ' ') + std::string(unpadded);
}

} // namespace calvane::datalog
