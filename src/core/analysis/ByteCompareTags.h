#pragma once

// Which tag's data holds a byte: the first definition row (rows 1.., in order) whose
// ADDR .. ADDR + ROWS × COLS × SIZE − 1 covers the offset.

#include "defs/DefFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace calvane::analysis {

class ContainingTags {
public:
    // Offsets 0 .. length − 1 are resolved once, each to the first row that covers it.
    ContainingTags(const DefFile& def, std::size_t length);
    // The tag's NAME, or "Unknown Tag" when no row covers the offset.
    const std::string& nameAt(std::size_t offset) const;

private:
    std::vector<std::string> m_names;
    std::vector<int> m_owner; // index into m_names per offset, −1 for none
};

} // namespace calvane::analysis
