#pragma once

#include "util/FileIO.h"
#include "util/Status.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace calvane {

class Dialogs;

// A text report that an analysis command wrote, shown read-only and captioned with its path.
// Ctrl+F opens a find bar: Enter, F3 or "Next" select the next match (any case), going on
// from the top when none follows; Escape closes the bar. Save As writes a copy of the file's
// bytes where the user chooses.
class ReportWindow : public QWidget {
    Q_OBJECT
public:
    ReportWindow(Dialogs& dialogs, QString saveFolder, QWidget* parent = nullptr);

    // Reads the file and shows it; a failure names the file and leaves the window as it was.
    Status open(const QString& file);
    const QString& file() const { return m_file; }

    QPlainTextEdit* textView() const { return m_text; }
    QLineEdit* findBox() const { return m_find; }
    // "Not found: ...", "From the top again" or nothing, after the last search.
    QString findStatus() const;

    void showFindBar();
    // False when the text of the find box occurs nowhere (the selection stays).
    bool findNext();
    // Asks for a name; false when cancelled or not written (the user was told why). The copy
    // becomes the file the window shows.
    bool saveAs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Dialogs& m_dialogs;
    QString m_saveFolder;
    QString m_file;
    Bytes m_bytes;
    QPlainTextEdit* m_text = nullptr;
    QWidget* m_findBar = nullptr;
    QLineEdit* m_find = nullptr;
    QLabel* m_findStatus = nullptr;
};

} // namespace calvane
