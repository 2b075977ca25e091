// The explorer's searches, its dump and the definition rows it writes: each asks core for the
// result and shows it, the files being chosen through the dialogs service.

#include "ExplorerWindow.h"

#include "defeditor/DefinitionEditorWindow.h"
#include "gui/AppContext.h"
#include "platform/AnsiText.h"
#include "widgets/GridView.h"

#include "defs/LinkList.h"
#include "explorer/ExplorerDefRows.h"
#include "explorer/ExplorerSearch.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>

namespace calvane {

using namespace explorer;

namespace {
// Filters as caption|pattern pairs, passed unchanged to the dialogs service's openFile.
const QString kBinFilter = QStringLiteral("Binary Files|*.BIN|All Files|*.*");
const QString kDefinitionFilter = QStringLiteral("Definition Files|*.DEF");

std::filesystem::path toPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}
} // namespace

void ExplorerWindow::listAddresses(const SearchResult& result) {
    // Refilling the list would otherwise fire editTextChanged and reload the view once per change;
    // the view is left as it was.
    m_address->blockSignals(true);
    m_address->clear();
    for (const std::string& address : result.addresses)
        m_address->addItem(QString::fromStdString(address));
    m_address->blockSignals(false);
}

void ExplorerWindow::writeLap(const std::string& text) {
    // The search report replaces the lap file in the reports folder in one atomic write, unlike
    // dumpToText, which appends.
    const QString file = m_context.folder.reportFile(QString::fromLatin1(kLapFileName));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (const Status written = writeFileAtomic(toPath(file), {bytes, text.size()}); !written) {
        // A failure shows in both the note and a message box, the box captioned with the bare file
        // name.
        m_note->setText(tr("Not written: %1").arg(QString::fromStdString(written.message())));
        failed(QString::fromLatin1(kLapFileName), written.message());
        return;
    }
    m_note->setText(tr("Search results written to %1").arg(file));
}

void ExplorerWindow::failed(const QString& caption, const std::string& message) {
    // Every failure in these commands goes out as a message from the dialogs service, captioned
    // with the file concerned.
    m_context.dialogs.message(this, caption, QString::fromStdString(message));
}

QString ExplorerWindow::chooseBin(const QString& title) {
    // Opens in the bins folder with no file preselected. An empty result means no file was chosen,
    // and each caller then returns.
    return m_context.dialogs.openFile(this, title, kBinFilter, m_context.folder.bins(), QString());
}

// ---- searches -------------------------------------------------------------------------------

void ExplorerWindow::searchAndLoad(FieldSearch search) {
    // These searches also set the fields (shape, type, first address found) and show it.
    ExplorerFields f = fields();
    // The search takes f by reference and may rewrite it. Addresses are listed first; setFields
    // then puts f back without reloading, so load runs once on the changed fields.
    listAddresses(search(m_image, f));
    setFields(f);
    load();
}

void ExplorerWindow::showFound(const SearchResult& result) {
    // These searches leave the fields and the view as they were.
    listAddresses(result);
    writeLap(result.lapText);
}

void ExplorerWindow::locate() {
    searchAndLoad(&explorer::locate);
}

void ExplorerWindow::findRange() {
    showFound(explorer::findRange(m_image, fields()));
}

void ExplorerWindow::dataByBinaryPoint() {
    showFound(explorer::dataByBinaryPoint(m_image, fields()));
}

void ExplorerWindow::findIn() {
    const QString other = chooseBin(tr("Find in binary file"));
    if (other.isEmpty())
        return;
    // The whole other file is read into memory and searched for the block the current fields
    // describe. A read failure is reported under that file's path.
    auto bytes = readFileBytes(toPath(other));
    if (!bytes) {
        failed(other, bytes.message());
        return;
    }
    showFound(explorer::findIn(m_image, fields(), *bytes));
}

void ExplorerWindow::findMaf() {
    ExplorerFields f = fields();
    // When core finds nothing, the fields stay unchanged and nothing reloads.
    if (!explorer::findMaf(m_image, f))
        return;
    setFields(f);
    load();
}

void ExplorerWindow::findSpark() {
    searchAndLoad(&explorer::findSpark);
}

void ExplorerWindow::findFuel() {
    searchAndLoad(&explorer::findFuel);
}

void ExplorerWindow::dumpToText() {
    // As the window says it: an open address list or typed field is dumped as shown.
    const QString file = m_context.folder.reportFile(QString::fromLatin1(kTableFileName));
    // The grid is dumped as shown and appended, so successive dumps build up in one file.
    if (const Status written = appendToFile(toPath(file), dumpText(fields(), m_view.grid));
        !written) {
        m_note->setText(tr("Not written: %1").arg(QString::fromStdString(written.message())));
        failed(QString::fromLatin1(kTableFileName), written.message());
        return;
    }
    m_note->setText(tr("Table appended to %1").arg(file));
}

// ---- definition rows --------------------------------------------------------------------------

void ExplorerWindow::addToChosenDefinition() {
    const QString path =
        m_context.dialogs.openFile(this, tr("Add to definition file"), kDefinitionFilter,
                                   m_context.folder.definitions(), QString());
    if (path.isEmpty())
        return;
    // The chosen definition is loaded and given a row made from the fields. Nothing is written to
    // disk here.
    auto made = definitionWithUnknownTag(toPath(path), fields());
    if (!made) {
        failed(path, made.message());
        return;
    }
    DefinitionEditorWindow* editor = m_newDefinitionEditor();
    // With no editor the new definition is dropped.
    if (!editor)
        return;
    // Shown, not saved: the user decides whether the row stays.
    editor->definition() = std::move(made->def);
    // Only the caption carries the path; no path is set on the definition itself here.
    editor->setWindowTitle(path);
    editor->refreshFromHolder();
    editor->showTagsPage();
    // The row at the top, as far as the grid scrolls: its rows are laid out first.
    GridView* grid = editor->tagGrid();
    // Laying out the items first lets scrollTo find the position of the freshly loaded row.
    grid->doItemsLayout();
    grid->scrollTo(grid->model()->index(made->topRow, 0), QAbstractItemView::PositionAtTop);
}

QString ExplorerWindow::linkedDefinition() const {
    // A path handed over by setTag wins over the link list.
    if (!m_definitionPath.isEmpty())
        return m_definitionPath;
    DefLinkList links;
    if (!links.LoadLinkList(
            toPath(QString::fromStdString(m_context.settings.definitionFileName()))))
        return QString();
    const std::string linked = links.FindLinkedDef(m_binPath.toStdString());
    // A link list that fails to load, or has no link for this bin, gives an empty path. Callers
    // then do nothing and show no message.
    return linked == kNoLinkedDef ? QString() : QString::fromStdString(linked);
}

void ExplorerWindow::addToLinkedDefinition() {
    const QString definition = linkedDefinition();
    if (definition.isEmpty())
        return;
    // Unlike the first ADD TO DEF, this writes the row straight into the file on disk.
    if (const Status saved = addRowToLinkedDefinition(toPath(definition), fields()); !saved)
        failed(definition, saved.message());
}

void ExplorerWindow::updateDefinition() {
    const QString definition = linkedDefinition();
    // Both a linked definition and a tag name from setTag are needed. The name is converted with
    // toAnsi before core looks for its row.
    if (definition.isEmpty() || m_tagName.isEmpty())
        return;
    const auto updated = updateDefinitionRow(toPath(definition), toAnsi(m_tagName), fields());
    if (!updated)
        failed(definition, updated.message());
}

} // namespace calvane
