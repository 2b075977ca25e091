/*
 * Turns a left press near a visible series point into a drag of that point. The press hit-tests
 * the markers in viewport pixels, each move maps the mouse back to chart values and replaces the
 * point, and the release reports whether the point really moved. The mapping runs value to chart
 * item to scene to viewport and back, so it follows the chart's current plot area and axes.
 * m_dragged and m_moved are reset at every press and release, so a drag lives only between the
 * two.
 */
#include "graph/DragChartView.h"

#include "graph/GraphData.h"

#include <QLineSeries>
#include <QMouseEvent>

namespace calvane {

DragChartView::DragChartView(QChart* chart, QLineSeries* series, QWidget* parent)
    : QChartView(chart, parent), m_series(series) {}

QPointF DragChartView::valueToViewport(QPointF value) const {
    const QPointF inChart = chart()->mapToPosition(value, m_series);
    return mapFromScene(chart()->mapToScene(inChart));
}

QPointF DragChartView::viewportToValue(QPointF position) const {
    const QPointF scene = mapToScene(position.toPoint());
    return chart()->mapToValue(chart()->mapFromScene(scene), m_series);
}

void DragChartView::mousePressEvent(QMouseEvent* event) {
    m_dragged.reset();
    m_moved = false;
    if (event->button() == Qt::LeftButton && m_series && m_series->isVisible()) {
        std::vector<GraphPoint> onScreen;
        for (const QPointF& p : m_series->points()) {
            const QPointF at = valueToViewport(p);
            onScreen.push_back({at.x(), at.y()});
        }
        const QPointF pos = event->position();
        // Testing in pixels keeps the catch radius the same at any axis range; the hit is an index
        // into onScreen, which was filled in series order, so it is also the series index.
        if (const auto hit = nearestPoint(onScreen, {pos.x(), pos.y()}, kHitRadius)) {
            m_dragged = static_cast<int>(*hit);
            event->accept();
            return;
        }
    }
    QChartView::mousePressEvent(event);
}

void DragChartView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        emit leftButtonMoved(event->position().toPoint());
    // Checking against count keeps an index left over from a longer series from reaching replace.
    if (m_dragged && m_series && *m_dragged < m_series->count()) {
        const QPointF value = viewportToValue(event->position());
        m_series->replace(*m_dragged, value);
        m_moved = true;
        emit pointDragged(value);
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
}

void DragChartView::mouseReleaseEvent(QMouseEvent* event) {
    // Copies are taken before the reset so the signals below report the ended drag while
    // dragging() already returns false.
    const std::optional<int> dragged = m_dragged;
    const bool moved = m_moved;
    m_dragged.reset();
    m_moved = false;
    if (dragged)
        event->accept();
    else
        QChartView::mouseReleaseEvent(event);
    if (dragged && moved)
        emit dragFinished(*dragged);
    emit released();
}

} // namespace calvane
