#pragma once

#include "hexedit/HexSearch.h"

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace calvane {

// The byte/word search dialog shared by every hex editor window. SEARCH asks whoever
// listens to run the search, then the dialog closes; the edit box also drives the
// highlight the windows draw, so they follow patternChanged.
class HexSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit HexSearchDialog(QWidget* parent = nullptr);

    QString findText() const;
    void setFindText(const QString& text);
    HexSearchMode mode() const;
    void setMode(HexSearchMode mode);
    // The edit box text as the cells are compared with it.
    std::string pattern() const;

    // The SEARCH button.
    void search();

    QLineEdit* findEdit() const { return m_find; }
    QRadioButton* byteChoice() const { return m_byte; }
    QRadioButton* wordChoice() const { return m_word; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* hintLabel() const { return m_hint; }

signals:
    void searchRequested(const QString& text, HexSearchMode mode);
    void patternChanged();

private:
    void modeToggled();

    QLineEdit* m_find = nullptr;
    QRadioButton* m_byte = nullptr;
    QRadioButton* m_word = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_cancel = nullptr;
};

using TFind = HexSearchDialog;

} // namespace calvane
