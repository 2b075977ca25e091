#pragma once

#include <QWidget>

#include <vector>

namespace calvane {

// Under the MAF plot while a correction from a log is shown: one bar per row at the row's
// volts (the plot's x pixels), as high as the samples that row got; rows with enough samples
// to move are drawn green, the others grey.
class MafSampleBars : public QWidget {
    Q_OBJECT
public:
    struct Bar {
        double x = 0.0;
        double samples = 0.0;
        bool enough = false;
    };

    explicit MafSampleBars(QWidget* parent = nullptr);

    void setBars(std::vector<Bar> bars);
    const std::vector<Bar>& bars() const { return m_bars; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Bar> m_bars;
};

} // namespace calvane
