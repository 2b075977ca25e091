/*
 * Accepts a typed text only when parseReal reads it; otherwise it returns a message that quotes
 * the text.
 */
#include "editor/TypedValue.h"

#include "util/Format.h"

namespace calvane {

std::optional<std::string> typedValueRefusal(std::string_view text) {
    if (parseReal(text))
        return std::nullopt;
    return "\"" + std::string(text) + "\" is not a number: type one like -12.5 or 6.5E3";
}

} // namespace calvane
