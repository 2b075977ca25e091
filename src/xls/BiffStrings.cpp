/*
 * Reads and checks BIFF8 Unicode strings. recordString decodes one string held inside a single
 * record. sharedStringStarts walks the SST data and its CONTINUE data with a Parts cursor, calling
 * checkOneString once per declared string. Each call checks one string, records where it starts
 * and leaves the cursor just after it. checkSharedStrings keeps only the number of starts.
 */
#include "BiffStrings.h"

#include "Utf16.h"
#include "util/Format.h"

namespace calvane::xls {

namespace {

constexpr std::uint8_t kWide = 0x01, kExtended = 0x04, kRich = 0x08;
constexpr std::uint8_t kKnownFlags = kWide | kExtended | kRich;

// A cursor over the table's records; crossing into the next record is explicit.
class Parts {
public:
    // Holds a reference to the caller's vector, which must outlive the cursor. m_index is the
    // current part and m_at is the offset within it.
    explicit Parts(const std::vector<std::span<const std::uint8_t>>& parts) : m_parts(parts) {}

    // Zero once the cursor is past the last part.
    std::size_t left() const {
        return m_index < m_parts.size() ? m_parts[m_index].size() - m_at : 0;
    }
    // On the last part it returns false and leaves the cursor where it is.
    bool nextPart() {
        if (m_index + 1 >= m_parts.size())
            return false;
        ++m_index;
        m_at = 0;
        return true;
    }
    std::pair<std::size_t, std::size_t> position() const { return {m_index, m_at}; }
    // Reads little-endian and never crosses into the next part, so callers check left() first.
    std::uint32_t take(std::size_t n) { // n ≤ 4, n ≤ left()
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < n; ++i)
            value |= std::uint32_t(m_parts[m_index][m_at + i]) << (8 * i);
        m_at += n;
        return value;
    }
    // Skips bytes that may run over into following records without a flag byte.
    bool skip(std::uint64_t n) {
        while (n > 0) {
            if (left() == 0 && !nextPart())
                return false;
            const std::size_t step = std::size_t(std::min<std::uint64_t>(n, left()));
            m_at += step;
            n -= step;
        }
        return true;
    }

private:
    const std::vector<std::span<const std::uint8_t>>& m_parts;
    std::size_t m_index = 0;
    std::size_t m_at = 0;
};

Status damaged(std::uint32_t index, const char* what) {
    return Status::failure(strprintf("the shared string %u %s", index, what));
}

Status checkOneString(Parts& parts, std::uint32_t index,
                      std::vector<std::pair<std::size_t, std::size_t>>& starts) {
    // A string that starts exactly at a part's end begins in the next part, with no extra flag
    // byte.
    if (parts.left() == 0 && !parts.nextPart())
        return damaged(index, "is missing");
    starts.push_back(parts.position());
    // The count and the flag byte must lie in one part.
    if (parts.left() < 3)
        return damaged(index, "has its header split between records");
    const std::uint32_t count = parts.take(2);
    std::uint8_t flags = std::uint8_t(parts.take(1));
    if (flags & ~kKnownFlags)
        return damaged(index, "has unknown flags");
    const std::size_t header = (flags & kRich ? 2 : 0) + (flags & kExtended ? 4 : 0);
    if (parts.left() < header)
        return damaged(index, "has its header split between records");
    const std::uint32_t runs = flags & kRich ? parts.take(2) : 0;
    const std::uint32_t extended = flags & kExtended ? parts.take(4) : 0;
    std::uint32_t remaining = count;
    bool continued = false;
    // For example, five two-byte characters with 7 bytes left take 3 characters (6 bytes). The 1
    // byte left cannot hold a character, so n becomes 0 and the string is refused. Only a fully
    // used part lets the string continue behind a new flag byte, whose width may differ.
    while (remaining > 0) {
        if (parts.left() == 0) {
            // FreeXL continues a string into the next record only.
            if (continued)
                return damaged(index, "runs over more than two records");
            continued = true;
            if (!parts.nextPart() || parts.left() == 0)
                return damaged(index, "is cut off");
            flags = std::uint8_t(parts.take(1));
            if (flags & ~kWide)
                return damaged(index, "continues with a wrong flag byte");
            continue;
        }
        const std::size_t width = flags & kWide ? 2 : 1;
        const std::size_t n = std::min<std::size_t>(remaining, parts.left() / width);
        if (n == 0)
            return damaged(index, "splits a character between records");
        parts.skip(n * width);
        remaining -= std::uint32_t(n);
    }
    // Its formatting runs and extended data lie in the record where its characters end.
    if (std::uint64_t(runs) * 4 + extended > parts.left())
        return damaged(index, "has formatting data past its record");
    parts.skip(std::uint64_t(runs) * 4 + extended);
    return Status::success();
}

} // namespace

// The formatting runs and extended data after the characters are neither read nor checked.
std::optional<std::string> recordString(const BiffRecord& record, std::size_t flagsAt,
                                        std::size_t count) {
    if (flagsAt >= record.size())
        return std::nullopt;
    const std::uint8_t flags = record.u8(flagsAt);
    if (flags & ~kKnownFlags)
        return std::nullopt;
    const std::size_t start = flagsAt + 1 + (flags & kRich ? 2 : 0) + (flags & kExtended ? 4 : 0);
    const std::size_t width = flags & kWide ? 2 : 1;
    // The division avoids overflow. With size 20, flagsAt 8 and two-byte characters, start is 9
    // and at most (20 - 9) / 2 = 5 characters fit.
    if (start > record.size() || count > (record.size() - start) / width)
        return std::nullopt;
    std::u16string units;
    units.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        units += width == 2 ? char16_t(record.u16(start + 2 * i)) : char16_t(record.u8(start + i));
    // FreeXL hands texts over as C strings; a text read here ends where FreeXL's would.
    return toUtf8(units.substr(0, units.find(u'\0')));
}

Result<std::uint32_t> checkSharedStrings(const std::vector<std::span<const std::uint8_t>>& parts) {
    Result<std::vector<std::pair<std::size_t, std::size_t>>> starts = sharedStringStarts(parts);
    if (!starts)
        return starts.status();
    return static_cast<std::uint32_t>(starts->size());
}

Result<std::vector<std::pair<std::size_t, std::size_t>>>
sharedStringStarts(const std::vector<std::span<const std::uint8_t>>& parts) {
    // The 8-byte header holds the total uses at 0, then the number of distinct strings at 4; both
    // lie in the first part.
    if (parts.empty() || parts[0].size() < 8)
        return Status::failure("the shared string table is cut off");
    std::uint64_t bytes = 0;
    for (const auto& part : parts)
        bytes += part.size();
    Parts cursor(parts);
    cursor.take(4); // total uses, which nothing needs
    const std::uint32_t unique = cursor.take(4);
    // Each string takes at least a 2-byte count and a flag byte, so 1,000 strings need 3,000 bytes
    // after the header; this also bounds the reserve below. Subtracting 8 cannot wrap, because the
    // first part alone has at least 8 bytes.
    if (std::uint64_t(unique) * 3 > bytes - 8)
        return Status::failure(strprintf("the shared string table claims %u strings in %llu bytes",
                                         unique, static_cast<unsigned long long>(bytes)));
    std::vector<std::pair<std::size_t, std::size_t>> starts;
    starts.reserve(unique);
    for (std::uint32_t i = 0; i < unique; ++i)
        if (Status checked = checkOneString(cursor, i, starts); !checked)
            return checked;
    // Bytes after the last string are not checked.
    return starts;
}

} // namespace calvane::xls
