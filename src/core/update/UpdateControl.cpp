/*
 * Reads and writes the update control text: a fixed format line, one version line, and one line
 * per file with its name, size, SHA-256 and optional mode. parseUpdateControl walks the bytes row
 * by row, stripping a CR and skipping blanks and '#' comments. Every row that is not the version
 * line goes to parseUpdateFileFields, which consumes key=value fields in a fixed order through
 * takeField. The validators bound each length before a number is built from it.
 * formatUpdateControl and formatUpdateFileFields emit the same fields in the same order, with the
 * mode as four octal digits.
 */
#include "UpdateControl.h"

#include "util/Format.h"

#include <algorithm>
#include <optional>
#include <set>

namespace calvane {

namespace {

// Limits for isPlainUpdateFileName and isUpdateVersion; nine digits keep every version number
// below 10^9.
constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxVersionParts = 8;
constexpr std::size_t kMaxVersionDigits = 9;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal digits are handled first. OR-ing 0x20 folds 'A'-'F' onto 'a'-'f', so either case gives
// 10 to 15; for example 'C' becomes 'c', which gives 12. Any other character gives nullopt.
std::optional<int> hexDigitValue(char c) {
    if (isDigit(c))
        return c - '0';
    const char lower = static_cast<char>(c | 0x20);
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return std::nullopt;
}

// Splits at every dot and keeps empty pieces, so "3..1" gives "3", "", "1" and "3." gives "3", "".
// isUpdateVersion can then refuse them. An empty input gives one empty piece.
std::vector<std::string_view> splitVersion(std::string_view version) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = version.find('.', start);
        // For the last piece the length is npos, which substr takes as "to the end".
        parts.push_back(version.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

// At most 12 digits, so the value stays below 10^12 and cannot overflow 64 bits; the caller
// compares it with kUpdateFileMaxBytes. Leading zeros pass, so "007" is 7.
std::optional<std::uint64_t> parseSize(std::string_view text) {
    if (text.empty() || text.size() > 12 || !std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return value;
}

// Needs exactly 32 bytes, that is 64 hex digits. 63 digits fail in parseHexBytes because the count
// is odd; 62 digits fail the size check.
std::optional<Sha256Digest> parseDigest(std::string_view text) {
    const auto bytes = parseHexBytes(text);
    Sha256Digest digest{};
    if (!bytes || bytes->size() != digest.size())
        return std::nullopt;
    std::copy(bytes->begin(), bytes->end(), digest.begin());
    return digest;
}

// Up to four octal digits, so "0755" parses to 493. Four digits can reach 07777, which the check
// below cuts to 0777, so "1755" is refused.
std::optional<std::uint16_t> parseMode(std::string_view text) {
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '7'; }))
        return std::nullopt;
    unsigned value = 0;
    for (char c : text)
        value = value * 8 + static_cast<unsigned>(c - '0');
    // Only read, write and execute bits: no set-user-ID program comes through an update.
    if (value > 0777)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Always four digits, from shifts 9, 6, 3 and 0: 0755 gives "0755", which parseMode reads back.
std::string octal(std::uint16_t mode) {
    std::string text;
    for (int shift = 9; shift >= 0; shift -= 3)
        text += static_cast<char>('0' + ((mode >> shift) & 7));
    return text;
}

// "key=value" at the start of text; the value runs to the next blank.
std::optional<std::string_view> takeField(std::string_view& text, std::string_view key) {
    // The key must be followed directly by '=', so "sizex=1" does not match "size"; the length
    // test keeps text[key.size()] in range. On success text moves past the value and one blank, so
    // fields are read left to right; on failure text is unchanged. A second blank between fields
    // makes the next takeField fail.
    if (text.substr(0, key.size()) != key || text.size() <= key.size() || text[key.size()] != '=')
        return std::nullopt;
    text.remove_prefix(key.size() + 1);
    const std::size_t end = text.find(' ');
    const std::string_view value = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return value;
}

Status lineFailure(std::size_t line, const std::string& defect) {
    return Status::failure(std::string(kUpdateControlName) + " line " + std::to_string(line) +
                           ": " + defect);
}

// Adds the line number to parseUpdateFileFields' message, which has none.
Result<UpdateFileEntry> parseFileLine(std::string_view rest, std::size_t line) {
    auto entry = parseUpdateFileFields(rest);
    if (!entry)
        return lineFailure(line, entry.message());
    return entry;
}

} // namespace

// A leading dot is refused, so ".", ".." and the updater's dot-named folders can never be listed;
// dots inside a name are allowed.
bool isPlainUpdateFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
               c == '_' || c == '+' || c == '-';
    });
}

// The length is checked before splitting. Eight parts of nine digits plus seven dots take 79
// characters, so a longer string could never pass and is refused without building the parts.
bool isUpdateVersion(std::string_view version) {
    if (version.empty() || version.size() > kMaxVersionParts * (kMaxVersionDigits + 1))
        return false;
    const auto parts = splitVersion(version);
    if (parts.size() > kMaxVersionParts)
        return false;
    return std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
        return !part.empty() && part.size() <= kMaxVersionDigits &&
               std::all_of(part.begin(), part.end(), isDigit);
    });
}

// Compares the numbers position by position and pads the shorter list with 0. For "3.1" against
// "3.0.12" the second number decides, 1 > 0, and the result is 1. "3.1" against "3.1.0" runs out
// of differences and gives 0.
int compareUpdateVersions(std::string_view a, std::string_view b) {
    const auto left = splitVersion(a);
    const auto right = splitVersion(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const long x = i < left.size() ? scanInt(left[i]) : 0;
        const long y = i < right.size() ? scanInt(right[i]) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// An odd length is refused up front, so hex[i + 1] is always in range. An empty string gives an
// empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const auto high = hexDigitValue(hex[i]);
        const auto low = hexDigitValue(hex[i + 1]);
        if (!high || !low)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*high * 16 + *low));
    }
    return bytes;
}

// Two lowercase digits per byte, 64 in all.
std::string sha256Hex(const Sha256Digest& digest) {
    std::string text;
    for (std::uint8_t byte : digest)
        text += strprintf("%02x", byte);
    return text;
}

Result<UpdateControl> parseUpdateControl(std::span<const std::uint8_t> bytes) {
    // Refused before any scanning, so the work stays bounded by kUpdateControlMaxBytes.
    if (bytes.size() > kUpdateControlMaxBytes)
        return Status::failure(std::string(kUpdateControlName) + ": larger than " +
                               std::to_string(kUpdateControlMaxBytes) + " bytes");
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A NUL byte anywhere marks the input as binary.
    if (text.find('\0') != std::string_view::npos)
        return Status::failure(std::string(kUpdateControlName) + ": not a text file");

    UpdateControl control;
    bool formatSeen = false;
    bool versionSeen = false;
    std::set<std::string> names;
    std::size_t start = 0;
    // line starts at 1 and rises for every row, skipped ones included, so messages count rows as
    // an editor does. A final newline ends the loop without adding an empty row.
    for (std::size_t line = 1; start < text.size(); ++line) {
        const std::size_t end = text.find('\n', start);
        std::string_view row =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        // Strips one CR so that CR LF files parse like LF ones.
        if (!row.empty() && row.back() == '\r')
            row.remove_suffix(1);

        // The format line is checked before blanks and comments are skipped, so it must be the
        // very first row; a leading blank line or comment is refused.
        if (!formatSeen) {
            if (row != kUpdateControlFormatLine)
                return lineFailure(line, "expected \"" + std::string(kUpdateControlFormatLine) +
                                             "\" (not an update control file of this format)");
            formatSeen = true;
            continue;
        }
        if (row.empty() || row.front() == '#')
            continue;
        // A row starting with "version=" is the version line, and anything left after its value is
        // refused. Every other row must be a file line.
        if (const auto version = takeField(row, "version")) {
            if (versionSeen)
                return lineFailure(line, "a second version line");
            if (!isUpdateVersion(*version) || !row.empty())
                return lineFailure(line, "the version is not dotted decimal numbers");
            control.version = std::string(*version);
            versionSeen = true;
            continue;
        }
        auto entry = parseFileLine(row, line);
        if (!entry)
            return entry.status();
        // Names that differ only in case are one file on a case-insensitive disk.
        if (!names.insert(toLower(entry->name)).second)
            return lineFailure(line, entry->name + " is listed twice");
        // Files keep the order they are listed in.
        control.files.push_back(std::move(*entry));
    }
    // Empty input never enters the loop, so formatSeen stays false.
    if (!formatSeen)
        return Status::failure(std::string(kUpdateControlName) + ": empty");
    if (!versionSeen)
        return Status::failure(std::string(kUpdateControlName) + ": no version line");
    if (control.files.empty())
        return Status::failure(std::string(kUpdateControlName) + ": lists no file");
    return control;
}

// Fields are taken in the fixed order file, size, sha256. Each takeField advances rest, so a
// missing or reordered field fails at that point. The name in the message is cut to
// kMaxNameLength.
Result<UpdateFileEntry> parseUpdateFileFields(std::string_view rest) {
    UpdateFileEntry entry;
    const auto name = takeField(rest, "file");
    if (!name)
        return Status::failure("expected file=NAME");
    if (!isPlainUpdateFileName(*name))
        return Status::failure("\"" + std::string(name->substr(0, kMaxNameLength)) +
                               "\" is not a plain file name of the program folder");
    entry.name = std::string(*name);
    const auto size = takeField(rest, "size");
    const auto sizeValue = size ? parseSize(*size) : std::nullopt;
    if (!sizeValue)
        return Status::failure("expected size=BYTES after the file name");
    if (*sizeValue > kUpdateFileMaxBytes)
        return Status::failure("the size of " + entry.name + " is larger than any program file");
    entry.size = *sizeValue;
    const auto hex = takeField(rest, "sha256");
    const auto digest = hex ? parseDigest(*hex) : std::nullopt;
    if (!digest)
        return Status::failure("expected sha256= and 64 hexadecimal digits after the size");
    entry.sha256 = *digest;
    // After the three fixed fields, each remaining token must be KEY=VALUE with a non-empty key
    // and '=' before the next blank. Unknown keys are consumed and ignored, and a repeated mode
    // replaces the earlier one. For example "mode=0755 arch=x86" sets mode 493 and skips arch.
    while (!rest.empty()) {
        const std::size_t equals = rest.find('=');
        const std::size_t blank = rest.find(' ');
        if (equals == 0 || equals == std::string_view::npos || equals > blank)
            return Status::failure("unexpected text after the SHA-256");
        const std::string key(rest.substr(0, equals));
        const auto value = takeField(rest, key);
        if (key != "mode")
            continue;
        entry.mode = value ? parseMode(*value) : std::nullopt;
        if (!entry.mode)
            return Status::failure("the mode of " + entry.name +
                                   " is not octal permission bits from 0 to 0777");
    }
    return entry;
}

// The mode is written only when it is present, so an entry without one parses back without one.
std::string formatUpdateFileFields(const UpdateFileEntry& file) {
    return "file=" + file.name + " size=" + std::to_string(file.size) +
           " sha256=" + sha256Hex(file.sha256) +
           (file.mode ? " mode=" + octal(*file.mode) : std::string());
}

// Writes the format line, the version and the files, with no comments or blank lines.
std::string formatUpdateControl(const UpdateControl& control) {
    std::string text = std::string(kUpdateControlFormatLine) + "\n";
    text += "version=" + control.version + "\n";
    for (const UpdateFileEntry& file : control.files)
        text += formatUpdateFileFields(file) + "\n";
    return text;
}

} // namespace calvane
