/*
 * Spin box that emits stepped() after every stepBy, once QSpinBox has applied the step; typing
 * alone never steps.
 */
#include "StepSpinBox.h"

namespace calvane {

StepSpinBox::StepSpinBox(int minimum, int maximum, int value, QWidget* parent) : QSpinBox(parent) {
    setRange(minimum, maximum);
    setValue(value);
}

void StepSpinBox::stepBy(int steps) {
    QSpinBox::stepBy(steps);
    emit stepped();
}

} // namespace calvane
