#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QString>

namespace calvane::test {

// The item named `objectName` in the menu bar's menu titled `menuTitle` (mnemonic markers
// ignored), as a person finds it; null when that menu does not hold it.
inline QAction* menuAction(QMainWindow* window, const QString& menuTitle, const char* objectName) {
    for (QAction* top : window->menuBar()->actions())
        if (top->menu() && top->text().remove('&') == menuTitle)
            for (QAction* item : top->menu()->actions())
                if (item->objectName() == QLatin1String(objectName))
                    return item;
    return nullptr;
}

} // namespace calvane::test
