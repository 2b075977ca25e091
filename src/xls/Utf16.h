#pragma once

// Cell texts are UTF-8 in the program and UTF-16 in a workbook.

#include <string>
#include <string_view>

namespace calvane::xls {

// Bytes that are not UTF-8 become U+FFFD each, so every text can be written.
std::u16string toUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view utf16);

} // namespace calvane::xls
