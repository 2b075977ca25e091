#pragma once

// A sheet as plain text: one line a row, cells separated by tabs. A tab, line feed, carriage
// return or backslash inside a cell is written as \t, \n, \r or \\, so any sheet goes to text
// and back unchanged.

#include <string>
#include <string_view>
#include <vector>

namespace calvane {

std::string escapeCellText(std::string_view cell);
// A backslash before any other character (or at the end) stays as it is, so hand-written
// text such as C:\bins reads as typed.
std::string unescapeCellText(std::string_view text);

// The cells of a row, escaped and joined by tabs, without a line end.
std::string sheetTextLine(const std::vector<std::string>& row);

// Lines of tab-separated escaped cells; a carriage return before a line end is dropped, and
// rows are padded to the widest.
std::vector<std::vector<std::string>> parseSheetText(std::string_view text);

} // namespace calvane
