#pragma once

#include <QObject>

namespace calvane {

struct AppContext;
class HexEditorHost;
class HexEditorWindow;

// The ways from a hex editor's grid to the Binary Explorer: the popup's "Open in Binary
// Explorer" and a double-click open a new explorer on the file at the last clicked byte;
// Ctrl + left click hands the file and the byte to the explorer shared by all hex editors.
class HexExplorerLink : public QObject {
    Q_OBJECT
public:
    HexExplorerLink(HexEditorWindow& window, AppContext& context, HexEditorHost& host);

    // The offset of the byte cell last clicked (0 before any click).
    int lastClickedOffset() const { return m_offset; }
    void openNewExplorer();
    void showInSharedExplorer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString addressText() const;

    HexEditorWindow& m_window;
    AppContext& m_context;
    HexEditorHost& m_host;
    int m_offset = 0;
};

} // namespace calvane
