/*
 * A Clipboard implementation backed by the Qt application clipboard.
 */
#pragma once

#include "Clipboard.h"

namespace calvane {

class QtClipboard : public Clipboard {
public:
    QString text() const override;
    void setText(const QString& text) override;
};

} // namespace calvane
