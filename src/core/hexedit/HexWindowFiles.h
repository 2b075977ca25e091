#pragma once

#include "HexGrid.h"
#include "util/Status.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace calvane {

// A hex window whose caption ends in ".txt" (any case) saves its text view, not bytes.
bool isTextReportPath(std::string_view path);

// Save As of a text report: the chosen name with its extension replaced by ".txt".
std::filesystem::path forceTxtExtension(const std::filesystem::path& path);

// Save As of the bytes: the save dialog's default extension, ".EEC", is added to a name
// typed without an extension; a name with one is kept as typed.
std::filesystem::path hexSaveAsTarget(const std::filesystem::path& chosen);

// The text view's lines as a file holds them: each line, the last included, ends in CR LF;
// a final line break adds no empty line and an empty text gives an empty file. Line breaks
// may come as LF, CR LF or a lone CR.
std::string textReportFileText(std::string_view text);

Status saveTextReport(const std::filesystem::path& path, std::string_view text);

// How many cells of each kind the notice after a byte save lists by name.
inline constexpr std::size_t kHexNoticeListLimit = 20;

// What the user is told after a byte save: the cells whose text was not hexadecimal and
// those wider than a byte, each as offset, typed text and the byte written. Empty when every
// written cell was a plain byte.
std::string hexSaveNotice(const HexGrid& grid, const HexSaveReport& report);

} // namespace calvane
