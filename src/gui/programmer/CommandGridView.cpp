/*
 * A table view that opens a cell's editor on a plain left click and lets a double click on a
 * column title edit that title in place. A press records the cell under the mouse and whether the
 * press was plain; the release, once the base class has handled it, opens the editor only on that
 * same editable cell. A title edit is a line edit laid over the header section and watched by this
 * view's event filter; every way of ending it goes through closeHeaderEditor, which emits
 * headerEdited for the column stored when the edit began.
 */
#include "CommandGridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace calvane {

CommandGridView::CommandGridView(QWidget* parent) : GridView(parent) {
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &CommandGridView::editHeader);
}

void CommandGridView::fitColumnWidths(int padding) {
    if (!model())
        return;
    // Example: a column whose widest cell wants 80 pixels and whose title wants 95 gets 100 with a
    // padding of 5.
    for (int column = 0; column < model()->columnCount(); ++column)
        setColumnWidth(column, std::max(sizeHintForColumn(column),
                                        horizontalHeader()->sectionSizeHint(column)) +
                                   padding);
}

void CommandGridView::fitRowHeights(int padding) {
    if (!model())
        return;
    // Row 0 holds the titles, which the header shows.
    for (int row = 1; row < model()->rowCount(); ++row)
        setRowHeight(row, sizeHintForRow(row) + padding);
}

void CommandGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || columnSpan(index.row(), index.column()) <= 1) {
        GridView::scrollTo(index, hint);
        return;
    }
    // The base scrollTo may move sideways to reach the start of the span; restoring the old value
    // undoes only that, and the vertical scroll stays.
    const int sideways = horizontalScrollBar()->value();
    GridView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

void CommandGridView::mousePressEvent(QMouseEvent* event) {
    m_pressed = indexAt(event->position().toPoint());
    m_plainPress = event->button() == Qt::LeftButton &&
                   !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    GridView::mousePressEvent(event);
}

void CommandGridView::mouseReleaseEvent(QMouseEvent* event) {
    // The base release runs first, so its selection is in place; if an edit trigger already opened
    // an editor, the EditingState test skips a second one.
    GridView::mouseReleaseEvent(event);
    const QModelIndex released = indexAt(event->position().toPoint());
    // A drag that ends on another cell only selects, and group header rows, which their model
    // marks not editable, never open an editor.
    if (m_plainPress && released.isValid() && released == m_pressed && state() != EditingState &&
        (released.flags() & Qt::ItemIsEditable))
        QAbstractItemView::edit(released);
    m_plainPress = false;
}

void CommandGridView::editHeader(int column) {
    closeHeaderEditor(true, false);
    if (!model() || column < 0 || column >= model()->columnCount())
        return;
    QHeaderView* header = horizontalHeader();
    m_headerColumn = column;
    m_headerEditor = new QLineEdit(header->viewport());
    m_headerEditor->setObjectName(QStringLiteral("header_editor"));
    m_headerEditor->setText(model()->headerData(column, Qt::Horizontal).toString());
    m_headerEditor->setGeometry(header->sectionViewportPosition(column), 0,
                                header->sectionSize(column), header->height());
    m_headerEditor->installEventFilter(this);
    m_headerEditor->show();
    m_headerEditor->selectAll();
    m_headerEditor->setFocus();
}

void CommandGridView::commitHeaderEditor() {
    closeHeaderEditor(true, false);
}

void CommandGridView::closeHeaderEditor(bool keep, bool refocus) {
    if (!m_headerEditor)
        return;
    QLineEdit* editor = m_headerEditor;
    // The pointer is cleared and the filter removed before hide, which can take focus away, so the
    // FocusOut that follows finds no editor. deleteLater keeps the editor alive while this may
    // still run inside its own key event, and its text readable below.
    m_headerEditor = nullptr;
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    if (keep)
        emit headerEdited(m_headerColumn, editor->text());
    if (refocus)
        setFocus();
}

bool CommandGridView::eventFilter(QObject* watched, QEvent* event) {
    if (m_headerEditor && watched == m_headerEditor) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Escape drops the text; returning true keeps the key from the line edit.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                closeHeaderEditor(key != Qt::Key_Escape, true);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            closeHeaderEditor(true, false);
            return false;
        }
    }
    return GridView::eventFilter(watched, event);
}

} // namespace calvane
