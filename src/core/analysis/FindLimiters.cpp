#include "analysis/FindLimiters.h"

#include "analysis/FinderFrame.h"
#include "analysis/ImageCursor.h"
#include "util/Format.h"

#include <array>
#include <utility>

namespace calvane::analysis {

namespace {

constexpr std::uint8_t kLoadImmediate = 0xA1;
// The code around the speed limiter: byte values at fixed distances from its first load.
constexpr std::array<std::pair<std::size_t, std::uint8_t>, 5> kLimiterCode = {
    {{0, kLoadImmediate}, {22, 0xD1}, {35, 0x18}, {54, 0xD1}, {104, kLoadImmediate}}};
// How far back from it the rpm limiter's load is looked for.
constexpr std::size_t kRpmLoadWindow = 254;
constexpr std::uint32_t kBankStart = 0x2000;

std::optional<std::size_t> limiterCode(const ImageCursor& at) {
    for (std::size_t p = 0; p + kLimiterCode.back().first < at.size(); ++p) {
        bool matches = true;
        for (const auto& [distance, value] : kLimiterCode)
            matches = matches && at.byte(p + distance) == value;
        if (matches)
            return p;
    }
    return std::nullopt;
}

// The earliest load-immediate from p − 254 (or the start of the image) up to p, which holds one.
std::size_t rpmLoad(const ImageCursor& at, std::size_t p) {
    const std::size_t from = p > kRpmLoadWindow ? p - kRpmLoadWindow : 0;
    return *at.find(kLoadImmediate, from);
}

// The table a load-immediate names, as an image offset of the calibration bank. Both loads lie
// well before the end of the matched code, so their operand is always there.
std::string tableOf(const ImageCursor& at, std::size_t load, std::uint32_t shift) {
    const std::uint16_t word = *at.word(load + 1);
    if (word < kBankStart)
        return strprintf("%04X (RAM, not in the image)", word);
    const std::uint32_t address = word - kBankStart + shift;
    if (address >= at.size())
        return strprintf("%04X %s", address, kBeyondImage);
    return strprintf("%04X", address);
}

} // namespace

Report FindTorqueAndSpeedLimiters(ImageBytes image) {
    Report report;
    report.file = "spdtrq.txt";
    report.openViewer = false;
    const ImageCursor at(image);
    const std::optional<std::size_t> p = limiterCode(at);
    if (!p) {
        report.text = "No torque and speed limiter code found.\n";
        return report;
    }
    const std::uint32_t shift = bankOneShift(image);
    report.text = "Speed Vs Torque: " + tableOf(at, *p, shift) + "\n";
    report.text += "RPM Vs Torque  : " + tableOf(at, rpmLoad(at, *p), shift) + "\n";
    return report;
}

} // namespace calvane::analysis
