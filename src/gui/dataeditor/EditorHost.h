#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace calvane {

class DefinitionEditorWindow;

// What a data editor asks of the main window that frames it.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    virtual void addToHistory(const QString& binPath) = 0;
    // The recently opened bins, most recent first.
    virtual QStringList recentBins() const = 0;
    // File > Open of the main window.
    virtual void openWithDialog() = 0;
    // Opens a bin again in a new window, its definition found afresh.
    virtual void openDirect(const QString& binPath) = 0;
    // A hex editor window on the file; with `comparedWith`, showing its differences from that
    // bin (the data editor's compared bin follows it into the hex editor).
    virtual void CreateMDIBinaryChild(const QString& path, const QString& comparedWith = {}) = 0;
    // A definition was saved: the data editors showing it are closed and opened again, all
    // but `except` (the window that changed it and is up to date).
    virtual void refreshEditorsOf(const QString& definitionPath,
                                  const QWidget* except = nullptr) = 0;
    // A definition editor opened with New: it belongs to the frame, outlives the window it
    // was opened from, and its saves refresh the data editors as any save does.
    virtual void adoptDefinitionEditor(DefinitionEditorWindow* editor) = 0;
    // A text window (a hex editor window showing text) captioned `caption`, placed at
    // `placement` in the frame.
    virtual void showTextWindow(const QString& caption, const QString& text,
                                const QRect& placement) = 0;
    // A report written to `file`, in the program's report window: one window per file, shown
    // afresh when the report is written again.
    virtual void showReport(const QString& file) = 0;
};

} // namespace calvane
