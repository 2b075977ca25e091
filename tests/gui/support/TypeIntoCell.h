#pragma once

#include "widgets/GridView.h"

#include <QApplication>
#include <QtTest>

namespace calvane::test {

// Opens the cell editor at (row, col) as F2 would and types `text` over whatever the cell
// held, as a person does. The editor, still open, or null when no editor opened (a
// read-only cell, or a window that is not active).
inline QWidget* typeIntoCell(GridView* view, int row, int col, const QString& text) {
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, col));
    QTest::keyClick(view, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    if (!editor || editor == view || !view->openEditor())
        return nullptr;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    return editor;
}

} // namespace calvane::test
