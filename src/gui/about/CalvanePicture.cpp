/*
 * Paints the splash and emblem pictures at run time with QPainter. Each builder fills a pixmap of
 * the requested size with a gradient and a faint grid. It then draws a chip whose pins and traces
 * radiate to a bounding board, and writes the name and subtitle beside or below it. Every size is
 * a fraction of the picture's dimensions, so the same painters serve both pictures.
 */
#include "CalvanePicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace calvane {

namespace {

// Palette shared by both pictures; each colour is named for the part it paints.
const QColor kNight(0x0d, 0x1b, 0x2a);
const QColor kSlate(0x1f, 0x40, 0x63);
const QColor kTrace(0x3f, 0xb6, 0xa8);
const QColor kPackage(0x23, 0x27, 0x2d);
const QColor kPin(0xc4, 0xcb, 0xd3);
const QColor kDie(0x35, 0x3c, 0x45);
const QColor kSubtitle(0xb9, 0xc8, 0xd8);

void paintBackground(QPainter& p, const QRectF& area) {
    QLinearGradient fill(area.topLeft(), area.bottomRight());
    fill.setColorAt(0.0, kNight);
    fill.setColorAt(1.0, kSlate);
    p.fillRect(area, fill);

    // A faint board grid behind everything.
    QColor grid = kTrace;
    grid.setAlpha(22);
    p.setPen(QPen(grid, 1.0));
    // Grid spacing grows with height but never drops below 12 pixels: a 150-pixel-high emblem
    // gives 150 / 14 ≈ 10.7, so 12 is used.
    const qreal step = std::max<qreal>(12.0, area.height() / 14.0);
    for (qreal x = area.left() + step; x < area.right(); x += step)
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    for (qreal y = area.top() + step; y < area.bottom(); y += step)
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
}

// A square chip package with pins on four sides and traces running out to the edges.
void paintChip(QPainter& p, const QRectF& body, const QRectF& board) {
    const int pinsPerSide = 8;
    // Eight pins sit one pitch apart, with one pitch left at each corner; a 54-pixel body gives a
    // 6-pixel pitch, 5.4-pixel pins and a 2.52-pixel pin width.
    const qreal pitch = body.width() / (pinsPerSide + 1);
    const qreal pinLength = pitch * 0.9;
    const qreal pinWidth = pitch * 0.42;

    QColor trace = kTrace;
    trace.setAlpha(150);
    p.setPen(QPen(trace, std::max<qreal>(1.0, pinWidth * 0.35), Qt::SolidLine, Qt::RoundCap));
    for (int i = 1; i <= pinsPerSide; ++i) {
        const qreal offset = i * pitch;
        // i % 3 + 1 cycles 2, 3, 1 for pins 1, 2, 3, so neighbouring traces turn at different
        // distances (7.2, 10.8 and 3.6 pixels for a 6-pixel pitch) and do not run together.
        const qreal bend = (i % 3 + 1) * pitch * 0.6;
        const QPointF top(body.left() + offset, body.top() - pinLength);
        const QPointF bottom(body.left() + offset, body.bottom() + pinLength);
        const QPointF left(body.left() - pinLength, body.top() + offset);
        const QPointF right(body.right() + pinLength, body.top() + offset);
        // Each trace runs straight out from the pin tip by bend, then slants to the board edge,
        // shifted sideways by bend.
        p.drawPolyline(
            QPolygonF({top, top - QPointF(0, bend), QPointF(top.x() + bend, board.top())}));
        p.drawPolyline(QPolygonF(
            {bottom, bottom + QPointF(0, bend), QPointF(bottom.x() - bend, board.bottom())}));
        p.drawPolyline(
            QPolygonF({left, left - QPointF(bend, 0), QPointF(board.left(), left.y() + bend)}));
        p.drawPolyline(
            QPolygonF({right, right + QPointF(bend, 0), QPointF(board.right(), right.y() - bend)}));
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(kTrace);
        const qreal via = pinWidth * 0.45;
        p.drawEllipse(top - QPointF(0, bend), via, via);
        p.drawEllipse(bottom + QPointF(0, bend), via, via);
        p.drawEllipse(left - QPointF(bend, 0), via, via);
        p.drawEllipse(right + QPointF(bend, 0), via, via);
        p.restore();
    }

    // Pins are drawn after the traces, which start at the pin tips, so the pin metal lies over the
    // trace ends.
    p.setPen(Qt::NoPen);
    p.setBrush(kPin);
    for (int i = 1; i <= pinsPerSide; ++i) {
        const qreal c = i * pitch - pinWidth / 2;
        p.drawRect(QRectF(body.left() + c, body.top() - pinLength, pinWidth, pinLength));
        p.drawRect(QRectF(body.left() + c, body.bottom(), pinWidth, pinLength));
        p.drawRect(QRectF(body.left() - pinLength, body.top() + c, pinLength, pinWidth));
        p.drawRect(QRectF(body.right(), body.top() + c, pinLength, pinWidth));
    }

    const qreal radius = body.width() * 0.06;
    p.setBrush(kPackage);
    p.setPen(QPen(kPin.darker(160), std::max<qreal>(1.0, body.width() * 0.01)));
    p.drawRoundedRect(body, radius, radius);

    // The die is the package inset by a fifth of its size on each side, leaving the middle 60
    // percent.
    const QRectF die = body.adjusted(body.width() * 0.2, body.height() * 0.2, -body.width() * 0.2,
                                     -body.height() * 0.2);
    QRadialGradient glow(die.center(), die.width() * 0.75);
    glow.setColorAt(0.0, kDie.lighter(140));
    glow.setColorAt(1.0, kDie);
    p.setBrush(glow);
    p.setPen(QPen(kTrace, std::max<qreal>(1.0, body.width() * 0.012)));
    p.drawRoundedRect(die, radius / 2, radius / 2);

    // Pin-one mark.
    p.setPen(Qt::NoPen);
    p.setBrush(kPin.darker(130));
    const qreal mark = body.width() * 0.05;
    p.drawEllipse(QPointF(body.left() + mark * 2, body.top() + mark * 2), mark, mark);

    QFont font;
    font.setBold(true);
    // Letter height is 28 percent of the die, but at least 6 pixels.
    font.setPixelSize(std::max(6, int(die.height() * 0.28)));
    p.setFont(font);
    p.setPen(kPin);
    p.drawText(die, Qt::AlignCenter, QStringLiteral("EEC"));
}

void paintName(QPainter& p, const QRectF& area, qreal nameHeight, Qt::Alignment align) {
    QFont name;
    name.setBold(true);
    name.setPixelSize(std::max(8, int(nameHeight)));
    name.setLetterSpacing(QFont::PercentageSpacing, 104);
    // Fonts differ between systems; shrink until the name fits.
    const QString text = QStringLiteral("Calvane");
    // Shrinks the font a pixel at a time until the name fits the width, stopping at 8 pixels even
    // if it still does not fit.
    while (name.pixelSize() > 8 && QFontMetricsF(name).horizontalAdvance(text) > area.width())
        name.setPixelSize(name.pixelSize() - 1);
    p.setFont(name);
    p.setPen(Qt::white);
    // The box keeps the requested height even when the font shrank, so the subtitle's place below
    // it does not move.
    const QRectF nameBox(area.left(), area.top(), area.width(), nameHeight * 1.3);
    p.drawText(nameBox, align | Qt::AlignVCenter, text);

    QFont subtitle;
    subtitle.setPixelSize(std::max(6, int(nameHeight * 0.26)));
    const QString line = QStringLiteral("EEC-IV / EEC-V calibration editor");
    while (subtitle.pixelSize() > 6 &&
           QFontMetricsF(subtitle).horizontalAdvance(line) > area.width())
        subtitle.setPixelSize(subtitle.pixelSize() - 1);
    p.setFont(subtitle);
    p.setPen(kSubtitle);
    const QRectF subtitleBox(area.left(), nameBox.bottom(), area.width(), nameHeight * 0.45);
    p.drawText(subtitleBox, align | Qt::AlignVCenter, line);
}

} // namespace

QPixmap splashPicture(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    // A new pixmap's contents are undefined; the background fills the whole area before anything
    // else is drawn.
    paintBackground(p, area);

    // For the 617 by 331 splash, side is about 139, and the body runs from about 66 to about 205
    // pixels from the left.
    const qreal side = area.height() * 0.42;
    const QRectF body(area.left() + area.height() * 0.2, area.center().y() - side / 2, side, side);
    // Traces on the right stop short of the name.
    QRectF board = area;
    // Right-hand traces end half a side past the body, at about 275, before the text starts at
    // about 278.
    board.setRight(body.right() + side * 0.5);
    paintChip(p, body, board);

    const qreal left = body.right() + area.height() * 0.22;
    const QRectF text(left, area.center().y() - area.height() * 0.2,
                      area.right() - left - area.height() * 0.08, area.height() * 0.4);
    paintName(p, text, area.height() * 0.2, Qt::AlignLeft);
    return pixmap;
}

QPixmap emblemPicture(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    paintBackground(p, area);

    // For the 200 by 150 emblem, side is 54 and the body's top is 24; the name box starts 15
    // pixels below the body, at 93, and is 43.2 tall, so it ends inside the picture.
    const qreal side = std::min(area.width(), area.height()) * 0.36;
    const QRectF body(area.center().x() - side / 2, area.top() + area.height() * 0.16, side, side);
    paintChip(p, body, area);

    const qreal nameHeight = area.height() * 0.16;
    const QRectF text(area.left(), body.bottom() + area.height() * 0.1, area.width(),
                      nameHeight * 1.8);
    paintName(p, text, nameHeight, Qt::AlignHCenter);
    return pixmap;
}

} // namespace calvane
