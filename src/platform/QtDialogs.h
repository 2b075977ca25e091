/*
 * Declares the Qt-backed Dialogs implementation; it overrides every question, saveFileAndFilter
 * included, so the filter reported is the one the user picked rather than the one passed in, as
 * the interface's default would report.
 */
#pragma once

#include "Dialogs.h"

namespace calvane {

class QtDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& caption, const QString& text) override;
    bool confirm(QWidget* parent, const QString& caption, const QString& text) override;
    int choose(QWidget* parent, const QString& caption, const QString& text,
               const QStringList& choices) override;
    SaveChoice askSave(QWidget* parent, const QString& caption, const QString& text) override;
    QString openFile(QWidget* parent, const QString& title, const QString& filter,
                     const QString& folder, const QString& fileName) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                     const QString& folder, const QString& fileName,
                     int selectedFilter = 0) override;
    SavePath saveFileAndFilter(QWidget* parent, const QString& title, const QString& filter,
                               const QString& folder, const QString& fileName,
                               int selectedFilter = 0) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override;
};

} // namespace calvane
