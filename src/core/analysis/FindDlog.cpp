/*
 * Finds the first run of three-byte entries whose leading bytes form one of two channel sequences.
 * It then lists twelve entries from there as channel byte and storage word.
 */
#include "analysis/FindDlog.h"

#include "analysis/ImageCursor.h"
#include "util/Format.h"

#include <initializer_list>

namespace calvane::analysis {

namespace {

constexpr std::size_t kEntrySize = 3;
constexpr int kEntriesListed = 12;

// Whether the entries from p on start with these channel bytes.
bool channelsStartWith(const ImageCursor& at, std::size_t p, std::initializer_list<int> channels) {
    std::size_t k = p;
    for (const int channel : channels) {
        // A byte past the image compares unequal, so a run cut off by the image's end does not
        // match.
        if (at.byte(k) != channel)
            return false;
        k += kEntrySize;
    }
    return true;
}

std::optional<std::size_t> firstChannelList(const ImageCursor& at) {
    // At each position both sequences are tried, so the earliest position wins whichever sequence
    // it holds.
    for (std::size_t p = 0; p < at.size(); ++p)
        if (channelsStartWith(at, p, {0, 1, 2, 3, 4}) || channelsStartWith(at, p, {0, 2, 3, 6}))
            return p;
    return std::nullopt;
}

} // namespace

Report FindDlogAdChannels(ImageBytes image, const std::filesystem::path& binPath) {
    Report report;
    report.file = "dlog.txt";
    report.text = "A/D Raw Channels sequence of read\n" + binPath.string() + "\n\n";
    const ImageCursor at(image);
    const std::optional<std::size_t> first = firstChannelList(at);
    // With no match the report holds only its heading.
    if (!first)
        return report;
    for (int n = 0; n < kEntriesListed; ++n) {
        // Entry n starts at first + 3n; entry 2, for example, starts at first + 6. Its storage
        // word is at k + 1 and k + 2.
        const std::size_t k = *first + static_cast<std::size_t>(n) * kEntrySize;
        const std::optional<std::uint16_t> storage = at.word(k + 1);
        if (!storage) {
            report.text += strprintf("Addr: %04X (beyond the image)\n", static_cast<unsigned>(k));
            break;
        }
        // Once the word at k + 1 fits, byte k does too, so dereferencing it is covered.
        report.text += strprintf("Addr: %04X Param: %02X Param Reg Storage: %04X\n",
                                 static_cast<unsigned>(k), *at.byte(k), *storage);
    }
    return report;
}

} // namespace calvane::analysis
