#pragma once

#include "maf/MafTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace calvane::maf {

// The adjust list: which part of the curve Lean / Richen change.
enum class AdjustRange { High, Low, Both };
inline constexpr std::array<std::string_view, 3> kAdjustRangeNames = {"High", "Low", "Both"};
std::optional<AdjustRange> adjustRangeNamed(std::string_view name);

// Multiplies flows by 1 + percent/100 (Richen: the box's percentage, Lean: its negative):
// Both every row; High fading from the top row down, the last row unchanged; Low the flat
// bottom tail in full, fading towards the first data row, which stays. A 0xFFFF top row
// follows row 2. Flows are written "%6.4f" with their raw y recomputed; modified.
void adjustFlows(MafTable& table, AdjustRange range, double percent);

} // namespace calvane::maf
