/*
 * Implements Dialogs with Qt's message boxes, file dialogs and colour dialog. Filters arrive as
 * "Text|*.EXT" pairs and pass through toQtFilter; startPath combines folder and file name into a
 * dialog's starting path; the save variants turn a filter index into Qt's filter string and back.
 */
#include "QtDialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

namespace calvane {

QString toQtFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList entries;
    // Parts are taken in pairs of description and patterns, an odd last part dropped;
    // "Bins|*.BIN;*.b" becomes "Bins (*.BIN *.bin *.b)", the lower-case copy added only when it
    // differs.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            patterns << p;
            if (p.toLower() != p)
                patterns << p.toLower();
        }
        entries << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(' '));
    }
    return entries.join(QStringLiteral(";;"));
}

void QtDialogs::message(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::information(parent, caption, text, QMessageBox::Ok);
}

bool QtDialogs::confirm(QWidget* parent, const QString& caption, const QString& text) {
    return QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

int QtDialogs::choose(QWidget* parent, const QString& caption, const QString& text,
                      const QStringList& choices) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons << box.addButton(choice, QMessageBox::ActionRole);
    // With no choices there is nothing to press, so no box is shown and -1 is returned.
    if (buttons.isEmpty())
        return -1;
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.setEscapeButton(buttons.last());
    box.exec();
    // A press not found among the added buttons counts as the last choice, the same as Escape.
    const auto pressed = buttons.indexOf(box.clickedButton());
    return pressed < 0 ? static_cast<int>(buttons.size()) - 1 : static_cast<int>(pressed);
}

Dialogs::SaveChoice QtDialogs::askSave(QWidget* parent, const QString& caption,
                                       const QString& text) {
    // Any answer but Save or Discard, closing the box included, counts as Cancel.
    const auto answer = QMessageBox::question(
        parent, caption, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
        QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return SaveChoice::Save;
    if (answer == QMessageBox::Discard)
        return SaveChoice::Discard;
    return SaveChoice::Cancel;
}

namespace {
QString startPath(const QString& folder, const QString& fileName) {
    // A pattern such as "*.BIN" or an empty name starts in the folder alone; an absolute name or
    // an empty folder uses the name as given; otherwise "tunes" and "a.bin" give "tunes/a.bin".
    if (fileName.isEmpty() || fileName.startsWith('*'))
        return folder;
    if (QDir::isAbsolutePath(fileName) || folder.isEmpty())
        return fileName;
    return QDir(folder).filePath(fileName);
}
} // namespace

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& filter,
                            const QString& folder, const QString& fileName) {
    return QFileDialog::getOpenFileName(parent, title, startPath(folder, fileName),
                                        toQtFilter(filter));
}

QString QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter,
                            const QString& folder, const QString& fileName, int selectedFilter) {
    const QString filters = toQtFilter(filter);
    // value() gives empty text for an index past the filter list instead of failing.
    QString selected = filters.split(QStringLiteral(";;")).value(selectedFilter);
    return QFileDialog::getSaveFileName(parent, title, startPath(folder, fileName), filters,
                                        &selected);
}

Dialogs::SavePath QtDialogs::saveFileAndFilter(QWidget* parent, const QString& title,
                                               const QString& filter, const QString& folder,
                                               const QString& fileName, int selectedFilter) {
    const QStringList filters = toQtFilter(filter).split(QStringLiteral(";;"));
    QString selected = filters.value(selectedFilter);
    const QString path = QFileDialog::getSaveFileName(
        parent, title, startPath(folder, fileName), filters.join(QStringLiteral(";;")), &selected);
    // Qt writes the chosen filter back into selected; its position in the list is the index
    // returned, 0 when it is not found.
    return {path, std::max<int>(0, static_cast<int>(filters.indexOf(selected)))};
}

std::optional<QColor> QtDialogs::chooseColor(QWidget* parent, const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // An invalid colour means the dialog was cancelled, reported as nullopt.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

} // namespace calvane
