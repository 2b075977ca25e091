#pragma once

#include <QString>

namespace calvane {

// What a data editor asks of the main window that frames it.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    virtual void addToHistory(const QString& binPath) = 0;
    // The link dialog for a bin that has none: adds a row, asks for the definition and
    // saves the link list. True when the bin is linked afterwards.
    virtual bool linkBinInteractively(const QString& binPath) = 0;
    // File > Open of the main window.
    virtual void openWithDialog() = 0;
    // Opens a bin again in a new window, its definition found afresh.
    virtual void openDirect(const QString& binPath) = 0;
};

} // namespace calvane
