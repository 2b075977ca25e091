#pragma once

#include <string>
#include <vector>

namespace calvane::cli {

// hex search FILE TEXT [--word]   offsets of the matching rows, one a line
// hex tip FILE OFFSET [--def DEF] the hex window's tooltip for the byte at OFFSET (hex)
int runHex(const std::vector<std::string>& words);

} // namespace calvane::cli
