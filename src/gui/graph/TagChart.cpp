/*
 * Shows one tag either as a 2D line with draggable points or as a 3D surface, switching pages of a
 * stacked layout on each show call. showFunction fills the line and records each point's grid row
 * in m_rows; the view's signals move the drag label, store a finished drag together with its row,
 * and handleRelease hands that stored point out once through released(). The 3D surface is made
 * only when an OpenGL context works; otherwise a label fills its place and the surface members
 * stay null. Label font, 3D axis segments and value-axis ticks are refitted whenever the 3D area
 * or the plot area changes size.
 */
#include "graph/TagChart.h"

#include "graph/DragChartView.h"
#include "platform/AnsiText.h"

#include <QChart>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineSeries>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QValue3DAxis>

#include <algorithm>
#include <cmath>

namespace calvane {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Q3DSurface aborts where the platform has no OpenGL (offscreen, minimal), so it is only
// created once a plain context has been made.
bool openGlAvailable() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    // A throwaway context: success only shows that one can be made, and it is destroyed on return.
    QOpenGLContext context;
    return context.create();
}

// A range around [low, high] that leaves room to drag a point past the ends.
std::pair<double, double> paddedRange(double low, double high) {
    // Equal ends would give an axis of zero width; 3..3 becomes 2..4.
    if (low == high)
        return {low - 1, high + 1};
    // Five percent of the span on each side: 10..30 gives a pad of 1, so 9..31.
    const double pad = (high - low) * 0.05;
    return {low - pad, high + pad};
}

} // namespace

TagChart::TagChart(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    // The chart view is added first and the surface page second; every later page switch picks one
    // of them by pointer.
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_chart = new QChart;
    m_chart->legend()->hide();
    m_line = new QLineSeries(m_chart);
    m_line->setObjectName(QStringLiteral("line_series"));
    m_line->setPointsVisible(true);
    m_line->setMarkerSize(8);
    m_line->setPointLabelsVisible(false);
    m_chart->addSeries(m_line);
    m_axisX = new QValueAxis(m_chart);
    m_axisY = new QValueAxis(m_chart);
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_line->attachAxis(m_axisX);
    m_line->attachAxis(m_axisY);
    // Hidden until showFunction fills it, so a press before then finds no point, since
    // DragChartView only hit-tests a visible series.
    m_line->setVisible(false);
    // A short chart shows fewer values rather than every one cut to "...".
    m_axisY->setTruncateLabels(false);
    // Each change of the plot area recounts the value ticks for its new height.
    connect(m_chart, &QChart::plotAreaChanged, this, &TagChart::fitValueTicks);

    m_view = new DragChartView(m_chart, m_line, this);
    m_view->setObjectName(QStringLiteral("chart_view"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_stack->addWidget(m_view);
    connect(m_view, &DragChartView::pointDragged, this, &TagChart::showDragged);
    // The view reports viewport positions; they are mapped into this widget's coordinates, the
    // frame followMouse also gets from the 3D area and from this widget's own moves.
    connect(m_view, &DragChartView::leftButtonMoved, this,
            [this](QPoint at) { followMouse(m_view->viewport()->mapTo(this, at)); });
    connect(m_view, &DragChartView::released, this, &TagChart::handleRelease);
    // DragChartView emits dragFinished before released, so the drag is stored here before
    // handleRelease hands it out. The value is read back from the series, which the view has
    // already updated, and paired with the grid row recorded for that index; the bounds checks
    // drop an index from an older, longer series.
    connect(m_view, &DragChartView::dragFinished, this, [this](int index) {
        if (index < 0 || index >= m_line->count() || index >= int(m_rows.size()))
            return;
        const QPointF value = m_line->at(index);
        m_dragged = LinePoint{{value.x(), value.y()}, m_rows[std::size_t(index)]};
    });

    m_surfacePage = new QWidget(this);
    m_surfacePage->setObjectName(QStringLiteral("surface_page"));
    buildSurface(m_surfacePage);
    m_stack->addWidget(m_surfacePage);
    m_stack->setCurrentWidget(m_view);
}

void TagChart::buildSurface(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_surfaceTitle = new QLabel(page);
    m_surfaceTitle->setObjectName(QStringLiteral("surface_title"));
    m_surfaceTitle->setAlignment(Qt::AlignCenter);
    QFont bold = m_surfaceTitle->font();
    bold.setBold(true);
    m_surfaceTitle->setFont(bold);
    layout->addWidget(m_surfaceTitle);

    // A working test context does not promise the 3D window its own, so hasContext is checked as
    // well and the surface is discarded when it has none.
    if (openGlAvailable()) {
        m_surface = new Q3DSurface;
        if (!m_surface->hasContext()) {
            delete m_surface;
            m_surface = nullptr;
        }
    }
    if (!m_surface) {
        auto* placeholder =
            new QLabel(tr("The 3D view needs OpenGL, which is not available."), page);
        placeholder->setObjectName(QStringLiteral("surface_placeholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setFrameShape(QFrame::StyledPanel);
        // m_surfaceArea stands for whichever widget fills the page, so surfaceArea() works in both
        // cases; only the real 3D view gets the event filters below.
        m_surfaceArea = placeholder;
        layout->addWidget(placeholder, 1);
        return;
    }
    m_surface->setObjectName(QStringLiteral("surface"));
    m_surface->axisX()->setTitleVisible(true);
    m_surface->axisY()->setTitleVisible(true);
    m_surface->axisZ()->setTitleVisible(true);
    m_surface->setSelectionMode(QAbstract3DGraph::SelectionNone);
    m_surface->scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPresetIsometricRight);
    m_surface->scene()->activeCamera()->setZoomLevel(85);
    // Looking at the floor's centre lifts the box in the view, so the labels of the front
    // axes, which hang below it, stay inside.
    m_surface->scene()->activeCamera()->setTarget(QVector3D(0, -1, 0));
    // Axes of very different ranges (rpm against load) get equal room.
    m_surface->setHorizontalAspectRatio(1.0);
    m_surfaceSeries = new QSurface3DSeries;
    m_surfaceSeries->setDrawMode(QSurface3DSeries::DrawSurfaceAndWireframe);
    m_surfaceSeries->setFlatShadingEnabled(false);
    QLinearGradient heat;
    heat.setColorAt(0.0, QColor(40, 80, 200));
    heat.setColorAt(0.5, QColor(60, 190, 90));
    heat.setColorAt(1.0, QColor(220, 60, 40));
    m_surfaceSeries->setBaseGradient(heat);
    // The range gradient colours by height across the data: low values blue, middle green, high
    // red.
    m_surfaceSeries->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    // Invisible until showTable gives it data.
    m_surfaceSeries->setVisible(false);
    m_surface->addSeries(m_surfaceSeries);
    // Mouse events go to the 3D window, not to this widget.
    m_surface->installEventFilter(this);
    // Q3DSurface is a window, not a widget, so it is embedded through a container; the container's
    // resizes reach fitLabelFont through eventFilter.
    m_surfaceArea = QWidget::createWindowContainer(m_surface, page);
    m_surfaceArea->setObjectName(QStringLiteral("surface_container"));
    m_surfaceArea->setMinimumSize(120, 90);
    m_surfaceArea->installEventFilter(this);
    layout->addWidget(m_surfaceArea, 1);
}

void TagChart::showTable(const std::vector<std::vector<SurfacePoint>>& rows,
                         const ChartTitles& titles) {
    // Hiding the line also stops DragChartView from catching its points while the surface page is
    // shown.
    m_line->setVisible(false);
    // The title is set even without OpenGL, so the placeholder page still names the chart.
    m_surfaceTitle->setText(fromAnsi(titles.chart));
    if (m_surface) {
        // The proxy takes over the array and its rows on resetArray, so a fresh array is built on
        // every call; each inner vector is one row of the surface.
        auto* array = new QSurfaceDataArray;
        array->reserve(static_cast<int>(rows.size()));
        for (const auto& row : rows) {
            auto* dataRow = new QSurfaceDataRow;
            dataRow->reserve(static_cast<int>(row.size()));
            for (const SurfacePoint& p : row)
                *dataRow << QVector3D(float(p.x), float(p.y), float(p.z));
            *array << dataRow;
        }
        m_surfaceSeries->dataProxy()->resetArray(array);
        m_surfaceSeries->setVisible(true);
        m_surface->axisX()->setTitle(fromAnsi(titles.bottom));
        m_surface->axisY()->setTitle(fromAnsi(titles.left));
        m_surface->axisZ()->setTitle(fromAnsi(titles.depth));
    }
    m_stack->setCurrentWidget(m_surfacePage);
}

void TagChart::showFunction(const std::vector<LinePoint>& points, const ChartTitles& titles) {
    if (m_surfaceSeries)
        m_surfaceSeries->setVisible(false);
    // m_rows is rebuilt in step with the series, so index i of both refers to the same point,
    // which the dragFinished handler relies on.
    QList<QPointF> ordered;
    m_rows.clear();
    for (const LinePoint& p : points) {
        ordered << QPointF(p.at.x, p.at.y);
        m_rows.push_back(p.row);
    }
    m_line->replace(ordered);
    m_line->setVisible(true);
    // With no points the axes keep their last ranges and tick layout.
    if (!points.empty()) {
        auto [xLow, xHigh] = std::minmax_element(points.begin(), points.end(),
                                                 [](auto& a, auto& b) { return a.at.x < b.at.x; });
        auto [yLow, yHigh] = std::minmax_element(points.begin(), points.end(),
                                                 [](auto& a, auto& b) { return a.at.y < b.at.y; });
        const auto xr = paddedRange(xLow->at.x, xHigh->at.x);
        // Only the raw padded value range is kept; fitValueTicks lays it out with nice numbers.
        m_valueRange = paddedRange(yLow->at.y, yHigh->at.y);
        m_axisX->setRange(xr.first, xr.second);
        m_axisX->applyNiceNumbers();
        // Zeroing the remembered count forces fitValueTicks to lay the new range out even when the
        // tick count has not changed.
        m_valueTicks = 0;
        fitValueTicks(m_chart->plotArea());
    }
    m_chart->setTitle(fromAnsi(titles.chart));
    m_axisX->setTitleText(fromAnsi(titles.bottom));
    m_axisY->setTitleText(fromAnsi(titles.left));
    m_stack->setCurrentWidget(m_view);
}

void TagChart::setDragLabel(QLabel* label, bool clearOnRelease) {
    m_dragLabel = label;
    m_clearLabelOnRelease = clearOnRelease;
}

bool TagChart::showsSurface() const {
    return m_stack->currentWidget() == m_surfacePage;
}

std::vector<GraphPoint> TagChart::linePoints() const {
    std::vector<GraphPoint> points;
    for (const QPointF& p : m_line->points())
        points.push_back({p.x(), p.y()});
    return points;
}

void TagChart::followMouse(QPoint position) {
    if (!m_dragLabel)
        return;
    // Positions arrive in this widget's coordinates; dragLabelPosition turns them into the place
    // the label is moved to.
    const GraphPoint at = dragLabelPosition(position.x(), position.y());
    m_dragLabel->move(qRound(at.x), qRound(at.y));
}

void TagChart::showDragged(QPointF value) {
    if (!m_dragLabel)
        return;
    // Text changes only while a point is dragged, whereas the position follows any left-button
    // move.
    m_dragLabel->setText(qs(dragLabelText(value.x(), value.y())));
    m_dragLabel->adjustSize();
    // Raising keeps the label above its sibling widgets while it is in use.
    m_dragLabel->raise();
}

void TagChart::handleRelease() {
    if (m_dragLabel && m_clearLabelOnRelease)
        m_dragLabel->clear();
    // Swapping hands the stored drag out and leaves m_dragged empty, so a later release without a
    // drag emits none instead of the old point again.
    std::optional<LinePoint> dragged;
    dragged.swap(m_dragged);
    emit released(dragged);
}

void TagChart::fitLabelFont() {
    const QFont window = font();
    // The height of a digit in the window font is the on-screen size the 3D labels are matched
    // against.
    const double digit = QFontMetricsF(window).tightBoundingRect(QStringLiteral("0")).height();
    QFont labels = window;
    labels.setPointSizeF(surfaceLabelPoints(m_surfaceArea->width(), m_surfaceArea->height(), digit,
                                            QFontInfo(window).pointSizeF()));
    // The same segment count goes to all three axes, so a small view gets fewer labels on each.
    const int segments = surfaceAxisSegments(m_surfaceArea->width(), m_surfaceArea->height());
    for (QValue3DAxis* axis : {m_surface->axisX(), m_surface->axisY(), m_surface->axisZ()})
        axis->setSegmentCount(segments);
    // Each change of the font draws every label again: small steps are not worth it.
    if (std::abs(labels.pointSizeF() - m_surface->activeTheme()->font().pointSizeF()) >= 0.5)
        m_surface->activeTheme()->setFont(labels);
}

void TagChart::fitValueTicks(const QRectF& plotArea) {
    const double line = QFontMetricsF(m_axisY->labelsFont()).height();
    const int ticks = lineAxisTickCount(plotArea.height(), line);
    // A count equal to the one already laid out leaves the axis as it is.
    if (ticks == m_valueTicks)
        return;
    // Nice numbers take the tick count as their aim, so the range is laid out afresh.
    m_valueTicks = ticks;
    m_axisY->setTickCount(ticks);
    // The raw range is restored first because applyNiceNumbers widens the current range; starting
    // from the last nice range instead of the data would drift.
    m_axisY->setRange(m_valueRange.first, m_valueRange.second);
    m_axisY->applyNiceNumbers();
}

bool TagChart::eventFilter(QObject* watched, QEvent* event) {
    // The container's size is the only size the 3D view has, so its resizes drive the label refit.
    if (m_surface && watched == m_surfaceArea && event->type() == QEvent::Resize)
        fitLabelFont();
    // On the 3D window itself a left-button move carries the drag label and any release ends the
    // same way as a release over the 2D view.
    if (m_surface && watched == m_surface) {
        if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() & Qt::LeftButton)
                followMouse(m_surfaceArea->mapTo(this, mouse->position().toPoint()));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            handleRelease();
        }
    }
    // Nothing is consumed here, so the 3D view still gets every mouse event for rotating and
    // zooming.
    return QWidget::eventFilter(watched, event);
}

void TagChart::mousePressEvent(QMouseEvent* event) {
    // Accepting makes this widget receive the release of a press on the title or placeholder.
    event->accept();
}

void TagChart::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        followMouse(event->position().toPoint());
}

void TagChart::mouseReleaseEvent(QMouseEvent*) {
    // A press accepted above is what lets this widget receive the release, so a release over the
    // title or the placeholder still emits released().
    handleRelease();
}

} // namespace calvane
