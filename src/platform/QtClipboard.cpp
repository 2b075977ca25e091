/*
 * Forwards clipboard text reads and writes to the application clipboard of QGuiApplication.
 */
#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace calvane {

QString QtClipboard::text() const { return QGuiApplication::clipboard()->text(); }

void QtClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

} // namespace calvane
