#pragma once

#include <QLabel>

namespace calvane {

// A label that looks and acts like a link: blue, underlined, a pointing hand, and a click.
class MailLabel : public QLabel {
    Q_OBJECT

public:
    explicit MailLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace calvane
