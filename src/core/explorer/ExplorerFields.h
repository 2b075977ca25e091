#pragma once

// The explorer window's input fields as the user sees them. Every command reads the texts the
// way the window's edits hold them (C-style scanning, a non-number reads as 0), so the window
// keeps one of these and hands it to the core functions unchanged.

#include "defs/TagDef.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace calvane::explorer {

using ImageBytes = std::span<const std::uint8_t>;

// The items of `data_type`, in list order.
inline constexpr std::array<std::string_view, 4> kDataTypeItems = {
    "1 Signed Byte", "1 Unsigned Byte", "2 Signed Bytes", "2 Unsigned Bytes"};
// The items of `data_type2`.
inline constexpr std::array<std::string_view, 2> kDataType2Items = {"Signed", "Unsigned"};

// The spin buttons' limits: rows and cols up to 32767, binary points within ±64.
inline constexpr int kMaxExplorerCount = 32767;
inline constexpr int kMaxBinaryPoint = 64;

struct ExplorerFields {
    std::string address = "7160"; // hexadecimal start address
    std::string rows = "7";
    std::string cols = "2";
    std::string data_type = "1 Unsigned Byte";
    std::string data_type2 = "Unsigned"; // signedness of a function's Y column
    std::string xbp = "0";
    std::string ybp = "0";
    std::string multiplier = "1";
    std::string l1 = "0"; // Data Range1 low, high
    std::string l2 = "0";
    std::string l3 = "0"; // Data Range2 low, high
    std::string l4 = "0";
    std::string dr1; // Addr Range first, last (hexadecimal); empty means "the whole image"
    std::string dr2;
    bool xscaling = false;
    bool yscaling = false;

    bool operator==(const ExplorerFields&) const = default;
};

// How an element is read: 2 bytes when the type's text holds a "2", else 1; signed unless the
// text holds "Unsigned". Any text reads as some kind, as the window's combo can hold any text.
struct ElementKind {
    int size = 1;
    bool isSigned = false;
};
ElementKind elementKind(std::string_view dataTypeText);

// The little-endian element at `at`; the caller keeps at + size within the image.
std::int32_t readElement(ImageBytes image, std::size_t at, ElementKind kind);

// The `address` text as an image offset; an empty text reads as 0.
std::uint32_t addressOf(const ExplorerFields& fields);

// A real field (multiplier, data ranges) read C-style in double precision.
double fieldReal(std::string_view text);
// An integer field read C-style and held within [low, high], as the spin buttons hold them.
int fieldInt(std::string_view text, int low, int high);

// The fields of a window opened from a data editor's tag: its address as six hex digits,
// rows, cols, binary points, the byte type after SIZE and XSIGN and the Y signedness after
// YSIGN (1 = signed); the rest keep their defaults.
ExplorerFields fieldsForTag(const TagDef& tag);

} // namespace calvane::explorer
