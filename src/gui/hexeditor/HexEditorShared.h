#pragma once

#include "hexedit/HexGrid.h"
#include "hexedit/HexSearch.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace calvane {

class HexEditorWindow;
class HexSearchDialog;

// What all hex editor windows share: the copy buffer, the last search's matching rows with
// their cursor, and the one search dialog. The main window makes one at start-up and hands
// it to every hex window it creates; it must outlive them.
class HexEditorShared : public QObject {
    Q_OBJECT
public:
    // The search dialog is made now, as a child of dialogParent (the main window).
    explicit HexEditorShared(QWidget* dialogParent, QObject* parent = nullptr);
    ~HexEditorShared() override;

    HexCopyBuffer& copyBuffer() { return m_copyBuffer; }
    HexSearchResults& results() { return m_results; }
    HexSearchDialog* searchDialog() const;

    // Which window SEARCH runs on: the main window's active hex window. Without a source
    // it is the window that last showed the dialog.
    void setActiveWindowSource(std::function<HexEditorWindow*()> source);
    HexEditorWindow* searchTarget() const;

    // The grid popup's "Search".
    void showSearchDialog(HexEditorWindow* from);

private:
    void runSearch(const QString& text, HexSearchMode mode);

    HexCopyBuffer m_copyBuffer;
    HexSearchResults m_results;
    QPointer<HexSearchDialog> m_dialog;
    QPointer<HexEditorWindow> m_lastAsked;
    std::function<HexEditorWindow*()> m_activeWindow;
};

} // namespace calvane
