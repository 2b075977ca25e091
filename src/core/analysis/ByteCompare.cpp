/*
 * Lists every offset where two images differ and names the tag that covers it. A length mismatch
 * is reported first, and the scan stops at the shorter length.
 */
#include "analysis/ByteCompare.h"

#include "analysis/ByteCompareTags.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane::analysis {

namespace {

// Without it a short second bin reads as a clean compare of the whole image.
std::string lengthNote(std::size_t image, std::size_t other) {
    // Example: if this image holds 65536 bytes and the other 49152, shorter is true, and the note
    // says 16384 fewer and 49152 compared.
    const bool shorter = other < image;
    return strprintf("Lengths differ: this image holds %zu bytes, the other %zu (%zu %s); only "
                     "the first %zu bytes are compared\n",
                     image, other, shorter ? image - other : other - image,
                     shorter ? "fewer" : "more", std::min(image, other));
}

} // namespace

Report ByteCompare(ImageBytes image, ImageBytes other, const DefFile& def) {
    Report report;
    report.file = "chgs.txt";
    report.openViewer = false;
    if (image.size() != other.size())
        report.text = lengthNote(image.size(), other.size());
    const std::size_t common = std::min(image.size(), other.size());
    // Tags are resolved only up to common, because no offset beyond it is ever looked up.
    const ContainingTags tags(def, common);
    for (std::size_t k = 0; k < common; ++k)
        if (image[k] != other[k])
            report.text +=
                strprintf(" Addr: %05X From: %02X To: %02X %s\n", static_cast<unsigned>(k),
                          image[k], other[k], tags.nameAt(k).c_str());
    return report;
}

} // namespace calvane::analysis
