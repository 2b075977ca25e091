#include "GridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace calvane {

GridView::GridView(QWidget* parent) : QTableView(parent) {}

QWidget* GridView::openEditor() const {
    if (state() != EditingState)
        return nullptr;
    // Delegates create their editors as children of the viewport; nothing else lives there.
    for (QObject* child : viewport()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isVisible())
            return widget;
    }
    return nullptr;
}

bool GridView::commitOpenEditor() {
    QWidget* editor = openEditor();
    if (!editor)
        return true;
    const auto lineEdits = editor->findChildren<QLineEdit*>();
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line && lineEdits.size() == 1)
        line = lineEdits.first();
    if (line && !line->hasAcceptableInput()) {
        emit editRefused(line->text());
        return false;
    }
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GridView::setHeaderRows(int rows) {
    m_headerRows = rows;
    horizontalHeader()->setVisible(rows > 0);
    if (QAbstractItemModel* m = model()) {
        connect(m, &QAbstractItemModel::modelReset, this, &GridView::hideHeaderRows,
                Qt::UniqueConnection);
        connect(m, &QAbstractItemModel::rowsInserted, this, &GridView::hideHeaderRows,
                Qt::UniqueConnection);
        connect(m, &QAbstractItemModel::layoutChanged, this, &GridView::hideHeaderRows,
                Qt::UniqueConnection);
    }
    hideHeaderRows();
}

void GridView::hideHeaderRows() {
    if (!model())
        return;
    for (int row = 0; row < model()->rowCount(); ++row)
        setRowHidden(row, row < m_headerRows);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool editing = QTableView::edit(index, trigger, event);
    // Filters installed last run first: Return in the editor reaches this view before the
    // delegate, whose own commit would come later from the event loop.
    if (editing)
        if (QWidget* editor = openEditor())
            editor->installEventFilter(this);
    return editing;
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == openEditor()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (commitOpenEditor())
                emit returnPressed();
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The delegate commits an editor only later, from the event loop; the window's
        // store must see the text now.
        if (commitOpenEditor())
            emit returnPressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace calvane
