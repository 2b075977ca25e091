#pragma once

// A definition and an image for the targets that edit a tag's cells: tags of every type
// with real-world scalings and damaged rows, and a way to take a tag row from fuzz input.

#include "defs/DefFile.h"
#include "image/BinImage.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace calvane::fuzz {

// The fixed tags; their rows are 1..kFixtureTagCount of fixtureDefinition().
inline constexpr int kFixtureTagCount = 10;
DefFile fixtureDefinition();
// 0x200 bytes of a varied pattern, Ford byte order.
BinImage fixtureImage();

// The definition with one more row taken from text: up to 19 cells separated by '|'. The
// row is the last of the definition.
DefFile definitionWithRow(std::string_view rowText);

// Splits input at its first newline: the text before it and the bytes after it. Without a
// newline the text is empty and everything is the rest.
struct SplitInput {
    std::string_view head;
    std::span<const std::uint8_t> rest;
    bool hasHead = false;
};
SplitInput splitAtNewline(std::span<const std::uint8_t> input);

} // namespace calvane::fuzz
