#pragma once

#include <QSpinBox>

namespace calvane {

// An edit with spin buttons: typing only changes the text, while a click on a button (or
// the arrow keys) also says so, since the explorer reloads its view on the buttons alone.
class StepSpinBox : public QSpinBox {
    Q_OBJECT
public:
    StepSpinBox(int minimum, int maximum, int value, QWidget* parent = nullptr);

    void stepBy(int steps) override;

signals:
    void stepped();
};

} // namespace calvane
