#pragma once

#include <string>

namespace calvane::xls {

// A number as a spreadsheet's General format shows it: integers without a fraction ("12",
// "-3"), others with up to 15 significant digits ("0.5", "3.14159265358979"), very large and
// small ones in scientific form ("1E+20", "1.5E-07").
std::string numberText(double value);

} // namespace calvane::xls
