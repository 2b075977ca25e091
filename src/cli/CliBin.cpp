/*
 * Loads a bin as the data editor does; a successful load with a warning prints it on stderr as
 * "PATH: warning", and a failed load prints nothing here.
 */
#include "CliBin.h"

#include "image/LoadWarning.h"

#include <iostream>

namespace calvane::cli {

void warnAboutBin(const BinImage& image) {
    if (const std::string warning = loadWarning(image); !warning.empty())
        std::cerr << image.binPath().string() << ": " << warning << '\n';
}

Result<BinImage> loadBinWarned(const std::filesystem::path& path, int byteConfig) {
    auto image = BinImage::load(path, byteConfig);
    if (image)
        warnAboutBin(*image);
    return image;
}

} // namespace calvane::cli
