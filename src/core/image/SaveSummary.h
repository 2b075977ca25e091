#pragma once

#include "image/BinImage.h"

#include <filesystem>
#include <string>

namespace calvane {

// What a data editor says once a save is done, so the user knows where every file went:
// "Saved to PATH (burner images PATH, PATH)"; with one burner image "(burner image PATH)";
// for a layout that makes none "(no burner images for this layout)". A burner image that
// could not be written adds "burner image not written: REASON", parts joined by "; ".
std::string saveSummary(const std::filesystem::path& target, const SaveReport& report);

} // namespace calvane
