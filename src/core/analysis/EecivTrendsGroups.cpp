/*
 * Splits a report into short pieces and files each piece under every calibration register it
 * mentions, so one piece can appear in several groups or in none. Groups follow the order of
 * kCalRegisters, and pieces keep report order.
 */
#include "analysis/EecivTrendsGroups.h"

#include "util/Format.h"

#include <algorithm>
#include <string_view>

namespace calvane::analysis {

namespace {

constexpr std::size_t kPieceLength = 79;

std::vector<std::string_view> piecesOf(std::string_view text) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        const std::size_t length =
            lineEnd < kPieceLength ? lineEnd + 1 : std::min(kPieceLength, text.size());
        pieces.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return pieces;
}

} // namespace

std::vector<RegisterGroup> groupByRegister(const std::string& report) {
    const std::vector<std::string_view> pieces = piecesOf(report);
    std::vector<RegisterGroup> groups;
    for (const int reg : kCalRegisters) {
        RegisterGroup group{strprintf("REG_%02X", reg), {}};
        const std::string bracketed = strprintf("[%02X]", reg);
        const std::string beforeComma = strprintf("%02X,", reg);
        for (std::string_view piece : pieces) {
            // These are plain, case-sensitive substring finds of uppercase hex forms.
            if (piece.find(group.name) == std::string_view::npos &&
                piece.find(bracketed) == std::string_view::npos &&
                piece.find(beforeComma) == std::string_view::npos)
                continue;
            if (piece.ends_with('\n'))
                piece.remove_suffix(1);
            group.lines.emplace_back(piece);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace calvane::analysis
