// Edit → Undo / Redo of the data editor: the steps of its edit history put back into the
// image, the tag of each step shown, and the bytes sent on in real-time mode.

#include "DataEditorWindow.h"

#include "gui/AppContext.h"
#include "platform/AnsiText.h"

#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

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
}

void DataEditorWindow::showStepTag(const std::string& tag) {
    const bool known = !tag.empty() && m_document.definition().FindTagByName(tag) != 0;
    const QString name = fromAnsi(known ? tag : m_current.name);
    if (name.isEmpty())
        return;
    const auto items = m_tree->findItems(name, Qt::MatchFixedString | Qt::MatchRecursive);
    if (!items.isEmpty()) {
        const QSignalBlocker quiet(m_tree);
        m_tree->setCurrentItem(items.first());
    }
    m_pages->setCurrentIndex(0);
    showTag(name);
}

} // namespace calvane
