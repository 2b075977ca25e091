/*
 * Builds switch.txt from the pieces of a text that contain "_sw", each read with a 79-character
 * limit and kept in their original order.
 */
#include "analysis/AnalysisReports.h"

#include "analysis/LinePieces.h"

namespace calvane::analysis {

Report SwitchFromText(const std::string& text) {
    Report report;
    report.file = "switch.txt";
    constexpr std::size_t kReadLimit = 79;
    forEachLinePiece(text, kReadLimit, [&](std::string_view line) {
        if (line.find("_sw") != std::string_view::npos)
            report.text.append(line);
    });
    return report;
}

} // namespace calvane::analysis
