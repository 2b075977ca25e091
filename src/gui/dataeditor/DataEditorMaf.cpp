// "Edit MAF Transfer Function" of the tag popup, and the way back: the MAF editor hands the
// rebuilt table to the data editor it was opened from.

#include "DataEditorWindow.h"

#include "dataeditor/EditorHost.h"
#include "gui/AppContext.h"
#include "maf/MafEditorWindow.h"

#include "editor/EditResult.h"
#include "util/Format.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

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
    if (m_deviceBusy)
        return Status::failure(
            tr("A device operation of %1 is running.").arg(binPath()).toStdString());
    if (!m_document.loaded() || !commitEdits())
        return Status::failure(
            tr("%1 holds a typed cell it cannot take.").arg(binPath()).toStdString());
    std::span<std::uint8_t> image = editableBytes(m_document.image());
    if (offset > image.size() || bytes.size() > image.size() - offset)
        return Status::failure(strprintf("The MAF table at %s does not fit inside the image of "
                                         "%u bytes.",
                                         hexAddr(offset).c_str(),
                                         static_cast<unsigned>(image.size())));
    EditResult result;
    result.before = {offset, Bytes(image.begin() + offset, image.begin() + offset + bytes.size())};
    std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
    // The tag is selected in the tree and shown from the new bytes.
    const QString name = QLatin1String(kMafTag);
    const auto items = m_tree->findItems(name, Qt::MatchFixedString | Qt::MatchRecursive);
    if (!items.isEmpty()) {
        const QSignalBlocker quiet(m_tree);
        m_tree->setCurrentItem(items.first());
    }
    m_pages->setCurrentIndex(0);
    result.view =
        FillTagGrid(m_grid, m_document.image().imageBytes(), m_document.definition(), kMafTag);
    // In real-time mode the new table reaches the emulator like any edit.
    result.handOff = true;
    applyEdit(result);
    return Status::success();
}

} // namespace calvane
