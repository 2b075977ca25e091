#pragma once

#include "datalog/PidList.h"

#include <QList>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace calvane {

// The CHART page: every parameter of the running log as a line against time, one value axis
// per unit (alternately left and right), the last kChartSamples samples.
class LogChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChartSamples = 2500;

    explicit LogChart(QWidget* parent = nullptr);

    // An empty chart for a log of these records.
    void start(const std::vector<datalog::PidRecord>& records);
    // One complete sample: its time since the log started and a text per record as the data
    // grid shows it.
    void addSample(double seconds, const std::vector<std::string>& texts);

    QChart* chart() const { return m_chart; }
    QChartView* view() const { return m_view; }
    const QList<QLineSeries*>& series() const { return m_series; }
    // The value axis a record's line is drawn against.
    QValueAxis* axisOf(int record) const;

private:
    struct Range {
        double low = 0;
        double high = 0;
        bool empty = true;
    };
    void clear();
    void fitAxes();

    QChart* m_chart = nullptr;
    QChartView* m_view = nullptr;
    QValueAxis* m_time = nullptr;
    QList<QLineSeries*> m_series;
    // The axis of each unit, in the order the units first appear.
    std::map<std::string, QValueAxis*> m_unitAxes;
    std::vector<QValueAxis*> m_axisOfRecord;
};

} // namespace calvane
