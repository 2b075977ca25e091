#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace calvane::maf {

// The C-style "%f" read of the MAF text formats: blanks (new lines too), an optional sign,
// a real; pos moves past it. None, with pos where it was, when no real follows.
std::optional<double> readReal(std::string_view text, std::size_t& pos);

} // namespace calvane::maf
