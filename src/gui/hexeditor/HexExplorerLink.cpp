/*
 * Links a hex window's grid to the Binary Explorer. A filter on the grid viewport records the byte
 * offset under each mouse press, and double-clicks and Ctrl + left clicks act on it. That offset
 * becomes an upper-case hex address of at least four digits. It is given either to a new explorer
 * or to the host's shared one, each opened on the window's caption path.
 */
#include "HexExplorerLink.h"

#include "HexEditorHost.h"
#include "HexEditorWindow.h"
#include "explorer/ExplorerWindow.h"
#include "widgets/GridView.h"

#include "hexedit/HexGrid.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

namespace calvane {

// Being parented to the window ties this object's lifetime to it. The window's grid popup must
// already exist.
HexExplorerLink::HexExplorerLink(HexEditorWindow& window, AppContext& context, HexEditorHost& host)
    : QObject(&window), m_window(window), m_context(context), m_host(host) {
    QAction* open = window.gridPopup()->addAction(QStringLiteral("Open in Binary Explorer"));
    open->setObjectName(QStringLiteral("open_in_binary_explorer"));
    connect(open, &QAction::triggered, this, &HexExplorerLink::openNewExplorer);
    window.gridView()->viewport()->installEventFilter(this);
}

bool HexExplorerLink::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // If kHexBytesPerRow is 16, row 3 column 5 gives (3−1)×16+(5−1) = 36. A press on a header cell
    // or outside the cells keeps the previous offset.
    const QModelIndex cell = m_window.gridView()->indexAt(mouse->position().toPoint());
    // Row 0 and column 0 of the model are the header and the row offsets.
    if (cell.isValid() && cell.row() >= 1 && cell.column() >= 1)
        m_offset = (cell.row() - 1) * kHexBytesPerRow + (cell.column() - 1);
    if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
        openNewExplorer();
        return true;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
        (mouse->modifiers() & Qt::ControlModifier)) {
        showInSharedExplorer();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QString HexExplorerLink::addressText() const {
    // The address is padded to at least four digits, so 36 becomes "0024" and 70000 becomes
    // "11170".
    return QStringLiteral("%1").arg(m_offset, 4, 16, QLatin1Char('0')).toUpper();
}

void HexExplorerLink::openNewExplorer() {
    // The new explorer is a child of the window and is deleted on close. It gets new definition
    // editors from the host.
    auto* explorer = new ExplorerWindow(
        m_context, [&host = m_host] { return host.openDefinitionEditor(); }, &m_window);
    explorer->setAttribute(Qt::WA_DeleteOnClose);
    explorer->openFile(m_window.windowTitle());
    explorer::ExplorerFields fields;
    // The address is set before show and load, so the first load already uses the clicked byte.
    fields.address = addressText().toStdString();
    explorer->setFields(fields);
    explorer->show();
    explorer->load();
}

void HexExplorerLink::showInSharedExplorer() {
    ExplorerWindow* explorer = m_host.sharedExplorer();
    if (!explorer)
        return;
    explorer->openFile(m_window.windowTitle());
    // The shared explorer keeps its other fields. Only the address is replaced.
    explorer::ExplorerFields fields = explorer->fields();
    fields.address = addressText().toStdString();
    explorer->setFields(fields);
    explorer->load();
    explorer->show();
    explorer->raise();
}

} // namespace calvane
