/*
 * Scans an image for tables. LOCATE looks for fill markers, FIND RANGE and DATA BY BP? look for
 * converted values, and FIND IN matches a byte block in another image. The value searches walk the
 * elements through forEachElement and convert each one with converted. A position is kept only
 * when it passes a DataRange, which may learn its bounds during the scan, and the AddressRange
 * from addressRange. Each search fills a SearchResult with hex addresses and, for the value and
 * block searches, the lap text.
 */
#include "explorer/ExplorerSearch.h"

#include "util/Format.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace calvane::explorer {

namespace {

constexpr const char* kLocateRows = "1500";
constexpr std::size_t kLocateStep = 2;
// Images longer than one bank: an address range without a start begins at bank 1's slot.
constexpr std::uint32_t kBankOneSlot = 0xE000;
constexpr int kLowestBinaryPoint = -15;
constexpr int kHighestBinaryPoint = 30;

// The all-ones value of the type's width, halved when signed, which is the type's largest positive
// value.
std::uint32_t markerOf(ElementKind kind) {
    if (kind.size == 2)
        return kind.isSigned ? 0x7FFF : 0xFFFF;
    return kind.isSigned ? 0x7F : 0xFF;
}

// The first and last address a range search lists.
struct AddressRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    bool contains(std::size_t p) const { return p >= first && p <= last; }
};

AddressRange addressRange(const ExplorerFields& fields, std::size_t imageSize) {
    const bool longImage = imageSize > kBankOneSlot;
    AddressRange range;
    // A missing start, or one that reads as 0, becomes 0xE000 for images longer than 0xE000 bytes;
    // shorter images start at 0. An empty end is the image size, and the end is inclusive.
    range.first = fields.dr1.empty() ? (longImage ? kBankOneSlot : 0) : scanHex(fields.dr1);
    if (range.first == 0 && longImage)
        range.first = kBankOneSlot;
    range.last = fields.dr2.empty() ? imageSize : scanHex(fields.dr2);
    return range;
}

// A data range; 0 to 0 is taken from the first value that meets it.
struct DataRange {
    double low = 0;
    double high = 0;
    bool admits(double value) {
        // The bounds are taken from the first value seen. While that value is 0 they stay 0 to 0
        // and are set again by the next value, so the first non-zero value fixes both.
        if (low == 0 && high == 0)
            low = high = value;
        return low <= value && value <= high;
    }
};

// Every element position inside the image, with the element there and the one after it
// (0 when that one would lie past the end), both unsigned.
void forEachElement(ImageBytes image, std::size_t size,
                    const std::function<void(std::size_t, std::uint32_t, std::uint32_t)>& visit) {
    // Elements are read unsigned whatever the type's sign, so a signed byte FF reads as 255.
    const ElementKind kind{static_cast<int>(size), false};
    for (std::size_t p = 0; p + size <= image.size(); p += size) {
        const auto first = static_cast<std::uint32_t>(readElement(image, p, kind));
        // The pair needs 2 × size bytes, so at the last element the second value is 0.
        const std::uint32_t next =
            p + 2 * size <= image.size()
                ? static_cast<std::uint32_t>(readElement(image, p + size, kind))
                : 0;
        visit(p, first, next);
    }
}

double converted(std::uint32_t raw, int binaryPoint, double multiplier) {
    // The raw value times 2^-bp times the multiplier: raw 200, bp 1 and multiplier 14.7 give 100 ×
    // 14.7 = 1470.
    return std::ldexp(double(raw), -binaryPoint) * multiplier;
}

} // namespace

SearchResult locate(ImageBytes image, ExplorerFields& fields) {
    SearchResult result;
    fields.rows = kLocateRows;
    const ElementKind kind = elementKind(fields.data_type);
    const ElementKind unsignedKind{kind.size, false};
    // The element is read unsigned and compared with the marker: for "1 Signed Byte" a byte 7F
    // matches and FF does not.
    const auto marker = static_cast<std::int32_t>(markerOf(kind));
    // The step is two bytes whatever the element size, so 1-byte markers at odd positions are not
    // listed.
    for (std::size_t p = 0; p + static_cast<std::size_t>(kind.size) <= image.size();
         p += kLocateStep)
        if (readElement(image, p, unsignedKind) == marker)
            result.addresses.push_back(hexAddr(static_cast<std::uint32_t>(p)));
    if (!result.addresses.empty())
        fields.address = result.addresses.front();
    return result;
}

SearchResult findRange(ImageBytes image, const ExplorerFields& fields) {
    SearchResult result;
    const int cols = static_cast<int>(scanInt(fields.cols));
    if (cols != 1 && cols != 2)
        return result; // the ranges describe one value or a pair, nothing else
    const std::size_t size = static_cast<std::size_t>(elementKind(fields.data_type).size);
    const int xbp = static_cast<int>(scanInt(fields.xbp));
    const int ybp = static_cast<int>(scanInt(fields.ybp));
    const double multiplier = fieldReal(fields.multiplier);
    DataRange first{fieldReal(fields.l1), fieldReal(fields.l2)};
    const double low2 = fieldReal(fields.l3);
    const double high2 = fieldReal(fields.l4);
    const AddressRange range = addressRange(fields, image.size());

    forEachElement(image, size, [&](std::size_t p, std::uint32_t e1, std::uint32_t e2) {
        const double c1 = converted(e1, xbp, multiplier);
        const double c2 = converted(e2, ybp, multiplier);
        // A position is listed only when its first value lies in Data Range1 and the position lies
        // inside the address range.
        if (!first.admits(c1) || !range.contains(p))
            return;
        if (cols == 1) {
            result.lapText += strprintf("Addr: %04X Data: %04X Conv: %f\n", unsigned(p), e1, c1);
        } else {
            // With two columns, the following element, converted with ybp, must also lie in Data
            // Range2, both ends inclusive.
            if (c2 < low2 || c2 > high2)
                return;
            result.lapText += strprintf("Addr: %04X Data: %04X Conv: %f  --  %04X Conv: %f\n",
                                        unsigned(p), e1, c1, e2, c2);
        }
        result.addresses.push_back(hexAddr(static_cast<std::uint32_t>(p)));
    });
    return result;
}

SearchResult dataByBinaryPoint(ImageBytes image, const ExplorerFields& fields) {
    SearchResult result;
    const std::size_t size = static_cast<std::size_t>(elementKind(fields.data_type).size);
    const double multiplier = fieldReal(fields.multiplier);
    DataRange first{fieldReal(fields.l1), fieldReal(fields.l2)};
    const AddressRange range = addressRange(fields, image.size());

    forEachElement(image, size, [&](std::size_t p, std::uint32_t e1, std::uint32_t) {
        // Each of the 46 binary points is tried separately, so one position can appear several
        // times, both in the list and in the lap text.
        for (int bp = kLowestBinaryPoint; bp <= kHighestBinaryPoint; ++bp) {
            const double c = converted(e1, bp, multiplier);
            if (!first.admits(c) || !range.contains(p))
                continue;
            result.addresses.push_back(hexAddr(static_cast<std::uint32_t>(p)));
            result.lapText +=
                strprintf("Addr: %04X Data: %04X BP: %d Conv: %f\n", unsigned(p), e1, bp, c);
        }
    });
    return result;
}

SearchResult findIn(ImageBytes image, const ExplorerFields& fields, ImageBytes other) {
    SearchResult result;
    // Negative rows or cols count as 0, and the 64-bit product keeps 32767 × 32767 × 2 from
    // overflowing.
    const std::uint64_t count = std::uint64_t(std::max(0L, scanInt(fields.rows))) *
                                std::uint64_t(std::max(0L, scanInt(fields.cols))) *
                                std::uint64_t(elementKind(fields.data_type).size);
    const std::uint64_t start = addressOf(fields);
    // start + count is compared in 64 bits, so a large address cannot wrap around.
    if (count == 0 || start + count > image.size())
        return result;
    const auto block = image.subspan(start, count);
    const std::boyer_moore_horspool_searcher searcher(block.begin(), block.end());
    // Every position where the whole block fits, including the last one.
    for (auto from = other.begin();;) {
        const auto found = std::search(from, other.end(), searcher);
        if (found == other.end())
            break;
        const auto p = static_cast<unsigned>(found - other.begin());
        result.lapText += strprintf("Found at Addr: %6X\n", p);
        result.addresses.push_back(strprintf("%06X", p));
        // Resuming one byte after a match also lists overlapping matches: the block 00 00 in 00 00
        // 00 is found at 0 and at 1.
        from = found + 1;
    }
    return result;
}

} // namespace calvane::explorer
