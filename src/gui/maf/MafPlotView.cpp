/*
 * Draws the MAF plot widget: each paint fills a black field, lays a green grid over it and then
 * draws the polygons last handed in through setCurves and setCorrected, which store them and
 * schedule a repaint. The SAMPLE and CURRENT labels appear only while a sample is active. Pointer
 * moves go out as a signal in the widget's own pixels.
 */
#include "MafPlotView.h"

#include "maf/MafPlot.h"

#include <QMouseEvent>
#include <QPainter>

namespace calvane {

namespace {

using namespace maf;

constexpr int kLineWidth = 2;
// The labels' text cells are 16 pixels high.
constexpr int kLabelHeight = 16;

// Starts at the 16-pixel label height and shrinks one pixel at a time until the font's line height
// fits in 16 pixels, stopping at 6. For example, a family whose 16-pixel line is 19 high is tried
// at 15, 14 and so on until it fits.
QFont labelFont(const QFont& base) {
    QFont font = base;
    int size = kLabelHeight;
    font.setPixelSize(size);
    while (size > 6 && QFontMetrics(font).height() > kLabelHeight)
        font.setPixelSize(--size);
    return font;
}

// A polygon of fewer than two points has no segment, so an empty corrected curve draws nothing at
// all.
void drawCurve(QPainter& painter, const QPolygonF& curve, const QColor& colour) {
    if (curve.size() < 2)
        return;
    painter.setPen(QPen(colour, kLineWidth));
    painter.drawPolyline(curve);
}

} // namespace

MafPlotView::MafPlotView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("plot"));
    setFixedSize(kPlotWidth, kPlotHeight);
    setMouseTracking(true);
    // paintEvent covers the whole rect with black first, so Qt need not erase the background
    // before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MafPlotView::setCurves(QPolygonF current, QPolygonF sample, bool sampleActive) {
    m_current = std::move(current);
    m_sample = std::move(sample);
    m_sampleActive = sampleActive;
    update();
}

void MafPlotView::setCorrected(QPolygonF corrected) {
    m_corrected = std::move(corrected);
    update();
}

void MafPlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(QPen(Qt::green, 1));
    for (int x = 0; x < kPlotWidth; x += kPlotGridStepX)
        painter.drawLine(x, 0, x, kPlotHeight);
    for (int y = 0; y < kPlotHeight; y += kPlotGridStepY)
        painter.drawLine(0, y, kPlotWidth, y);
    // The current line is drawn last: it may hide a SAMPLE that is much the same.
    if (m_sampleActive)
        drawCurve(painter, m_sample, Qt::blue);
    drawCurve(painter, m_current, Qt::yellow);
    drawCurve(painter, m_corrected, Qt::red);
    // Without an active sample there are no labels; the yellow and red curves are already drawn.
    if (!m_sampleActive)
        return;
    painter.setFont(labelFont(font()));
    const QFontMetrics metrics(painter.font());
    painter.setPen(Qt::blue);
    // Each label is offset by the ascent, so the top of its text, not its baseline, sits at 10 and
    // at 25 pixels.
    painter.drawText(QPoint(10, 10 + metrics.ascent()), QStringLiteral("SAMPLE"));
    painter.setPen(Qt::yellow);
    painter.drawText(QPoint(10, 25 + metrics.ascent()), QStringLiteral("CURRENT"));
}

void MafPlotView::mouseMoveEvent(QMouseEvent* event) {
    // The base handler leaves the event unaccepted, so it can still reach the parent after the
    // signal.
    emit pointerMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

} // namespace calvane
