#include "analysis/ByteCompare.h"

#include "analysis/ByteCompareTags.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane::analysis {

Report ByteCompare(ImageBytes image, ImageBytes other, const DefFile& def) {
    Report report;
    report.file = "chgs.txt";
    report.openViewer = false;
    const std::size_t common = std::min(image.size(), other.size());
    const ContainingTags tags(def, common);
    for (std::size_t k = 0; k < common; ++k)
        if (image[k] != other[k])
            report.text +=
                strprintf(" Addr: %05X From: %02X To: %02X %s\n", static_cast<unsigned>(k),
                          image[k], other[k], tags.nameAt(k).c_str());
    return report;
}

} // namespace calvane::analysis
