/*
 * Converts between a tag's cells in the image bytes and the real values the grid shows. A column's
 * rule (sign, binary point, multiplier) and the cell's offset locate and interpret a byte or
 * little-endian word. Decoding turns that integer into a value and its grid text. Encoding turns a
 * typed value back into an integer clamped to the cell's limits, so that shown text stores the
 * same integer again. Before any store, a multiplier of 0 is refused.
 */
#include "editor/CellCodec.h"

#include "util/Format.h"

#include <cmath>

namespace calvane {

// Scalar and Table use the X sign, point and multiplier for every column; a Function uses X for
// column 0 and Y for column 1. A column is signed only when its sign field is exactly 1.
std::optional<CellRule> cellRule(const TagDef& tag, int col) {
    if (tag.size < 1 || col < 0)
        return std::nullopt;
    const CellRule x{tag.xsign == 1, tag.xbp, tag.xmult};
    if (tag.type == kTypeScalar || tag.type == kTypeTable)
        return x;
    if (tag.type == kTypeFunction) {
        if (col == 0)
            return x;
        if (col == 1)
            return CellRule{tag.ysign == 1, tag.ybp, tag.ymult};
    }
    return std::nullopt;
}

int cellWidth(int size) {
    return size == 1 ? 1 : 2;
}

// Worked in 64 bits so row·COLS·SIZE cannot overflow int; e.g. ADDR 0x100, COLS 4, SIZE 2, row 1,
// col 3 gives 0x100 + 7·2 = 0x10E.
std::int64_t cellOffset(const TagDef& tag, int row, int col) {
    return static_cast<std::int64_t>(tag.addr) +
           (static_cast<std::int64_t>(row) * tag.cols + col) * tag.size;
}

namespace {
// A negative offset is ruled out first, so the unsigned end offset + width cannot wrap.
bool wholly(std::size_t imageSize, std::int64_t offset, int width) {
    return offset >= 0 && static_cast<std::uint64_t>(offset) + static_cast<unsigned>(width) <=
                              static_cast<std::uint64_t>(imageSize);
}
} // namespace

std::optional<std::int32_t> readCell(std::span<const std::uint8_t> image, std::int64_t offset,
                                     int size, bool isSigned) {
    const int width = cellWidth(size);
    if (!wholly(image.size(), offset, width))
        return std::nullopt;
    const auto at = static_cast<std::size_t>(offset);
    if (width == 1)
        return isSigned ? static_cast<std::int32_t>(static_cast<std::int8_t>(image[at]))
                        : static_cast<std::int32_t>(image[at]);
    // Little-endian: bytes 0x34, 0x12 give 0x1234; when signed, 0xFFFF reads −1 through the int16
    // cast.
    const auto word = static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8));
    return isSigned ? static_cast<std::int32_t>(static_cast<std::int16_t>(word))
                    : static_cast<std::int32_t>(word);
}

bool writeCell(std::span<std::uint8_t> image, std::int64_t offset, int size, std::int32_t raw) {
    const int width = cellWidth(size);
    if (!wholly(image.size(), offset, width))
        return false;
    const auto at = static_cast<std::size_t>(offset);
    // Only the low 8 or 16 bits of raw are kept; e.g. raw −1 into a word stores 0xFF, 0xFF.
    const auto bits = static_cast<std::uint32_t>(raw);
    image[at] = static_cast<std::uint8_t>(bits & 0xFF);
    if (width == 2)
        image[at + 1] = static_cast<std::uint8_t>((bits >> 8) & 0xFF);
    return true;
}

long double decodeValue(std::int32_t raw, const CellRule& rule) {
    // Example: raw 384, bp 8, mult 2 gives 384 ÷ 256 × 2 = 3. A multiplier of 0 gives 0 for every
    // raw.
    return static_cast<long double>(raw) / std::pow(2.0L, static_cast<long double>(rule.bp)) *
           static_cast<long double>(rule.mult);
}

std::string decodeText(std::int32_t raw, const CellRule& rule) {
    return formatReal(decodeValue(raw, rule));
}

CellLimits cellLimits(int size, bool isSigned) {
    if (cellWidth(size) == 1)
        return isSigned ? CellLimits{-128, 127} : CellLimits{0, 255};
    return isSigned ? CellLimits{-32768, 32767} : CellLimits{0, 65535};
}

namespace {

// Steps beyond any cell's range clamp anyway; no correction is needed there.
constexpr double kMaxCorrectedStep = 1 << 20;

// What the grid text of raw n reads back as: the value a user sees for that step.
float shownValue(std::int64_t n, const CellRule& rule) {
    // Formats and rescans the value, so the result carries the same rounding as grid text typed
    // back in.
    return scanReal(formatReal(decodeValue(static_cast<std::int32_t>(n), rule)));
}

// The step a value lies on or past. Truncation alone lets rounding noise push a value that
// equals a step (as shown, or as typed from what was shown) just below it, one count low:
// the next step away from zero is taken when the value reaches what that step shows.
double truncatedStep(float v, float t, const CellRule& rule) {
    const double n = std::trunc(static_cast<double>(t));
    // No correction for a non-finite t, for zero (no direction to step), or beyond 2^20, where the
    // cell limits clamp anyway.
    if (!std::isfinite(t) || t == 0.0f || std::fabs(n) > kMaxCorrectedStep)
        return n;
    // Example: with bp 0 and mult 0.1, raw 3 shows 0.3; if rounding leaves t for a typed 0.3 at
    // 2.9999998, truncation gives 2, but the next step 3 shows 0.3, which v reaches, so 3 is
    // taken.
    const double next = t > 0 ? n + 1 : n - 1;
    const float step = shownValue(static_cast<std::int64_t>(next), rule);
    // The magnitudes are compared only when the next step shows with v's sign, which a negative
    // multiplier prevents.
    const bool sameSign = (step < 0) == (v < 0);
    return sameSign && std::fabs(v) >= std::fabs(step) ? next : n;
}

} // namespace

EncodedCell encodeValue(float v, int size, const CellRule& rule) {
    // Computed in long double, then rounded to float. A multiplier of 0 gives ±infinity, which
    // clamps to a limit, or NaN when v is 0.
    const auto t =
        static_cast<float>(std::pow(2.0L, static_cast<long double>(rule.bp)) *
                           static_cast<long double>(v) / static_cast<long double>(rule.mult));
    EncodedCell out;
    // NaN leaves the defaults: raw 0, not clamped, truncated 0.
    if (std::isnan(t))
        return out;
    const double n = truncatedStep(v, t, rule);
    const CellLimits limits = cellLimits(size, rule.isSigned);
    out.truncated = n;
    // Example: a signed byte with t = 200 truncates to 200, above 127, so raw is 127, clamped is
    // set, and truncated keeps 200.
    if (n < limits.low) {
        out.raw = limits.low;
        out.clamped = true;
    } else if (n > limits.high) {
        out.raw = limits.high;
        out.clamped = true;
    } else {
        out.raw = static_cast<std::int32_t>(n);
    }
    return out;
}

EncodedCell encodeText(std::string_view text, int size, const CellRule& rule) {
    return encodeValue(scanReal(text), size, rule);
}

// The first column found with a zero multiplier is reported. For Scalar and Table both columns
// share XMULT, so it is reported once.
std::optional<std::string> storeRefusal(const TagDef& tag) {
    for (int col = 0; col < 2; ++col) {
        const auto rule = cellRule(tag, col);
        if (!rule || rule->mult != 0.0f)
            continue;
        // YMULT is named only for column 1 of a Function; every other case is XMULT.
        const char* column = tag.type == kTypeFunction && col == 1 ? "YMULT" : "XMULT";
        return tag.name + ": its multiplier " + column +
               " reads 0; fix the multiplier in the definition before changing this tag";
    }
    return std::nullopt;
}

} // namespace calvane
