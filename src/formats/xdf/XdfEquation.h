#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace calvane {

// A definition's linear scaling: value = raw ÷ 2^bp × mult.
struct LinearScale {
    int bp = 0;
    double mult = 1.0;
};

// The scaling of an equation that multiplies and divides X by decimal numbers in any order
// and grouping: X, X*k, X/k, k*X, (X / 1326) * 1.5, X*0.5/4, -X/2 (spaces allowed, x in
// either case, X written once and never divided by). A power of two becomes a binary point
// with multiplier 1, anything else the multiplier. None for any other equation (an offset,
// another variable, X twice), which no linear scaling shows truthfully.
std::optional<LinearScale> linearScale(std::string_view equation);

// The multiplier as a definition cell: the shortest decimal that reads back as the same
// double.
std::string multiplierText(double mult);

} // namespace calvane
