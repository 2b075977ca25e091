/*
 * Keeps one search dialog for all hex editors and sends its searches to a target window: the
 * active-window callback when one is set, otherwise the editor that last opened the dialog.
 */
#include "HexEditorShared.h"

#include "HexEditorWindow.h"
#include "HexSearchDialog.h"

namespace calvane {

HexEditorShared::HexEditorShared(QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_dialog(new HexSearchDialog(dialogParent)) {
    connect(m_dialog, &HexSearchDialog::searchRequested, this, &HexEditorShared::runSearch);
}

HexEditorShared::~HexEditorShared() {
    // Without a parent nobody else would delete it; with one it may already be gone.
    if (m_dialog && !m_dialog->parent())
        delete m_dialog;
}

HexSearchDialog* HexEditorShared::searchDialog() const {
    // m_dialog is a QPointer, so this returns null once the dialog has been destroyed.
    return m_dialog.data();
}

void HexEditorShared::setActiveWindowSource(std::function<HexEditorWindow*()> source) {
    m_activeWindow = std::move(source);
}

HexEditorWindow* HexEditorShared::searchTarget() const {
    // A set callback always wins, even when it returns null; runSearch then does nothing.
    return m_activeWindow ? m_activeWindow() : m_lastAsked.data();
}

void HexEditorShared::showSearchDialog(HexEditorWindow* from) {
    // Remembered even when the dialog is gone, since it is the fallback search target.
    m_lastAsked = from;
    if (!m_dialog)
        return;
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void HexEditorShared::runSearch(const QString& text, HexSearchMode mode) {
    if (HexEditorWindow* window = searchTarget())
        window->runSearch(text, mode);
}

} // namespace calvane
