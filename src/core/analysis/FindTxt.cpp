/*
 * Copies from a text every line piece that holds one of the chosen filter's strings, reading
 * pieces of at most 79 characters through forEachLinePiece.
 */
#include "analysis/FindTxt.h"

#include "analysis/LinePieces.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace calvane::analysis {

namespace {

struct FilterStrings {
    const char* file;
    std::vector<std::string_view> strings;
};

FilterStrings stringsOf(TxtFilter filter) {
    switch (filter) {
    case TxtFilter::RegF8Spark:
        return {"reg_f8.txt", {"REG_F8", " F8,"}};
    case TxtFilter::RegFeSpark:
        return {"reg_fe.txt", {"REG_FE", " F0,", " FE,"}};
    case TxtFilter::RegF4:
        break;
    }
    // RegF4, and any value outside the three cases, looks for REG_F4 alone.
    return {"reg_f4.txt", {"REG_F4"}};
}

} // namespace

Report FindTxt(TxtFilter filter, const std::string& text) {
    const FilterStrings wanted = stringsOf(filter);
    Report report;
    report.file = wanted.file;
    constexpr std::size_t kReadLimit = 79;
    // A string split across two pieces of a long line matches in neither: a 100-character line
    // comes as 79 characters, then 21 with its line end.
    forEachLinePiece(text, kReadLimit, [&](std::string_view line) {
        const bool named =
            std::any_of(wanted.strings.begin(), wanted.strings.end(),
                        [&](std::string_view s) { return line.find(s) != std::string_view::npos; });
        if (named)
            report.text.append(line);
    });
    return report;
}

} // namespace calvane::analysis
