#include "analysis/FindWot.h"

#include "analysis/ImageCursor.h"
#include "util/Format.h"

#include <algorithm>
#include <array>

namespace calvane::analysis {

namespace {

// Both passes stop where the last word of a group of three would end.
constexpr std::size_t kGroupSpan = 6;

// Shift speeds in rpm × 4.
constexpr unsigned kRpmScale = 4;
bool isShiftRpm(std::uint16_t word) {
    const double rpm = word / double{kRpmScale};
    return word % (10 * kRpmScale) == 0 && rpm > 4100 && rpm < 6400;
}

// Shift speeds in mph × 2.
constexpr double kMphScale = 2;
bool isShiftMph(std::uint8_t byte) {
    const double mph = byte / kMphScale;
    return mph >= 80 && mph <= 127.5;
}

void listRpmGroups(const ImageCursor& at, std::string& out) {
    for (std::size_t p = 0; p + kGroupSpan <= at.size(); ++p) {
        const std::array<std::uint16_t, 3> words = {*at.word(p), *at.word(p + 2), *at.word(p + 4)};
        if (!std::all_of(words.begin(), words.end(), isShiftRpm))
            continue;
        for (std::size_t k = 0; k < words.size(); ++k)
            out += strprintf(k + 1 < words.size() ? "%04X %f\n" : "%04X %f\n\n",
                             static_cast<unsigned>(p + 2 * k), words[k] / double{kRpmScale});
        // The next group is looked for from the last word's high byte on.
        p += 4;
    }
}

void listMphGroups(const ImageCursor& at, std::string& out) {
    for (std::size_t p = 0; p + kGroupSpan <= at.size(); ++p) {
        const std::array<std::uint8_t, 4> bytes = {*at.byte(p), *at.byte(p + 1), *at.byte(p + 2),
                                                   *at.byte(p + 3)};
        // The third is 1 mph above the second.
        if (bytes[2] / kMphScale != bytes[1] / kMphScale + 1 ||
            !std::all_of(bytes.begin(), bytes.end(), isShiftMph))
            continue;
        for (std::size_t k = 0; k < bytes.size(); ++k)
            out += strprintf(k + 1 < bytes.size() ? "%04X %f\n" : "%04X %f\n\n",
                             static_cast<unsigned>(p + k), bytes[k] / kMphScale);
    }
}

} // namespace

Report FindWotShiftPoints(ImageBytes image) {
    Report report;
    report.file = "revs.txt";
    report.openViewer = false;
    const ImageCursor at(image);
    listRpmGroups(at, report.text);
    listMphGroups(at, report.text);
    return report;
}

} // namespace calvane::analysis
