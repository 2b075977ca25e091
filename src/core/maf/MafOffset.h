#pragma once

#include "util/Status.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace calvane::maf {

inline constexpr const char* kAddrOutOfRange = "ADDR OUT OF RANGE";
inline constexpr const char* kNoMafTable = "no MAF table found";

// The address box beside the check box "User Defined Addr".
struct AddressBox {
    bool checked = false;
    std::string text;
};

// The box's text for a definition's ADDR: 8 upper-case hexadecimal digits.
std::string addressBoxText(std::uint32_t address);

// The MAF table's file offset from the bin's signature words (at offsets 2, 4 and 10), or
// none when the table of known strategies has no row for them or the file is too short to
// hold the words it asks for.
std::optional<std::size_t> recogniseMafOffset(std::span<const std::uint8_t> file);

// Where to read the table of a bin: the box's address when it is checked (one that is
// negative or leaves no room for 120 bytes turns the box into "ADDR OUT OF RANGE" and
// offset 0 is used), else the recognised offset. Refused with "no MAF table found" when
// nothing is recognised, and when the 120 bytes at the offset are not all in the file.
Result<std::size_t> mafOffsetFor(std::span<const std::uint8_t> file, AddressBox& box);

} // namespace calvane::maf
