#pragma once

#include <QString>

namespace calvane {

// What a data editor asks of the main window that frames it.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    virtual void addToHistory(const QString& binPath) = 0;
    // File > Open of the main window.
    virtual void openWithDialog() = 0;
    // Opens a bin again in a new window, its definition found afresh.
    virtual void openDirect(const QString& binPath) = 0;
    // A hex editor window on the file.
    virtual void CreateMDIBinaryChild(const QString& path) = 0;
    // A definition was saved: the data editors showing it are closed and opened again.
    virtual void refreshEditorsOf(const QString& definitionPath) = 0;
};

} // namespace calvane
