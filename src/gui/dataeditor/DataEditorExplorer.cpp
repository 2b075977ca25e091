// "Open Address in Binary Explorer" of the tag popup: the tag's address, shape and types in a
// new explorer window that belongs to this window, over a copy of the image as held now. The
// main window's Binary > Explorer shows the same in its shared explorer.

#include "DataEditorWindow.h"
#include "EditorHost.h"

#include "defeditor/DefinitionEditorWindow.h"
#include "explorer/ExplorerWindow.h"
#include "gui/AppContext.h"
#include "platform/AnsiText.h"

#include "explorer/ExplorerFields.h"

#include <QAction>
#include <QMenu>

namespace calvane {

void DataEditorWindow::addExplorerItem() {
    QAction* item = m_tagPopup->addAction(QStringLiteral("Open Address in Binary Explorer"), this,
                                          &DataEditorWindow::OpenAddressinBinaryExplorer1Click);
    item->setObjectName(QStringLiteral("OpenAddressinBinaryExplorer1"));
}

void DataEditorWindow::OpenAddressinBinaryExplorer1Click() {
    // Definition editors opened from the explorer belong to the frame, which outlives both.
    auto newDefinitionEditor = [&context = m_context, &host = m_host] {
        auto* editor = new DefinitionEditorWindow(context);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        host.adoptDefinitionEditor(editor);
        editor->show();
        return editor;
    };
    auto* explorer = new ExplorerWindow(m_context, newDefinitionEditor, this);
    explorer->setAttribute(Qt::WA_DeleteOnClose);
    showInExplorer(*explorer);
}

void DataEditorWindow::showInExplorer(ExplorerWindow& explorer) {
    const std::span<const std::uint8_t> image = m_document.image().imageBytes();
    explorer.setImage(binPath(), Bytes(image.begin(), image.end()));
    const std::string tag = selectedTreeTag();
    if (tag.empty()) {
        // A window shown before for another bin forgets that bin's tag.
        explorer.setTag(QString(), QString());
    } else {
        const DefFile& definition = m_document.definition();
        const TagDef def = definition.tagByName(tag);
        explorer.setTag(fromAnsi(def.name), QString::fromStdString(definition.path().string()));
        explorer.setFields(explorer::fieldsForTag(def));
    }
    explorer.show();
    explorer.load();
}

} // namespace calvane
