// Edit → Undo / Redo of the data editor: the steps of its edit history put back into the
// image, the tag of each step shown, and the bytes sent on in real-time mode; and one
// undoable write of a byte range that another window hands in.

#include "DataEditorWindow.h"

#include "dataeditor/DataEditorCompare.h"
#include "gui/AppContext.h"
#include "platform/AnsiText.h"

#include "editor/TagGrid.h"
#include "util/Format.h"

#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace calvane {

namespace {

// Whether one of the ranges holds every byte of `word`.
bool covers(const std::vector<TagSnapshot>& ranges, const TagSnapshot& word) {
    for (const TagSnapshot& range : ranges)
        if (range.addr <= word.addr &&
            word.addr + word.bytes.size() <= range.addr + range.bytes.size())
            return true;
    return false;
}

} // namespace

void DataEditorWindow::startHistory() {
    m_history.reset(editableBytes(m_document.image()));
    emit historyChanged();
}

bool DataEditorWindow::canUndo() const {
    // A typed cell not stored yet is stored as a step of its own before undo takes it back.
    return m_history.canUndo() || m_lastEditedCell.has_value();
}

bool DataEditorWindow::canRedo() const {
    return m_history.canRedo();
}

void DataEditorWindow::undo() {
    stepHistory(true);
}

void DataEditorWindow::redo() {
    stepHistory(false);
}

void DataEditorWindow::stepHistory(bool back) {
    // A device operation holds the image until it returns.
    if (!m_document.loaded() || m_deviceBusy || !commitEdits())
        return;
    const std::span<std::uint8_t> image = editableBytes(m_document.image());
    const EditStep* step = back ? m_history.undo(image) : m_history.redo(image);
    if (!step)
        return;
    // The emulator holds the bytes as they stood before this undo or redo.
    std::vector<TagSnapshot> sent;
    for (const ByteChange& change : step->changes)
        sent.push_back({change.addr, back ? change.after : change.before});
    const std::string tag = step->tag;
    // The step brought its correction word back; the upkeep sets it again only when the
    // setting changed since, and that is where the history now stands.
    const std::optional<TagSnapshot> word =
        m_checksum.afterEdit(m_document.image(), m_context.settings.keepChecksum());
    m_history.follow(image);
    if (word && !covers(sent, *word))
        sent.push_back(*word);
    showStepTag(tag);
    showChecksum();
    updateModified();
    emit historyChanged();
    handOff(sent);
    m_compare->refresh();
}

std::string DataEditorWindow::selectTagOrCurrent(const std::string& tag) {
    const bool known = !tag.empty() && m_document.definition().FindTagByName(tag) != 0;
    const std::string name = known ? tag : m_current.name;
    const auto items = m_tree->findItems(fromAnsi(name), Qt::MatchFixedString | Qt::MatchRecursive);
    if (!name.empty() && !items.isEmpty()) {
        const QSignalBlocker quiet(m_tree);
        m_tree->setCurrentItem(items.first());
    }
    m_pages->setCurrentIndex(0);
    return name;
}

void DataEditorWindow::showStepTag(const std::string& tag) {
    const std::string name = selectTagOrCurrent(tag);
    if (!name.empty())
        showTag(fromAnsi(name));
}

Status DataEditorWindow::writeBytes(std::uint32_t offset, std::span<const std::uint8_t> bytes,
                                    const std::string& tag, const std::string& what) {
    if (m_deviceBusy)
        return Status::failure(
            tr("A device operation of %1 is running.").arg(binPath()).toStdString());
    if (!m_document.loaded() || !commitEdits())
        return Status::failure(
            tr("%1 holds a typed cell it cannot take.").arg(binPath()).toStdString());
    std::span<std::uint8_t> image = editableBytes(m_document.image());
    if (offset > image.size() || bytes.size() > image.size() - offset)
        return Status::failure(strprintf("%s at %s does not fit inside the image of %u bytes.",
                                         what.c_str(), hexAddr(offset).c_str(),
                                         static_cast<unsigned>(image.size())));
    EditResult result;
    result.before = {offset, Bytes(image.begin() + offset, image.begin() + offset + bytes.size())};
    std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
    // The tag is selected in the tree and shown from the new bytes.
    const std::string shown = selectTagOrCurrent(tag);
    result.view =
        FillTagGrid(m_grid, m_document.image().imageBytes(), m_document.definition(), shown);
    // In real-time mode the new bytes reach the emulator like any edit.
    result.handOff = true;
    applyEdit(result);
    return Status::success();
}

} // namespace calvane
