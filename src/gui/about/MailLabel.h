#pragma once

#include "widgets/ClickableLabel.h"

namespace calvane {

// A label that looks and acts like a link: blue, underlined, a pointing hand, and a click.
class MailLabel : public ClickableLabel {
    Q_OBJECT
public:
    explicit MailLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace calvane
