/*
 * Makes a clickable label look like a link: an underlined font, blue text set through the palette,
 * and a pointing-hand cursor.
 */
#include "MailLabel.h"

namespace calvane {

MailLabel::MailLabel(const QString& text, QWidget* parent) : ClickableLabel(text, parent) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
}

} // namespace calvane
