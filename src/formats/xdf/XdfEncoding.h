#pragma once

#include "util/Status.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace calvane {

// The encoding to hand the XML parser, or an empty name when the parser is to follow the
// byte-order mark or the declaration itself. Real XDF files often have no declaration and
// are Windows-1252, which XML would otherwise read as (broken) UTF-8: without a mark or a
// declared encoding, bytes that are valid UTF-8 are UTF-8 and anything else Windows-1252.
// UTF-16 without a mark is recognised from its first character. Refused: an empty file and
// anything that does not start with '<' after the mark and blanks, or holds NUL bytes in an
// 8-bit encoding (the binary XDF form).
Result<std::string> xdfParserEncoding(std::span<const std::uint8_t> bytes,
                                      const std::string& fileName);

bool isValidUtf8(std::span<const std::uint8_t> bytes);

// Definition cells are Windows-1252: UTF-8 text converted, with '?' for a character that
// code page lacks and for bytes that are not UTF-8.
std::string utf8ToWindows1252(std::string_view utf8);

} // namespace calvane
