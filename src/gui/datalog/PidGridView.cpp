#include "PidGridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace calvane {

PidGridView::PidGridView(QWidget* parent) : GridView(parent) {
    verticalHeader()->setSectionsMovable(true);
    connect(verticalHeader(), &QHeaderView::sectionMoved, this, &PidGridView::sectionMoved);
}

void PidGridView::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Insert) {
            emit insertPressed();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            emit deletePressed();
            event->accept();
            return;
        }
    }
    GridView::keyPressEvent(event);
}

void PidGridView::sectionMoved(int, int oldVisual, int newVisual) {
    // The header only shows the move: the rows of the list move, and the header goes back to
    // showing them in their order.
    {
        const QSignalBlocker quiet(verticalHeader());
        verticalHeader()->moveSection(newVisual, oldVisual);
    }
    // Row 0, the column names, stays first.
    const int to = std::max(newVisual, 1);
    if (oldVisual >= 1 && to != oldVisual)
        emit rowDragged(oldVisual, to);
}

} // namespace calvane
