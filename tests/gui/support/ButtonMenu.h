#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

namespace calvane::test {

// Clicks a drop-down tool button and, once its menu is up, chooses the item `text` with the
// keyboard, as a person does. An item that is missing or disabled closes the menu instead;
// the result names it (empty when the item was chosen).
inline QStringList chooseFromButton(QToolButton* button, const QString& text) {
    QStringList refused;
    QMetaObject::invokeMethod(
        qApp,
        [text, &refused] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* item = nullptr;
            for (QAction* action : menu ? menu->actions() : QList<QAction*>())
                if (action->text() == text)
                    item = action;
            if (!item || !item->isEnabled()) {
                refused << text;
                if (menu)
                    menu->close();
                return;
            }
            menu->setActiveAction(item);
            QTest::keyClick(menu, Qt::Key_Return);
        },
        Qt::QueuedConnection);
    QTest::mouseClick(button, Qt::LeftButton);
    return refused;
}

} // namespace calvane::test
