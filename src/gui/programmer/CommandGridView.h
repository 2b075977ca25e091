#pragma once

#include "widgets/GridView.h"

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>

namespace calvane {

// The command table's grid: always ready to type, so a plain click on a cell opens its
// editor (a drag, Shift or Ctrl still select); a double click on a column title opens a plain
// text editor over it.
class CommandGridView : public GridView {
    Q_OBJECT
public:
    explicit CommandGridView(QWidget* parent = nullptr);

    // Every column as wide as its widest text or title plus `padding` pixels.
    void fitColumnWidths(int padding);
    // Every row below the titles as tall as its tallest cell plus `padding` pixels.
    void fitRowHeights(int padding);

    // The title editor that is open now, or null.
    QLineEdit* headerEditor() const { return m_headerEditor; }
    // Ends an open title edit, keeping its text.
    void commitHeaderEditor();

    // A group header spans every column: showing it never scrolls sideways, so a title that
    // was pressed is still under the mouse when it is released.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void headerEdited(int column, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void editHeader(int column);
    void closeHeaderEditor(bool keep, bool refocus);

    QPersistentModelIndex m_pressed;
    bool m_plainPress = false;
    QPointer<QLineEdit> m_headerEditor;
    int m_headerColumn = -1;
};

} // namespace calvane
