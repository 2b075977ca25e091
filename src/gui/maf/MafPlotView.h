#pragma once

#include <QPolygonF>
#include <QWidget>

namespace calvane {

// The MAF curve drawn at a fixed 353 × 289 pixels: a black field with a green grid, the
// current rows as a yellow line and, while one is kept, the SAMPLE as a blue line; while a
// correction from a log is shown, the corrected curve as a red line. The window hands in the
// curves already mapped to pixels, so this widget knows no scales.
class MafPlotView : public QWidget {
    Q_OBJECT
public:
    explicit MafPlotView(QWidget* parent = nullptr);

    void setCurves(QPolygonF current, QPolygonF sample, bool sampleActive);
    // An empty polygon hides the corrected curve.
    void setCorrected(QPolygonF corrected);
    const QPolygonF& corrected() const { return m_corrected; }
    const QPolygonF& current() const { return m_current; }
    const QPolygonF& sample() const { return m_sample; }
    bool sampleShown() const { return m_sampleActive; }

signals:
    // The pointer moved over the plot, in the plot's pixels.
    void pointerMoved(QPoint pixel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPolygonF m_current;
    QPolygonF m_sample;
    QPolygonF m_corrected;
    bool m_sampleActive = false;
};

} // namespace calvane
