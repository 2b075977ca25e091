#pragma once

#include <QLabel>

namespace calvane {

// A one-line label for messages of any length in a tool bar: it asks for a modest width,
// takes what room the bar leaves, and when that is too little shows the text with its middle
// elided and the whole text in its tool tip. text() is always the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool isElided() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace calvane
