/*
 * Paints the per-row sample bars: setBars replaces the list and repaints, and paintEvent scales
 * every bar against the tallest one.
 */
#include "MafSampleBars.h"

#include "maf/MafPlot.h"

#include <QPainter>

#include <algorithm>

namespace calvane {

namespace {
constexpr int kBarsHeight = 48;
constexpr double kBarWidth = 5.0;
} // namespace

MafSampleBars::MafSampleBars(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sample_bars"));
    setFixedSize(maf::kPlotWidth, kBarsHeight);
    setToolTip(tr("Samples per row"));
}

void MafSampleBars::setBars(std::vector<Bar> bars) {
    m_bars = std::move(bars);
    update();
}

void MafSampleBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    double most = 0.0;
    for (const Bar& bar : m_bars)
        most = std::max(most, bar.samples);
    // With no bars, or none above zero samples, only the black field shows; this also keeps most
    // from being a zero divisor.
    if (most <= 0.0)
        return;
    for (const Bar& bar : m_bars) {
        // Bars leave 2 pixels of headroom. With most = 40, a row of 10 samples is 46 × 10 / 40 =
        // 11.5 pixels high, drawn up from the bottom edge, 5 pixels wide and centred on x.
        const double height = (kBarsHeight - 2) * bar.samples / most;
        painter.fillRect(QRectF(bar.x - kBarWidth / 2, kBarsHeight - height, kBarWidth, height),
                         bar.enough ? Qt::green : Qt::gray);
    }
}

} // namespace calvane
