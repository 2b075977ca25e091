/*
 * Decides how the XML parser should decode an XDF file, and converts UTF-8 text to Windows-1252
 * for definition cells. xdfParserEncoding first tells UTF-16 from 8-bit text by a byte-order mark
 * or the zero byte of the first character. It refuses files that do not start with '<' or that
 * hold NUL bytes, and only then falls back on isValidUtf8. isValidUtf8 and utf8ToWindows1252 both
 * rest on decodeAt, which checks one sequence and reports its length so the callers can step on.
 */
#include "XdfEncoding.h"

#include <algorithm>
#include <array>
#include <optional>

namespace calvane {

namespace {

bool isBlank(std::uint32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

Status binaryRefusal(const std::string& fileName) {
    return Status::failure(fileName +
                           " is a binary XDF file; save it as XML first (in the XDF editor: "
                           "save as XML), then import that file");
}

// The first character after blanks of UTF-16 code units from `at` on.
std::uint32_t firstUtf16Char(std::span<const std::uint8_t> bytes, std::size_t at, bool little) {
    // Units are read in pairs from `at`, and a trailing odd byte is never read. Text made only of
    // blanks gives 0, which the caller treats as not '<'.
    for (; at + 1 < bytes.size(); at += 2) {
        const std::uint32_t unit =
            little ? bytes[at] | (bytes[at + 1] << 8) : (bytes[at] << 8) | bytes[at + 1];
        if (!isBlank(unit))
            return unit;
    }
    return 0;
}

bool declaresEncoding(std::span<const std::uint8_t> bytes, std::size_t at) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + at,
                                bytes.size() - at);
    if (!text.starts_with("<?xml"))
        return false;
    // Only the declaration up to "?>" is searched, so the word encoding later in the document does
    // not count. Without "?>", the rest of the text is searched.
    const auto end = text.find("?>");
    return text.substr(0, end).find("encoding") != std::string_view::npos;
}

} // namespace

Result<std::string> xdfParserEncoding(std::span<const std::uint8_t> bytes,
                                      const std::string& fileName) {
    if (bytes.empty())
        return Status::failure(fileName + " is empty");
    auto starts = [&](std::initializer_list<std::uint8_t> mark) {
        return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
    };
    // Without a mark, the zero byte of the first character gives the order: '<' then 0 is
    // little-endian, 0 then '<' is big-endian.
    const bool utf16le =
        starts({0xFF, 0xFE}) || (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0);
    const bool utf16be =
        starts({0xFE, 0xFF}) || (bytes.size() >= 2 && bytes[0] == 0 && bytes[1] != 0);
    if (utf16le || utf16be) {
        const bool marked = starts({0xFF, 0xFE}) || starts({0xFE, 0xFF});
        if (firstUtf16Char(bytes, marked ? 2 : 0, utf16le) != '<')
            return binaryRefusal(fileName);
        // The parser reads the mark itself; without one it must be told.
        return std::string(marked ? "" : utf16le ? "UTF-16LE" : "UTF-16BE");
    }
    const bool utf8Mark = starts({0xEF, 0xBB, 0xBF});
    const std::size_t at = utf8Mark ? 3 : 0;
    if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end())
        return binaryRefusal(fileName);
    const auto first = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(),
                                    [](std::uint8_t b) { return !isBlank(b); });
    if (first == bytes.end() || *first != '<')
        return binaryRefusal(fileName);
    // Example: a file starting "<XDFFORMAT>" with no declaration and a lone 0xE9 byte between
    // letters in a title is not valid UTF-8, so it is read as Windows-1252.
    if (utf8Mark || declaresEncoding(bytes, static_cast<std::size_t>(first - bytes.begin())))
        return std::string();
    return std::string(isValidUtf8(bytes) ? "UTF-8" : "WINDOWS-1252");
}

namespace {

// The sequence length a lead byte announces, 0 for a byte that cannot start one.
int sequenceLength(std::uint8_t lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The code point of the sequence at `at`, or none when it is not well-formed UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
std::optional<std::uint32_t> decodeAt(std::span<const std::uint8_t> bytes, std::size_t at,
                                      int& length) {
    length = sequenceLength(bytes[at]);
    if (length == 0 || at + static_cast<std::size_t>(length) > bytes.size())
        return std::nullopt;
    if (length == 1)
        return bytes[at];
    // Example: C3 A9 gives 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9. The table of
    // smallest values per length rejects overlong forms, such as E0 80 80 for 0.
    std::uint32_t cp = bytes[at] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const std::uint8_t b = bytes[at + static_cast<std::size_t>(i)];
        if ((b & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr std::array<std::uint32_t, 5> smallest = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[static_cast<std::size_t>(length)] || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    return cp;
}

// Windows-1252 0x80..0x9F; 0 where the code page has no character.
constexpr std::array<std::uint16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char windows1252Of(std::uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    // A code point found at index i of the table becomes byte 0x80 + i. Zero entries are skipped,
    // so an unused position never matches.
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == cp)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

bool isValidUtf8(std::span<const std::uint8_t> bytes) {
    int length = 0;
    for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(length))
        if (!decodeAt(bytes, at, length))
            return false;
    return true;
}

std::string utf8ToWindows1252(std::string_view utf8) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(utf8.data()),
                                              utf8.size());
    std::string out;
    out.reserve(utf8.size());
    int length = 0;
    // Each well-formed sequence becomes one byte, so the output is never longer than the input. A
    // bad byte becomes '?' and only that byte is skipped. Example: "caf", 0xE9, "t" gives "caf?t",
    // since 0xE9 announces three bytes that are not there.
    for (std::size_t at = 0; at < bytes.size();
         at += static_cast<std::size_t>(std::max(length, 1))) {
        const auto cp = decodeAt(bytes, at, length);
        out.push_back(cp ? windows1252Of(*cp) : '?');
        if (!cp)
            length = 1;
    }
    return out;
}

} // namespace calvane
