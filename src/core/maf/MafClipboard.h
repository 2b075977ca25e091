#pragma once

#include "maf/MafTable.h"
#include "util/Status.h"

#include <string>
#include <string_view>

namespace calvane::maf {

// "Copy To Clipboard": one "%10.6f\t%10.6f" line (volts, flow) per row 1..n.
std::string clipboardText(const MafTable& table);

// "Paste From Clipboard": SAMPLE off, no fit points; each line is a row (row number, volts
// and flow in the general 15-digit format, raw words); n = the number of lines; pasted.
// Refused, leaving the table alone, for more than 501 lines.
Status pasteClipboardText(MafTable& table, std::string_view text);

} // namespace calvane::maf
