#pragma once

#include <QString>

namespace calvane {

class DefinitionEditorWindow;
class ExplorerWindow;

// What a hex editor window asks of the main window that frames it.
class HexEditorHost {
public:
    virtual ~HexEditorHost() = default;
    // "Open in Data Editor": the main window's open without a dialog. The data editors'
    // host has the same member, so one override in the main window serves both.
    virtual void openDirect(const QString& binPath) = 0;
    // A new standalone definition editor, already shown; the main window keeps it in step
    // with the data editors when it saves. Null when none can be made.
    virtual DefinitionEditorWindow* openDefinitionEditor() = 0;
    // Ctrl + left click on the grid: the Binary Explorer shared by every hex editor, made at
    // start-up; null when there is none.
    virtual ExplorerWindow* sharedExplorer() { return nullptr; }
};

} // namespace calvane
