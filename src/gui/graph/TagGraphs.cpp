/*
 * Builds the two charts and a single drag label, a child of graph3, that both charts move, then
 * redraws both from the same grid data whenever a tag is drawn. The released signals of both
 * charts are forwarded as one, and the shown state is tracked so chartsShownChanged fires only on
 * a real change.
 */
#include "graph/TagGraphs.h"

#include "graph/TagChart.h"

#include "defs/TagDef.h"
#include "grid/TextGrid.h"

#include <QLabel>

namespace calvane {

TagGraphs::TagGraphs(QWidget* dataParent, QWidget* graphicsParent, QObject* owner)
    : QObject(owner) {
    m_graph2 = new TagChart(QStringLiteral("graph2"), dataParent);
    m_graph3 = new TagChart(QStringLiteral("graph3"), graphicsParent);
    m_label = new QLabel(m_graph3);
    m_label->setObjectName(QStringLiteral("glabel"));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only graph3 clears the label when the mouse is released over it; a release over graph2
    // leaves the last value showing.
    m_graph3->setDragLabel(m_label, true);
    m_graph2->setDragLabel(m_label, false);
    for (TagChart* chart : {m_graph2, m_graph3})
        connect(chart, &TagChart::released, this, &TagGraphs::released);
}

void TagGraphs::draw(const TagDef& tag, const TextGrid& grid) {
    // A tag without a graph hides both charts and returns without touching their contents.
    if (!hasGraph(tag))
        return showCharts(false);
    switch (graphKind(tag)) {
    case GraphKind::Table: {
        showCharts(true);
        // The grid is read once and the same data goes to both charts, so they always show the
        // same values.
        const auto rows = surfaceRows(grid);
        const ChartTitles titles = tableTitles(tag);
        m_graph2->showTable(rows, titles);
        m_graph3->showTable(rows, titles);
        break;
    }
    case GraphKind::Function: {
        showCharts(true);
        const auto points = linePoints(grid);
        const ChartTitles titles = functionTitles(tag);
        m_graph2->showFunction(points, titles);
        m_graph3->showFunction(points, titles);
        break;
    }
    // None leaves the charts shown as they were, with their old contents.
    case GraphKind::None:
        break;
    }
}

void TagGraphs::showCharts(bool shown) {
    // Repeated calls with the same state emit nothing.
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_graph2->setVisible(shown);
    m_graph3->setVisible(shown);
    emit chartsShownChanged(shown);
}

} // namespace calvane
