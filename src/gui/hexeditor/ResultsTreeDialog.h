#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace calvane {

// The results tree dialog: owners set the caption and fill the tree; a long listing
// looks at abortRequested() between steps to stop early.
class ResultsTreeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ResultsTreeDialog(QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    bool abortRequested() const { return m_abort; }
    // "ABORT".
    void abort() { m_abort = true; }

    QPushButton* abortButton() const { return m_abortButton; }
    QPushButton* closeButton() const { return m_closeButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_abortButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    bool m_abort = false;
};

using TOKBottomDlg = ResultsTreeDialog;

} // namespace calvane
