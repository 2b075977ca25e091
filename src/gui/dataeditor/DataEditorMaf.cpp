// "Edit MAF Transfer Function" of the tag popup, and the way back: the MAF editor hands the
// rebuilt table to the data editor it was opened from.

#include "DataEditorWindow.h"

#include "dataeditor/EditorHost.h"
#include "gui/AppContext.h"
#include "maf/MafEditorWindow.h"

#include <QAction>
#include <QMenu>

namespace calvane {

namespace {
constexpr const char* kMafTag = "maf_transfer_function";
}

void DataEditorWindow::addMafItem() {
    QAction* item = m_tagPopup->addAction(QStringLiteral("Edit MAF Transfer Function"), this,
                                          &DataEditorWindow::EditMAFTransferFunction1Click);
    item->setObjectName(QStringLiteral("EditMAFTransferFunction1"));
}

void DataEditorWindow::EditMAFTransferFunction1Click() {
    if (!imageReady())
        return;
    if (!requireTags(tr("Edit MAF Transfer Function"), kMafTag))
        return;
    // A window of the frame, not of this editor: it outlives this editor, and then says so
    // instead of writing anywhere.
    auto* maf = new MafEditorWindow(m_context, &m_host, window());
    maf->setAttribute(Qt::WA_DeleteOnClose);
    maf->editTableOf(this);
    maf->show();
}

Status DataEditorWindow::writeMafTable(std::uint32_t offset, std::span<const std::uint8_t> bytes) {
    return writeBytes(offset, bytes, kMafTag, "The MAF table");
}

} // namespace calvane
