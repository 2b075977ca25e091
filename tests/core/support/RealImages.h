#pragma once

// The stock bins of the shared real-data folder, loaded as the editor loads them (slot layout,
// Ford byte order). Tests skip when the folder or the file is absent.

#include "image/BinImage.h"
#include "util/FileIO.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace calvane::test {

inline std::optional<BinImage> loadRealImage(const char* name) {
    const std::filesystem::path path = std::filesystem::path(CALVANE_REALDATA_DIR) / name;
    if (!fileExists(path))
        return std::nullopt;
    Result<BinImage> image = BinImage::load(path, kByteOrderFord);
    if (!image)
        return std::nullopt;
    return std::move(*image);
}

} // namespace calvane::test
