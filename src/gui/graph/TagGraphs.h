#pragma once

#include "graph/GraphData.h"
#include "graph/TagChart.h"

#include <QObject>

#include <vector>

class QLabel;
class QWidget;

namespace calvane {

class TextGrid;
struct TagDef;

// The data editor's two charts of the current tag: `graph2` under the grid and `graph3` on
// the graphics page, with the label `glabel` inside `graph3` that both charts drive.
class TagGraphs : public QObject {
    Q_OBJECT
public:
    TagGraphs(QWidget* dataParent, QWidget* graphicsParent, QObject* owner);

    // A Table as a surface, a Function as a line, on both charts; other types leave them.
    // A tag of one value hides both charts until a tag with a graph is drawn.
    void draw(const TagDef& tag, const TextGrid& grid);
    bool chartsShown() const { return m_shown; }

    TagChart* dataChart() const { return m_graph2; }
    TagChart* graphicsChart() const { return m_graph3; }
    QLabel* label() const { return m_label; }

signals:
    // The mouse was released over either chart: the point a drag moved, or none.
    void released(std::optional<LinePoint> dragged);
    // The charts were hidden or shown again.
    void chartsShownChanged(bool shown);

private:
    void showCharts(bool shown);

    TagChart* m_graph2 = nullptr;
    TagChart* m_graph3 = nullptr;
    QLabel* m_label = nullptr;
    bool m_shown = true;
};

} // namespace calvane
