#pragma once

#include <string_view>

namespace calvane {

// Items of the main window's "Binary" menu that are hidden every time it opens; every
// other item is shown.
bool isHiddenInBinaryMenu(std::string_view caption);

} // namespace calvane
