#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace calvane {

// Every modal question a window asks goes through here, so tests can answer it with a
// script instead of a real dialog. Filters are written "Text|*.EXT|Other|*.*".
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box with an OK button.
    virtual void message(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A message box with OK and Cancel; true for OK.
    virtual bool confirm(QWidget* parent, const QString& caption, const QString& text) = 0;

    // A message box with one button per choice, in the order given; the index of the button
    // pressed. The first is the default button; Escape and the box's close button press the
    // last, which is therefore the choice that changes nothing.
    virtual int choose(QWidget* parent, const QString& caption, const QString& text,
                       const QStringList& choices) = 0;

    enum class SaveChoice { Save, Discard, Cancel };
    // Asked before unsaved changes would be dropped.
    virtual SaveChoice askSave(QWidget* parent, const QString& caption, const QString& text) = 0;

    // The chosen path, or an empty text when the user cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& filter,
                             const QString& folder, const QString& fileName) = 0;
    // selectedFilter: the filter shown first, counted from 0.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                             const QString& folder, const QString& fileName,
                             int selectedFilter = 0) = 0;
    // The same, also telling which filter the user chose (counted from 0), for a window
    // that writes a different format for each.
    struct SavePath {
        QString path;
        int filter = 0;
    };
    virtual SavePath saveFileAndFilter(QWidget* parent, const QString& title, const QString& filter,
                                       const QString& folder, const QString& fileName,
                                       int selectedFilter = 0) {
        return {saveFile(parent, title, filter, folder, fileName, selectedFilter), selectedFilter};
    }

    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) = 0;
};

// "Binary Files|*.BIN|All Files|*.*" as a Qt name filter; each pattern also matches its
// lower-case form, since file names are case-sensitive here.
QString toQtFilter(const QString& filter);

} // namespace calvane
