#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace calvane {

// Definition files hold Windows ANSI text (code page 1252): "°" is the single byte 0xB0.
// These convert at the window boundary, so a byte that is shown and not edited goes back
// to the file as the same byte.
QString fromAnsi(std::string_view bytes);
// Characters code page 1252 cannot hold become '?'.
std::string toAnsi(const QString& text);

} // namespace calvane
