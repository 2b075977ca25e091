/*
 * Converts colours to and from the stored 00BBGGRR hex text, red in the low byte.
 */
#include "ColorText.h"

namespace calvane {

QString colorText(const QColor& color) {
    const QRgb rgb = color.rgb();
    // Example: pure red (255, 0, 0) packs to 0xFF and prints as 000000FF; alpha is dropped.
    const uint value = (uint(qBlue(rgb)) << 16) | (uint(qGreen(rgb)) << 8) | uint(qRed(rgb));
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QColor colorFromText(const QString& text) {
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok, 16);
    if (!ok)
        return {};
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace calvane
