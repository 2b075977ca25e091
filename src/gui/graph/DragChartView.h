#pragma once

#include <QChartView>
#include <QPointer>

#include <optional>

class QLineSeries;

namespace calvane {

// A chart view whose line series points can be dragged with the left mouse button: press
// near a point, move, release. Every other mouse use goes to QChartView.
class DragChartView : public QChartView {
    Q_OBJECT
public:
    DragChartView(QChart* chart, QLineSeries* series, QWidget* parent = nullptr);

    // How far (in pixels) from a point a press still catches it.
    static constexpr double kHitRadius = 8.0;

    // Where a value of the series is drawn, in viewport coordinates.
    QPointF valueToViewport(QPointF value) const;
    QPointF viewportToValue(QPointF position) const;
    bool dragging() const { return m_dragged.has_value(); }

signals:
    void pointDragged(QPointF value);
    // A drag that moved the point at this series index has ended; the series holds its new
    // value. A press and release without a move is no drag.
    void dragFinished(int index);
    // The mouse moved with the left button held, at this viewport position.
    void leftButtonMoved(QPoint position);
    // Any button was released over the view.
    void released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QLineSeries> m_series;
    std::optional<int> m_dragged;
    bool m_moved = false;
};

} // namespace calvane
