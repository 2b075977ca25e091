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

// The scaling of an equation X, X*k, X/k or k*X (spaces allowed, x in either case, k a
// decimal number): a power of two becomes a binary point with multiplier 1, anything else
// the multiplier. None for any other equation, which no linear scaling shows truthfully.
std::optional<LinearScale> linearScale(std::string_view equation);

// The multiplier as a definition cell: the shortest decimal that reads back as the same
// double.
std::string multiplierText(double mult);

} // namespace calvane
