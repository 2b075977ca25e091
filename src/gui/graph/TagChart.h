#pragma once

#include "graph/GraphData.h"

#include <QWidget>

#include <optional>
#include <utility>

#include <vector>

class QChart;
class QLabel;
class QLineSeries;
class QStackedLayout;
class QSurface3DSeries;
class QValueAxis;
class Q3DSurface;

namespace calvane {

class DragChartView;

// One chart of the data editor: a 2D line with draggable round markers for a Function, a
// rotatable 3D surface for a Table; one of the two is active at a time. Where no OpenGL
// context can be had (the offscreen platform) the 3D part is a plain placeholder label.
class TagChart : public QWidget {
    Q_OBJECT
public:
    explicit TagChart(const QString& objectName, QWidget* parent = nullptr);

    void showTable(const std::vector<std::vector<SurfacePoint>>& rows, const ChartTitles& titles);
    // The points as linePoints() orders them: by ascending x, each with its grid row.
    void showFunction(const std::vector<LinePoint>& points, const ChartTitles& titles);

    // The label that shows a dragged point and follows the mouse. The chart that owns it
    // clears it when the mouse is released over it.
    void setDragLabel(QLabel* label, bool clearOnRelease);
    QLabel* dragLabel() const { return m_dragLabel; }

    bool showsSurface() const;
    std::vector<GraphPoint> linePoints() const;

    DragChartView* chartView() const { return m_view; }
    QChart* chart() const { return m_chart; }
    QLineSeries* lineSeries() const { return m_line; }
    // Null when the placeholder stands in for the 3D view.
    Q3DSurface* surface() const { return m_surface; }
    QSurface3DSeries* surfaceSeries() const { return m_surfaceSeries; }
    // The widget that holds the 3D view or its placeholder.
    QWidget* surfaceArea() const { return m_surfaceArea; }

signals:
    // Any mouse button was released over the chart; the point a drag moved, with its grid
    // row, or none when nothing was dragged.
    void released(std::optional<LinePoint> dragged);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildSurface(QWidget* page);
    // The 3D axis labels at least as tall on screen as the window's own text, whatever the
    // size of the view, and fewer of them on a small view.
    void fitLabelFont();
    void fitValueTicks(const QRectF& plotArea);
    void followMouse(QPoint position);
    void showDragged(QPointF value);
    void handleRelease();

    QStackedLayout* m_stack = nullptr;
    QChart* m_chart = nullptr;
    QLineSeries* m_line = nullptr;
    QValueAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    DragChartView* m_view = nullptr;
    QWidget* m_surfacePage = nullptr;
    QLabel* m_surfaceTitle = nullptr;
    QWidget* m_surfaceArea = nullptr;
    Q3DSurface* m_surface = nullptr;
    QSurface3DSeries* m_surfaceSeries = nullptr;
    QLabel* m_dragLabel = nullptr;
    bool m_clearLabelOnRelease = false;
    std::vector<int> m_rows; // grid row of each series point
    std::optional<LinePoint> m_dragged;
    // The value axis' range before nice numbers, and the tick count laid out for it.
    std::pair<double, double> m_valueRange{0, 1};
    int m_valueTicks = 0;
};

} // namespace calvane
