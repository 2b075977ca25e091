#pragma once

#include <QTableView>

namespace calvane {

// The table view of every grid window. Commands read the grid, not the cell editor, so a
// text still in an open editor would be ignored, or destroyed by the refill that follows:
// windows call commitOpenEditor() before any command that reads the grid, and Return
// commits before it reaches the window.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    // Writes an open cell editor's text into the model and closes the editor. False when
    // the editor holds a text its validator does not accept: the editor stays open, nothing
    // is written, and editRefused() tells why.
    bool commitOpenEditor();
    // The cell editor that is open now, or null.
    QWidget* openEditor() const;

    // Shows the model's first `rows` rows (titles) in the view's own header, which stays in
    // place while the rows scroll, instead of as rows that scroll away.
    void setHeaderRows(int rows);

signals:
    // Return or Enter was pressed in the view or its cell editor, after the editor (if any)
    // was committed.
    void returnPressed();
    // A command or Return met an editor text that cannot be taken.
    void editRefused(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hideHeaderRows();

    int m_headerRows = 0;
};

} // namespace calvane
