#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace calvane {

// Why a text typed into a value cell cannot be taken, or none when it is a real number in
// the C form. Everything else would silently store 0 or a prefix of what was meant.
std::optional<std::string> typedValueRefusal(std::string_view text);

} // namespace calvane
