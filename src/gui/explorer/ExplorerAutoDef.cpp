// AUTO_DEF: the bin's definition carried to another bin. The run lets events through after
// every tag so the progress bar moves and CANCEL (or Escape, or closing the window) can stop
// it; the other commands wait meanwhile.

#include "ExplorerWindow.h"

#include "defeditor/DefinitionEditorWindow.h"
#include "gui/AppContext.h"

#include "defs/LinkList.h"
#include "explorer/AutoDef.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>

namespace calvane {

using namespace explorer;

void ExplorerWindow::autoDefinition() {
    const QString other = chooseBin(tr("Port the definition to"));
    if (other.isEmpty())
        return;
    DefLinkList links;
    const QString linkFile = QString::fromStdString(m_context.settings.definitionFileName());
    if (const Status listed = links.LoadLinkList(linkFile.toStdString()); !listed) {
        failed(linkFile, listed.message());
        return;
    }

    m_autoDefRunning = true;
    m_cancelRequested = false;
    setCommandsEnabled(false);
    m_progress->setValue(0);
    m_progress->show();
    // The window may be destroyed with its owner while events run: then the run stops.
    const QPointer<ExplorerWindow> alive(this);
    auto progress = [alive](int done, int total) {
        if (!alive)
            return false;
        alive->m_progress->setMaximum(total);
        alive->m_progress->setValue(done);
        QCoreApplication::processEvents();
        return alive && !alive->m_cancelRequested;
    };
    const auto outcome = runAutoDef(m_binPath.toStdString(), other.toStdString(), links,
                                    blockSensitivity(m_context.settings),
                                    m_context.settings.byteConfigMain(), progress);
    if (!alive)
        return;
    m_progress->hide();
    setCommandsEnabled(true);
    m_autoDefRunning = false;

    if (!outcome) {
        failed(other, outcome.message());
        return;
    }
    if (outcome->cancelled)
        return;
    DefinitionEditorWindow* editor = m_newDefinitionEditor();
    if (!editor)
        return;
    editor->definition() = outcome->def;
    editor->definition().setPath(outcome->defFile);
    editor->setWindowTitle(QString::fromStdString(outcome->defFile.string()));
    editor->refreshFromHolder();
    editor->showTagsPage();
}

} // namespace calvane
