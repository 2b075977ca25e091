/*
 * Draws the logged parameters as lines against time. start builds one line series per record, and
 * records with the same units share one value axis, with new unit axes placed alternately left and
 * right. addSample matches cells to series by position, appends each numeric cell, trims each line
 * to kChartSamples points, then refits every axis to the points kept. clear removes all series and
 * axes and makes a fresh time axis, so start must run before the first addSample of a log.
 */
#include "LogChart.h"

#include "platform/AnsiText.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace calvane {

namespace {

// The number a data grid text shows ("   1726.00", "37"); nothing for an empty or other text.
std::optional<double> numberOf(const std::string& text) {
    // strtod skips leading spaces, so "   1726.00" gives 1726, and any text after the number is
    // ignored.
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin)
        return std::nullopt;
    return value;
}

// Some room above and below the lines, so that a flat line does not lie on the frame.
void setPaddedRange(QValueAxis* axis, double low, double high) {
    // For example, low 10 and high 30 give a margin of 2 and a range of 8 to 32. A flat line at
    // 200 gets a margin of 10, and a flat line at 0 gets 1.
    const double margin = high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(low) * 0.05);
    axis->setRange(low - margin, high + margin);
}

} // namespace

LogChart::LogChart(QWidget* parent) : QWidget(parent) {
    m_chart = new QChart;
    m_chart->setObjectName(QStringLiteral("logchart"));
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("chartview"));
    m_view->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    clear();
}

void LogChart::clear() {
    m_chart->removeAllSeries();
    // removeAxis hands ownership back to the caller, so each axis is deleted here.
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_series.clear();
    m_unitAxes.clear();
    m_axisOfRecord.clear();
    m_time = new QValueAxis(m_chart);
    m_time->setObjectName(QStringLiteral("time_axis"));
    m_time->setTitleText(QStringLiteral("Time [s]"));
    m_time->setRange(0, 1);
    m_chart->addAxis(m_time, Qt::AlignBottom);
}

void LogChart::start(const std::vector<datalog::PidRecord>& records) {
    clear();
    for (const datalog::PidRecord& record : records) {
        // operator[] inserts a null entry for unseen units, which calls for a new axis. The count
        // after insertion is odd for the first, third and later odd-numbered units, which go on
        // the left.
        QValueAxis*& axis = m_unitAxes[record.units];
        if (!axis) {
            axis = new QValueAxis(m_chart);
            axis->setTitleText(fromAnsi(record.units));
            m_chart->addAxis(axis, m_unitAxes.size() % 2 == 1 ? Qt::AlignLeft : Qt::AlignRight);
        }
        auto* line = new QLineSeries(m_chart);
        line->setName(fromAnsi(record.name));
        m_chart->addSeries(line);
        line->attachAxis(m_time);
        line->attachAxis(axis);
        m_series.append(line);
        m_axisOfRecord.push_back(axis);
    }
}

// Returns null for an index outside the records given to start.
QValueAxis* LogChart::axisOf(int record) const {
    return record >= 0 && record < static_cast<int>(m_axisOfRecord.size())
               ? m_axisOfRecord[static_cast<std::size_t>(record)]
               : nullptr;
}

void LogChart::addSample(double seconds, const std::vector<std::string>& texts) {
    // Only as many series as there are cells are updated. A non-numeric cell adds no point, but
    // its line is still trimmed.
    const int count = std::min(static_cast<int>(texts.size()), static_cast<int>(m_series.size()));
    for (int i = 0; i < count; ++i) {
        QLineSeries* line = m_series[i];
        if (const auto value = numberOf(texts[static_cast<std::size_t>(i)]))
            line->append(seconds, *value);
        if (line->count() > kChartSamples)
            line->removePoints(0, line->count() - kChartSamples);
    }
    fitAxes();
}

void LogChart::fitAxes() {
    std::map<QValueAxis*, Range> ranges;
    // Starting at the extremes, first <= last holds only when some series has points. The time
    // axis then spans at least one second: a single point at 3 s gives a range of 3 to 4.
    double first = std::numeric_limits<double>::max();
    double last = std::numeric_limits<double>::lowest();
    for (int i = 0; i < m_series.size(); ++i) {
        const QList<QPointF> points = m_series[i]->points();
        if (points.isEmpty())
            continue;
        first = std::min(first, points.front().x());
        last = std::max(last, points.back().x());
        Range& range = ranges[m_axisOfRecord[static_cast<std::size_t>(i)]];
        for (const QPointF& p : points) {
            range.low = range.empty ? p.y() : std::min(range.low, p.y());
            range.high = range.empty ? p.y() : std::max(range.high, p.y());
            range.empty = false;
        }
    }
    for (const auto& [axis, range] : ranges)
        setPaddedRange(axis, range.low, range.high);
    if (first <= last)
        m_time->setRange(first, std::max(last, first + 1.0));
}

} // namespace calvane
