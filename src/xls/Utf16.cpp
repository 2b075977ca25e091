/*
 * Converts text between UTF-8 and UTF-16 without ever failing. A decoder takes one code point at a
 * time from UTF-8, and toUtf16 writes each as one unit or a surrogate pair; toUtf8 joins pairs
 * back and encodes each code point. Malformed input in either direction becomes U+FFFD, so valid
 * text survives a round trip unchanged.
 */
#include "Utf16.h"

#include <cstdint>

namespace calvane::xls {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point from the front of `text`, advancing it; malformed bytes give U+FFFD and
// consume one byte.
char32_t takeCodePoint(std::string_view& text) {
    // Bytes are read unsigned so that the masks below see 0x80 to 0xFF rather than negative chars.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        text.remove_prefix(1);
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        text.remove_prefix(1);
        return kReplacement;
    }
    // A sequence cut off at the end consumes only its lead byte; the bytes after it are then
    // decoded on their own.
    if (text.size() < length) {
        text.remove_prefix(1);
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            // Only the lead is consumed: for E2 82 41 the 0x82 then yields a second U+FFFD, and
            // the 41 still comes out as 'A'.
            text.remove_prefix(1);
            return kReplacement;
        }
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // This rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values past
    // U+10FFFF and encoded surrogates.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        text.remove_prefix(1);
        return kReplacement;
    }
    text.remove_prefix(length);
    return value;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    // No code point needs more UTF-16 units than it has UTF-8 bytes, so this reservation is never
    // exceeded.
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const char32_t c = takeCodePoint(utf8);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // For U+1F600, subtracting 0x10000 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        // A high surrogate is joined only with a low one that follows it directly; any other
        // surrogate is replaced on its own.
        if (isHighSurrogate(u) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

} // namespace calvane::xls
