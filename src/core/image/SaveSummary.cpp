/*
 * Builds the one-line message a data editor shows after a save, from the target path and the
 * SaveReport. Written burner images come first, then one part per burner failure, or a note that
 * the layout made none. The parts are joined by "; " inside parentheses after the target.
 */
#include "SaveSummary.h"

#include <vector>

namespace calvane {

namespace {

// The separator goes only between parts, so an empty list gives "" and one part comes back
// unchanged.
std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

} // namespace

std::string saveSummary(const std::filesystem::path& target, const SaveReport& report) {
    std::vector<std::string> parts;
    if (!report.burnerImages.empty()) {
        std::vector<std::string> paths;
        for (const std::filesystem::path& image : report.burnerImages)
            paths.push_back(image.string());
        parts.push_back((paths.size() == 1 ? "burner image " : "burner images ") +
                        joined(paths, ", "));
    }
    for (const std::string& failure : report.burnerFailures)
        parts.push_back("burner image not written: " + failure);
    // Reached only when no burner image was written and none failed.
    if (parts.empty())
        parts.push_back("no burner images for this layout");
    return "Saved to " + target.string() + " (" + joined(parts, "; ") + ")";
}

} // namespace calvane
