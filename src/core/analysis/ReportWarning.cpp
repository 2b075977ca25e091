/*
 * Puts the image's load warning and a line feed ahead of the report text; without a warning the
 * report is returned unchanged.
 */
#include "analysis/ReportWarning.h"

#include "image/LoadWarning.h"

namespace calvane::analysis {

Report withLoadWarning(Report report, const BinImage& image) {
    const std::string warning = loadWarning(image);
    if (!warning.empty())
        report.text.insert(0, warning + "\n");
    return report;
}

} // namespace calvane::analysis
