/*
 * Reports each place where a separator word stands between two pairs of words that all look like
 * idle speeds in rpm × 32. The hit is shown by the offset of its first speed, with the four speeds
 * in rpm. Positions advance one byte at a time, so hits can overlap or lie at odd offsets.
 */
#include "analysis/FindIdle.h"

#include "analysis/ImageCursor.h"
#include "util/Format.h"

#include <algorithm>
#include <array>

namespace calvane::analysis {

namespace {

constexpr std::uint16_t kRpmScale = 32;
constexpr std::uint16_t kLowestRpm = 500;
constexpr std::uint16_t kHighestRpm = 1000;

bool isSeparator(std::uint16_t word) {
    return word == 0x0133 || word == 0x019A || word == 0x0000;
}

bool isIdleSpeed(std::uint16_t word) {
    const int rpm = word / kRpmScale;
    // For example, 0x5780 (22400) is 700 rpm and passes. 0x3E80 (16000) is exactly 500 rpm and
    // fails, because the bounds are strict.
    return word % kRpmScale == 0 && rpm > kLowestRpm && rpm < kHighestRpm;
}

} // namespace

Report FindIdle(ImageBytes image, const std::filesystem::path& binPath) {
    Report report;
    report.file = "idle.txt";
    report.openViewer = false;
    report.text = binPath.string() + "\n\nPossible Idle Locations\n\n";
    const ImageCursor at(image);
    // The first speed starts 4 bytes before the separator and the last ends 6 bytes after it.
    for (std::size_t p = 4; p + 6 <= at.size(); ++p) {
        // The loop bounds keep all five words inside the image, so these dereferences hold.
        if (!isSeparator(*at.word(p)))
            continue;
        const std::array<std::uint16_t, 4> speeds = {*at.word(p - 4), *at.word(p - 2),
                                                     *at.word(p + 2), *at.word(p + 4)};
        if (!std::all_of(speeds.begin(), speeds.end(), isIdleSpeed))
            continue;
        // p - 4 is where the first speed begins, not where the separator is.
        report.text += strprintf("%05X i1=%f i2=%f i3=%f i4=%f\n", static_cast<unsigned>(p - 4),
                                 speeds[0] / double{kRpmScale}, speeds[1] / double{kRpmScale},
                                 speeds[2] / double{kRpmScale}, speeds[3] / double{kRpmScale});
    }
    return report;
}

} // namespace calvane::analysis
