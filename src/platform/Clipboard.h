/*
 * An interface for reading and replacing the clipboard's text.
 */
#pragma once

#include <QString>

namespace calvane {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
};

} // namespace calvane
