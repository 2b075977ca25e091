#include "image/LoadWarning.h"

#include "util/Format.h"

namespace calvane {

std::string loadWarning(const BinImage& image) {
    if (!image.banksRecognised())
        return "banks not recognised: the file is shown as read";
    const auto filled = static_cast<std::uint32_t>(image.filledBytes().size());
    if (filled >= image.imageLength())
        return "";
    const std::uint32_t length = image.fileLength();
    const std::string holds =
        strprintf("the file holds %u byte%s: ", length, length == 1 ? "" : "s");
    // No byte of the file reached the image (a 0-byte file, or one whose bytes all lie
    // outside its layout).
    if (filled == 0)
        return holds + "every value shown comes from padding";
    return holds + "values from image offset " + hexAddr(filled) + " to " +
           hexAddr(image.imageLength() - 1) + " come from padding";
}

} // namespace calvane
