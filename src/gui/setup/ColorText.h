#pragma once

#include <QColor>
#include <QString>

namespace calvane {

// Colours are stored as a Windows colour value written as eight upper-case hex digits,
// 00BBGGRR: blue in the third and fourth digits, red in the last two.
QString colorText(const QColor& color);

// The colour a stored text stands for; an invalid colour when the text is not hex.
QColor colorFromText(const QString& text);

} // namespace calvane
