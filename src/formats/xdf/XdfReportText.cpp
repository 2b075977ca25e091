/*
 * Turns an import report into plain text. summaryText gives a counts line, then one line for each
 * raw row, skipped item and overlap. reportText adds the notes, a blank line, and each row's name,
 * category and indented description.
 */
#include "XdfImport.h"

#include "util/Format.h"

namespace calvane {

namespace {

// The count with its singular or plural noun, so 1 gives "1 table" and 0 gives "0 tables".
std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string summaryText(const XdfReport& report) {
    std::string text = "imported " + plural(report.constants, "constant", "constants") + ", " +
                       plural(report.functions, "function", "functions") + ", " +
                       plural(report.tables, "table", "tables") + "; " +
                       plural(static_cast<int>(report.raw.size()), "row", "rows") + " raw; " +
                       std::to_string(report.skipped.size()) + " skipped\n";
    for (const XdfRawRow& raw : report.raw)
        text += "raw: " + raw.name + ": equation " + raw.equation + "\n";
    for (const XdfSkipped& skipped : report.skipped)
        text += "skipped " + skipped.kind + " \"" + skipped.title + "\": " + skipped.reason + "\n";
    // Offsets print as at least four upper-case hex digits; a one-byte overlap shows a single
    // offset instead of a range.
    for (const XdfOverlap& overlap : report.overlaps)
        text +=
            "overlap: " + overlap.first + " and " + overlap.second + " share image " +
            (overlap.from == overlap.to ? strprintf("byte %04X", overlap.from)
                                        : strprintf("bytes %04X-%04X", overlap.from, overlap.to)) +
            ", as the XDF places them\n";
    return text;
}

std::string reportText(const XdfReport& report) {
    std::string text = summaryText(report);
    for (const std::string& note : report.notes)
        text += "note: " + note + "\n";
    text += "\n";
    for (const XdfRowInfo& row : report.rows) {
        text += row.name + "\n";
        if (!row.category.empty())
            text += "  category: " + row.category + "\n";
        if (!row.description.empty()) {
            // One indented line per line of the description.
            std::string line;
            // The added newline flushes the last line. Carriage returns are dropped, so "a\r\nb"
            // gives "  a" and "  b", and a description that ends in a newline gives a final blank
            // indented line.
            for (const char c : row.description + "\n") {
                if (c == '\r')
                    continue;
                if (c != '\n') {
                    line += c;
                    continue;
                }
                text += "  " + line + "\n";
                line.clear();
            }
        }
    }
    return text;
}

} // namespace calvane
