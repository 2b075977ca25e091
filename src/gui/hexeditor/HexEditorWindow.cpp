/*
 * Runs a single MDI child that shows either a file's bytes in a grid with its tag list, or a plain
 * text report, and tracks which one through m_shows and showPart. openFile fills the grid model
 * from the file and the tags from the link list named in settings. The Save commands first commit
 * any cell still being typed, then write the text view or the grid's bytes depending on that state
 * and the caption. Grid copy and paste, search results and the search dialog's pattern all come
 * from the HexEditorShared object, so every hex window sees the same buffer and search cursor. An
 * event filter sends the clipboard keys and F3 to this class's methods instead of the widgets' own
 * handling. The window caption doubles as the path of what is shown.
 */
#include "HexEditorWindow.h"
#include "widgets/GridView.h"
#include "widgets/ViewSelection.h"

#include "HexCompare.h"
#include "HexEditorHost.h"
#include "HexEditorShared.h"
#include "HexExplorerLink.h"
#include "HexGridModel.h"
#include "HexSearchDialog.h"
#include "defeditor/DefinitionEditorWindow.h"
#include "gui/AppContext.h"

#include "defs/DefFile.h"
#include "defs/LinkList.h"
#include "hexedit/HexTags.h"
#include "hexedit/HexWindowFiles.h"
#include "platform/AnsiText.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace calvane {

namespace fs = std::filesystem;

namespace {
fs::path toPath(const QString& path) {
    return fs::path(path.toStdString());
}
QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}
bool isCopyOrPaste(const QKeyEvent* key) {
    return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste);
}
bool isClipboardKey(const QKeyEvent* key) {
    return isCopyOrPaste(key) || key->matches(QKeySequence::Cut);
}
} // namespace

// The build order matters: the grid popup has to exist before HexExplorerLink appends its action
// to it. That link is parented to this window, so it needs no stored pointer.
HexEditorWindow::HexEditorWindow(AppContext& context, HexEditorHost& host, HexEditorShared& shared,
                                 QWidget* parent)
    : QMainWindow(parent), m_context(context), m_host(host), m_shared(shared) {
    setObjectName(QStringLiteral("TMDIChild"));
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    setCentralWidget(central);
    buildGrid();
    buildTagList();
    buildTextView();
    // Stretch 0 keeps the grid at the fixed width set by hideFixedCells, and the tag list or text
    // view takes the remaining space.
    layout->addWidget(m_view, 0);
    layout->addWidget(m_tagList, 1);
    layout->addWidget(m_text, 1);
    buildGridPopup();
    new HexExplorerLink(*this, context, host);
    m_compare = new HexCompare(*this, context);
    buildTextPopup();
    // Nothing is visible until openFile or showText picks a part.
    showPart(Shows::Nothing);
    // The model takes the dialog's current pattern now and then follows every change. The
    // connection uses this window as its context, so it goes away with the window.
    if (HexSearchDialog* dialog = m_shared.searchDialog()) {
        m_model->setSearchPattern(dialog->pattern());
        connect(dialog, &HexSearchDialog::patternChanged, this,
                [this, dialog] { m_model->setSearchPattern(dialog->pattern()); });
    }
    resize(760, 520);
}

// ---- construction ------------------------------------------------------------------------

void HexEditorWindow::buildGrid() {
    m_model = new HexGridModel(this);
    m_view = new GridView(this);
    m_view->setObjectName(QStringLiteral("hex_grid"));
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_view->setModel(m_model);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    // Fixed sizes: the view never measures the texts of a large file.
    const QFontMetrics metrics(m_view->font());
    QHeaderView* top = m_view->horizontalHeader();
    top->setSectionResizeMode(QHeaderView::Fixed);
    // Columns are sized for two digits plus padding at minimum and three digits plus padding by
    // default, so no per-cell measuring is needed.
    top->setMinimumSectionSize(metrics.horizontalAdvance(QStringLiteral("00")) + 4);
    top->setDefaultSectionSize(metrics.horizontalAdvance(QStringLiteral("000")) + 8);
    top->setHighlightSections(false);
    QHeaderView* side = m_view->verticalHeader();
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setMinimumSectionSize(metrics.height());
    side->setDefaultSectionSize(metrics.height() + 4);
    side->setHighlightSections(false);
    side->setDefaultAlignment(Qt::AlignCenter);
    m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // AnyKeyPressed lets typing on a selected byte start editing it right away.
    m_view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter is how eventFilter gets the grid's copy, paste and F3 keys.
    m_view->installEventFilter(this);
    // Every model reset, from setContents or setDifferences, runs hideFixedCells again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &HexEditorWindow::hideFixedCells);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu position arrives in viewport coordinates, so it is mapped from the viewport and
        // not from the view.
        m_gridPopup->popup(m_view->viewport()->mapToGlobal(pos));
    });
}

// The width adds the row header, one default-width section per byte column, the scroll bar, both
// frame edges and 2 pixels of slack. This lets all byte columns fit without a horizontal scroll
// bar.
void HexEditorWindow::hideFixedCells() {
    // The model's header row and offset column are shown by the view's own headers, which
    // stay in place while the bytes scroll.
    if (m_model->rowCount() > 0)
        m_view->setRowHidden(0, true);
    m_view->setColumnHidden(0, true);
    m_view->setFixedWidth(m_view->verticalHeader()->sizeHint().width() +
                          kHexBytesPerRow * m_view->horizontalHeader()->defaultSectionSize() +
                          m_view->verticalScrollBar()->sizeHint().width() +
                          2 * m_view->frameWidth() + 2);
}

void HexEditorWindow::buildTagList() {
    m_tagList = new QListWidget(this);
    m_tagList->setObjectName(QStringLiteral("tag_list"));
    m_tagList->setUniformItemSizes(true);
    m_tagList->setMinimumWidth(140);
    // currentRowChanged covers keyboard moves. itemClicked also covers a click on the row that is
    // already current, which fires no row change, so clicking the same tag again still scrolls
    // back to it.
    connect(m_tagList, &QListWidget::currentRowChanged, this, &HexEditorWindow::selectTag);
    connect(m_tagList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectTag(m_tagList->row(item)); });
    connect(m_tagList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { copyTagToOtherDefinition(m_tagList->row(item)); });
}

void HexEditorWindow::buildTextView() {
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("text_view"));
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    m_text->installEventFilter(this);
    // Key events arrive at the text edit itself, but mouse double-clicks arrive at its viewport,
    // so both need the filter.
    m_text->viewport()->installEventFilter(this);
    connect(m_text, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_textPopup->popup(m_text->mapToGlobal(pos)); });

    // The Find dialog is a non-modal child that stays alive between uses. Each Find searches again
    // from the start of the text.
    m_findDialog = new QDialog(this);
    m_findDialog->setObjectName(QStringLiteral("FindDialog1"));
    m_findDialog->setWindowTitle(QStringLiteral("Find"));
    auto* label = new QLabel(tr("Find what:"), m_findDialog);
    m_findEdit = new QLineEdit(m_findDialog);
    m_findEdit->setObjectName(QStringLiteral("text_find_what"));
    label->setBuddy(m_findEdit);
    auto* find = new QPushButton(tr("Find"), m_findDialog);
    find->setObjectName(QStringLiteral("text_find_button"));
    // As the default button, Find also runs when Enter is pressed in the edit.
    find->setDefault(true);
    auto* row = new QHBoxLayout(m_findDialog);
    row->addWidget(label);
    row->addWidget(m_findEdit, 1);
    row->addWidget(find);
    connect(find, &QPushButton::clicked, this, [this] { findInText(m_findEdit->text()); });
}

void HexEditorWindow::buildGridPopup() {
    m_gridPopup = new QMenu(this);
    m_gridPopup->setObjectName(QStringLiteral("grid_popup"));
    struct Item {
        const char* text;
        const char* name;
        // Slots are stored as member pointers returning void. saveFileAs returns bool, so it gets
        // a null entry and a wrapping lambda.
        void (HexEditorWindow::*slot)();
    };
    const Item items[] = {
        {"Copy", "copy_cells", &HexEditorWindow::copyCells},
        {"Paste", "paste_cells", &HexEditorWindow::pasteCells},
        {"Save As", "save_as", nullptr},
        {"Search", "search", &HexEditorWindow::showSearchDialog},
        {"Open in Data Editor", "open_in_data_editor", &HexEditorWindow::openInDataEditor},
    };
    // The table order is the menu order. HexExplorerLink and others may append more actions later.
    for (const Item& item : items) {
        QAction* action = m_gridPopup->addAction(QString::fromLatin1(item.text));
        action->setObjectName(QString::fromLatin1(item.name));
        if (item.slot)
            connect(action, &QAction::triggered, this, item.slot);
        else
            connect(action, &QAction::triggered, this, [this] { saveFileAs(); });
    }
}

void HexEditorWindow::buildTextPopup() {
    m_textPopup = new QMenu(this);
    m_textPopup->setObjectName(QStringLiteral("text_popup"));
    struct Item {
        const char* text;
        const char* name;
        std::function<void()> slot;
    };
    const Item items[] = {
        {"Find", "text_find", [this] { showTextFind(); }},
        {"Undo", "text_undo", [this] { undoText(); }},
        {"Cut", "text_cut", [this] { cutText(); }},
        {"Copy", "text_copy", [this] { copyText(); }},
        {"Select All", "text_select_all", [this] { m_text->selectAll(); }},
        {"Paste", "text_paste", [this] { pasteText(); }},
        {"Save", "text_save", [this] { saveFile(); }},
        {"Save As", "text_save_as", [this] { saveFileAs(); }},
    };
    for (const Item& item : items) {
        // The separator splits the editing commands from Save and Save As.
        if (QLatin1String(item.name) == QLatin1String("text_save"))
            m_textPopup->addSeparator();
        QAction* action = m_textPopup->addAction(QString::fromLatin1(item.text));
        action->setObjectName(QString::fromLatin1(item.name));
        connect(action, &QAction::triggered, this, item.slot);
    }
}

void HexEditorWindow::showPart(Shows what) {
    m_shows = what;
    m_view->setVisible(what == Shows::Grid);
    m_text->setVisible(what == Shows::Text);
    // The tag list is only ever hidden here. openFile decides whether it is shown again.
    if (what != Shows::Grid)
        m_tagList->hide();
}

QString HexEditorWindow::linkListFile() const {
    // The link list's file name is read from settings on each call, so a changed setting applies
    // at the next open or double-click.
    return toQString(m_context.settings.definitionFileName());
}

// ---- opening -----------------------------------------------------------------------------

bool HexEditorWindow::openFile(const QString& path) {
    // The caption is set before reading, so a failed open still leaves the path as the title.
    setWindowTitle(path);
    auto grid = HexGrid::open(toPath(path));
    if (!grid) {
        // On failure the grid is emptied and the tag list cleared, so nothing from an earlier file
        // remains.
        m_model->setContents(HexGrid(), HexTagTable());
        m_tagList->clear();
        showPart(Shows::Nothing);
        return false;
    }
    HexLinkedTags linked;
    DefLinkList links;
    const Status listed = links.LoadLinkList(toPath(linkListFile()));
    // A link list that fails to load does not stop the open. It is reported, and the grid opens
    // with an empty tag table.
    if (listed) {
        linked = loadLinkedTags(links, path.toStdString());
        if (!linked.problems.empty()) {
            QStringList lines;
            for (const std::string& problem : linked.problems)
                lines << toQString(problem);
            // Each problem from the linked definitions goes on its own line of one message.
            m_context.dialogs.message(this, tr("Definition file"), lines.join('\n'));
        }
    } else {
        m_context.dialogs.message(this, tr("Link list"), toQString(listed.message()));
    }
    m_model->setContents(std::move(*grid), std::move(linked.table));
    {
        // Blocking signals keeps clear() and addItem from firing currentRowChanged, which would
        // call selectTag and scroll while the list is refilled.
        const QSignalBlocker quiet(m_tagList);
        m_tagList->clear();
        for (const std::string& name : m_model->tags().listNames())
            m_tagList->addItem(fromAnsi(name));
    }
    showPart(Shows::Grid);
    // The tag list appears only when the file had linked definitions.
    m_tagList->setVisible(linked.linked);
    return true;
}

void HexEditorWindow::showText(const QString& text, const QString& caption) {
    setWindowTitle(caption);
    QString lines = text;
    // Converting CRLF to LF keeps Windows line ends from showing as stray characters in the text
    // view.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(lines);
    showPart(Shows::Text);
}

// ---- saving ------------------------------------------------------------------------------

bool HexEditorWindow::isTextReport() const {
    // Whether Save writes the text depends on both the shown part and the caption, which showText
    // and writeText set.
    return m_shows == Shows::Text && isTextReportPath(windowTitle().toStdString());
}

bool HexEditorWindow::saveFile() {
    // A rejected cell edit aborts the save, so text still being typed is never silently lost.
    if (!m_view->commitOpenEditor())
        return false;
    if (isTextReport())
        return writeText(windowTitle());
    // Text that is not a report, or an empty window, cannot be saved.
    if (m_shows != Shows::Grid)
        return false;
    // Bytes go to the grid's own path, not to the caption.
    return writeBytes(toQString(m_model->grid().path().string()));
}

bool HexEditorWindow::saveFileAs() {
    if (!m_view->commitOpenEditor())
        return false;
    const QFileInfo current(windowTitle());
    if (isTextReport()) {
        // The filter strings use the dialogs service's description|pattern form. The caption
        // supplies the starting folder and file name.
        const QString chosen =
            m_context.dialogs.saveFile(this, tr("Save As"), QStringLiteral("*.TXT|*.TXT"),
                                       current.absolutePath(), current.fileName());
        if (chosen.isEmpty())
            return false;
        // The chosen path is passed through forceTxtExtension before writing.
        return writeText(toQString(forceTxtExtension(toPath(chosen)).string()));
    }
    if (m_shows != Shows::Grid)
        return false;
    const QString chosen =
        m_context.dialogs.saveFile(this, tr("Save As"), QStringLiteral("Binary Files|*.BIN"),
                                   current.absolutePath(), current.fileName());
    if (chosen.isEmpty())
        return false;
    // The chosen path is adjusted by hexSaveAsTarget, and that result is what gets written and
    // then used as the caption.
    return writeBytes(toQString(hexSaveAsTarget(toPath(chosen)).string()));
}

bool HexEditorWindow::writeBytes(const QString& target) {
    HexGrid& grid = m_model->grid();
    auto saved = saveHexGrid(grid, toPath(target));
    if (!saved) {
        // The grid and caption are left as they were when the save fails.
        m_context.dialogs.message(this, tr("File not saved"), toQString(saved.message()));
        return false;
    }
    setWindowTitle(target);
    const std::string notice = hexSaveNotice(grid, *saved);
    // hexSaveNotice may return an empty text, and then no message is shown.
    if (!notice.empty())
        m_context.dialogs.message(this, target, toQString(notice));
    return true;
}

bool HexEditorWindow::writeText(const QString& target) {
    const Status saved = saveTextReport(toPath(target), m_text->toPlainText().toStdString());
    if (!saved) {
        m_context.dialogs.message(this, tr("File not saved"), toQString(saved.message()));
        return false;
    }
    // With the caption now the target, a later Save on the report writes to the same file.
    setWindowTitle(target);
    return true;
}

// ---- grid commands -----------------------------------------------------------------------

GridRect HexEditorWindow::selectedCells() const {
    return viewSelection(*m_view);
}

void HexEditorWindow::copyCells() {
    if (!m_view->commitOpenEditor())
        return;
    // Committing first means the copy includes a cell whose edit was still open.
    m_shared.copyBuffer().copyFrom(m_model->grid(), selectedCells());
}

void HexEditorWindow::pasteCells() {
    if (!m_view->commitOpenEditor())
        return;
    const GridRect rect = selectedCells();
    const HexGrid& grid = m_model->grid();
    // A paste that wrote zero cells needs no repaint.
    if (m_shared.copyBuffer().pasteInto(m_model->grid(), rect) == 0)
        return;
    // The selection is clamped to the byte area: rows from 1 to the last row, columns from 1 to
    // kHexBytesPerRow. For example, a rect with top 0 and left 0 starts at cell (1,1). cellIndex
    // can come back empty, such as past the end of a short last row, and then no range is
    // refreshed.
    const auto first = grid.cellIndex(std::max(1, rect.top), std::max(1, rect.left));
    const auto last = grid.cellIndex(std::min(grid.rowCount() - 1, rect.bottom),
                                     std::min(kHexBytesPerRow, rect.right));
    if (first && last)
        m_model->bytesChanged(*first, *last);
}

void HexEditorWindow::showSearchDialog() {
    m_shared.showSearchDialog(this);
}

void HexEditorWindow::openInDataEditor() {
    m_host.openDirect(windowTitle());
}

void HexEditorWindow::runSearch(const QString& text, HexSearchMode mode) {
    // The matches and their cursor are stored in the shared results, so F3 in any hex window
    // continues this search. The view scrolls only when something matched.
    if (const auto top = m_shared.results().search(m_model->grid(), text.toStdString(), mode))
        scrollToRow(*top);
}

bool HexEditorWindow::nextMatch() {
    // The cursor is shared, so F3 in two windows steps through one common list of rows.
    const auto row = m_shared.results().next();
    if (!row)
        return false;
    scrollToRow(*row);
    return true;
}

void HexEditorWindow::scrollToRow(int row) {
    // Row 0 is the hidden header row, and rows past the end do not exist, so both are ignored.
    if (row < 1 || row >= m_model->rowCount())
        return;
    // Column 1 is the first byte column. Column 0 is hidden and cannot be scrolled to.
    m_view->scrollTo(m_model->index(row, 1), QAbstractItemView::PositionAtTop);
}

int HexEditorWindow::topRow() const {
    // rowAt gives -1 when no row is at the top edge, as with an empty grid.
    return m_view->rowAt(0);
}

// ---- tag list ----------------------------------------------------------------------------

void HexEditorWindow::selectTag(int item) {
    // Only a positive row scrolls the view, so an item with no row, or the header row, leaves it
    // in place.
    if (const int row = m_model->tags().topRowForListItem(item); row > 0)
        scrollToRow(row);
}

DefinitionEditorWindow* HexEditorWindow::copyTagToOtherDefinition(int item) {
    // The row must still be in the list, since a double-click can arrive with any index.
    if (item < 0 || item >= m_tagList->count())
        return nullptr;
    const std::string name = toAnsi(m_tagList->item(item)->text());
    DefLinkList links;
    // The link list is reloaded on each use so the source definition matches the current settings
    // and file.
    if (const Status listed = links.LoadLinkList(toPath(linkListFile())); !listed) {
        m_context.dialogs.message(this, tr("Link list"), toQString(listed.message()));
        return nullptr;
    }
    const std::string sourcePath = links.FindLinkedDef(windowTitle().toStdString());
    // A file with no linked definition returns quietly, with no message.
    if (sourcePath == kNoLinkedDef)
        return nullptr;
    DefFile source;
    if (auto loaded = LoadDefFile(source, sourcePath); !loaded) {
        m_context.dialogs.message(this, toQString(sourcePath), toQString(loaded.message()));
        return nullptr;
    }
    // The definition may have changed on disk since the list was filled: ask for a target
    // only when the tag is still there.
    DefFile probe;
    // Copying into the throwaway probe is a dry run. The tag must still exist before the user is
    // asked for a target.
    if (auto found = copyTagToDefinition(source, name, probe); !found) {
        m_context.dialogs.message(this, toQString(sourcePath), toQString(found.message()));
        return nullptr;
    }
    const QString targetPath = m_context.dialogs.openFile(
        this, tr("Copy tag to definition file"), QStringLiteral("DEF Files|*.DEF"),
        m_context.folder.definitions(), QString());
    if (targetPath.isEmpty())
        return nullptr;
    DefinitionEditorWindow* editor = m_host.openDefinitionEditor();
    if (!editor)
        return nullptr;
    // A target that fails to load closes the editor that was just opened, so no empty editor is
    // left behind.
    if (!editor->loadDefinition(targetPath)) {
        editor->close();
        return nullptr;
    }
    DefFile& target = editor->definition();
    // The real copy goes into the editor's definition, which stays unsaved until the user saves it
    // there.
    const auto row = copyTagToDefinition(source, name, target);
    editor->refreshFromHolder();
    editor->showTagsPage();
    QTabWidget* pages = editor->pages();
    // The current tab, the tags page, gets its title from the target's new tag count.
    pages->setTabText(pages->currentIndex(), toQString(hexTagCounterText(target)));
    // Only when the copy reports a row does the tag grid scroll to the new tag.
    if (row)
        editor->tagGrid()->scrollTo(editor->tagGrid()->model()->index(*row, 0));
    return editor;
}

// ---- text view ---------------------------------------------------------------------------

bool HexEditorWindow::findInText(const QString& text) {
    if (text.isEmpty())
        return false;
    // The search goes block by block from the document start and stops at the first hit. A
    // repeated Find therefore selects the same first match, and text that spans a line break is
    // never found.
    for (QTextBlock block = m_text->document()->begin(); block.isValid(); block = block.next()) {
        const qsizetype at = block.text().indexOf(text);
        if (at < 0)
            continue;
        QTextCursor cursor(m_text->document());
        cursor.setPosition(block.position() + static_cast<int>(at));
        // The cursor is anchored at the start of the match and extended to its end, which selects
        // the match.
        cursor.setPosition(block.position() + static_cast<int>(at + text.size()),
                           QTextCursor::KeepAnchor);
        m_text->setTextCursor(cursor);
        m_text->setFocus();
        return true;
    }
    return false;
}

void HexEditorWindow::showTextFind() {
    m_findDialog->show();
    m_findDialog->raise();
    m_findEdit->setFocus();
}

void HexEditorWindow::undoText() {
    m_text->undo();
}

void HexEditorWindow::copyText() {
    QString selected = m_text->textCursor().selectedText();
    if (selected.isEmpty())
        return;
    // selectedText marks line breaks with U+2029, so they are turned into '\n' before going to the
    // clipboard service.
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    m_context.clipboard.setText(selected);
}

void HexEditorWindow::cutText() {
    if (!m_text->textCursor().hasSelection())
        return;
    copyText();
    // The text is copied before it is removed, so a failed copy can still lose text only after the
    // clipboard call returns.
    m_text->textCursor().removeSelectedText();
}

void HexEditorWindow::pasteText() {
    const QString text = m_context.clipboard.text();
    // An empty clipboard leaves the text unchanged.
    if (!text.isEmpty())
        m_text->insertPlainText(text);
}

// ---- keys --------------------------------------------------------------------------------

bool HexEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_view) {
        // Accepting ShortcutOverride delivers the key to this filter as a KeyPress instead of
        // triggering an application shortcut.
        if (type == QEvent::ShortcutOverride) {
            // Copy and Paste stay with the grid's buffer instead of the menus' shortcuts.
            if (isCopyOrPaste(static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
        } else if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Cut is not handled on the grid, so it keeps the view's default behaviour.
            if (key->key() == Qt::Key_F3) {
                nextMatch();
                return true;
            }
            if (key->matches(QKeySequence::Copy)) {
                copyCells();
                return true;
            }
            if (key->matches(QKeySequence::Paste)) {
                pasteCells();
                return true;
            }
        }
    } else if (watched == m_text) {
        // The text view's own clipboard keys would bypass the clipboard service.
        if (type == QEvent::ShortcutOverride && isClipboardKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Copy)) {
                copyText();
                return true;
            }
            if (key->matches(QKeySequence::Cut)) {
                cutText();
                return true;
            }
            if (key->matches(QKeySequence::Paste)) {
                pasteText();
                return true;
            }
        }
    } else if (watched == m_text->viewport() && type == QEvent::MouseButtonDblClick &&
               !m_findEdit->text().isEmpty()) {
        findInText(m_findEdit->text());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace calvane
