#pragma once

#include "image/BinImage.h"
#include "util/Status.h"

#include <filesystem>

namespace calvane::cli {

// When loading a bin gave a warning (a file shorter than its layout, banks not recognised),
// it goes to stderr as "PATH: warning", since every value the command prints or writes
// afterwards may rest on it.
void warnAboutBin(const BinImage& image);

// Loads a bin as the data editor does, with the warning above.
Result<BinImage> loadBinWarned(const std::filesystem::path& path, int byteConfig);

} // namespace calvane::cli
