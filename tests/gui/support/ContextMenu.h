#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

namespace calvane::test {

// Right-clicks `viewport` and chooses the item `caption` of the popup that opens with the
// keyboard, as a person does. False when no popup opened or it does not hold the item
// enabled.
inline bool chooseFromContextMenu(QWidget* viewport, const QString& caption) {
    const QPoint where(10, 10);
    QContextMenuEvent click(QContextMenuEvent::Mouse, where, viewport->mapToGlobal(where));
    QApplication::sendEvent(viewport, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == caption)
            item = action;
    if (!item || !item->isEnabled()) {
        menu->close();
        return false;
    }
    menu->setActiveAction(item);
    QTest::keyClick(menu, Qt::Key_Return);
    return true;
}

} // namespace calvane::test
