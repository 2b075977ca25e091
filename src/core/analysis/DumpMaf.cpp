/*
 * Reads 30 word pairs from the ADDR of the last maf_transfer_function row and writes them as
 * tab-separated hex, stopping with a note where the image ends.
 */
#include "analysis/DumpMaf.h"

#include "analysis/FinderFrame.h"
#include "analysis/ImageCursor.h"
#include "defs/TagDef.h"
#include "util/Format.h"

namespace calvane::analysis {

namespace {

constexpr int kPairs = 30;

} // namespace

std::optional<Report> DumpMafToXyText(ImageBytes image, const DefFile& def) {
    const int row = lastRowNamed(def, "maf_transfer_function");
    // A return of 0 from lastRowNamed means no row matched, so no report is made.
    if (row == 0)
        return std::nullopt;
    Report report;
    report.file = "maf.txt";
    report.openViewer = false;
    const ImageCursor cursor(image);
    std::size_t at = scanHex32(def.cell(row, colADDR));
    // Pairs are 4 bytes apart, so 30 pairs span 120 bytes from ADDR.
    for (int pair = 0; pair < kPairs; ++pair, at += 4) {
        const std::optional<std::uint16_t> x = cursor.word(at);
        const std::optional<std::uint16_t> y = cursor.word(at + 2);
        // The table runs past the end of the image: what lies there is not made up.
        if (!x || !y) {
            report.text += std::string(kBeyondImage) + "\n";
            break;
        }
        report.text += strprintf("%04X\t%04X\n", *x, *y);
    }
    return report;
}

} // namespace calvane::analysis
