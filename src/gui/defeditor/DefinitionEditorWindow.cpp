/*
 * A tool window that edits a definition file's tag rows and its link list, which pairs bin files
 * with definition files, on two tabs. The window either owns a DefFile and DefLinkList through
 * OwnedHolder or edits ones its caller supplies; both public constructors delegate to a private
 * one that binds m_def and m_links and then builds pages, actions, menus, tool bar and popups in
 * that order. Every command is wrapped by makeAction so an open cell editor is committed first.
 * Commands change m_def.cells() directly and then either repaint the touched cells or reload the
 * tag model, which also clears the undo history. The window title doubles as the file path Save
 * writes to.
 */
#include "DefinitionEditorWindow.h"
#include "widgets/ViewSelection.h"

#include "defeditor/TagCellDelegate.h"
#include "defeditor/TagGridModel.h"
#include "gui/AppContext.h"
#include "widgets/GridView.h"

#include "defedit/DefEditorOps.h"
#include "defedit/DefGridOps.h"
#include "defs/DefFile.h"
#include "defs/LinkList.h"
#include "formats/xdf/XdfImport.h"
#include "util/FileIO.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

namespace calvane {

namespace fs = std::filesystem;

namespace {
// The title before any file is opened or saved. save() and saveAs() compare the title with it to
// tell that there is no path yet.
constexpr const char* kCaption = "DEFINITION FILE EDITOR";
fs::path toPath(const QString& path) {
    return fs::path(path.toStdString());
}
QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}
QString toQString(const fs::path& path) {
    return QString::fromStdString(path.string());
}
// A rectangle whose bottom is above its top, or whose right is left of its left, holds no cells.
// For example, top 5 and bottom 4 is empty. Commands return early on it.
bool isEmptyRect(const GridRect& rect) {
    return rect.bottom < rect.top || rect.right < rect.left;
}
} // namespace

// Storage used only when the window owns its data; when the caller supplies the definition and
// links, m_owned is null.
struct DefinitionEditorWindow::OwnedHolder {
    DefFile definition;
    DefLinkList links;
};

DefinitionEditorWindow::DefinitionEditorWindow(AppContext& context, QWidget* parent)
    : DefinitionEditorWindow(context, nullptr, nullptr, std::make_unique<OwnedHolder>(), parent) {
    // The link list named in the settings is loaded. The grid reloads whether or not that worked,
    // but the tab counter is updated only on success.
    const Status loaded = m_links.LoadLinkList(m_context.settings.definitionFileName());
    m_linkModel->reload();
    if (loaded)
        updateLinkCounter();
    else
        showFailure(tr("Link list"), loaded.message());
}

DefinitionEditorWindow::DefinitionEditorWindow(AppContext& context, DefFile& definition,
                                               DefLinkList& links, QWidget* parent)
    : DefinitionEditorWindow(context, &definition, &links, nullptr, parent) {
    // The caller's objects may already hold a loaded file, so the grids, title and counters are
    // brought up to date with them.
    refreshFromHolder();
}

DefinitionEditorWindow::DefinitionEditorWindow(AppContext& context, DefFile* definition,
                                               DefLinkList* links,
                                               std::unique_ptr<OwnedHolder> owned, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_owned(std::move(owned)),
      m_def(definition ? *definition : m_owned->definition),
      m_links(links ? *links : m_owned->links) {
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QString::fromLatin1(kCaption));
    // A tool window of its own, above the main window and its children.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    // The undo stack must exist before buildPages, which hands it to the tag model.
    m_history = new QUndoStack(this);
    // buildActions must run before the menus, tool bar and popups, which all add the actions it
    // creates.
    buildPages();
    buildActions();
    buildMenus();
    buildToolBar();
    buildPopups();
    statusBar()->setObjectName(QStringLiteral("status_bar"));
    resize(960, 520);
}

DefinitionEditorWindow::~DefinitionEditorWindow() {
    // The views outlive this body (QWidget deletes them later) and ask their models for
    // header texts while they are hidden; the grids those models read die with the holder.
    m_tagGrid->setModel(nullptr);
    m_linkGrid->setModel(nullptr);
}

QString DefinitionEditorWindow::lastLoadedPath() const {
    return toQString(m_def.path());
}

// ---- construction ------------------------------------------------------------------------

void DefinitionEditorWindow::buildPages() {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("page_control"));
    setCentralWidget(m_pages);

    m_tagsPage = new QWidget(m_pages);
    m_tagsPage->setObjectName(QStringLiteral("tags_page"));
    auto* tagLayout = new QVBoxLayout(m_tagsPage);
    tagLayout->setContentsMargins(0, 0, 0, 0);
    m_tagGrid = new GridView(m_tagsPage);
    m_tagGrid->setObjectName(QStringLiteral("tag_grid"));
    // The tag model and the delegate both work on the same m_def.cells(); cell edits made through
    // the model are recorded on m_history.
    m_tagModel = new TagGridModel(m_def.cells(), *m_history, this);
    m_tagGrid->setModel(m_tagModel);
    m_delegate = new TagCellDelegate(m_def.cells(), this);
    m_tagGrid->setItemDelegate(m_delegate);
    m_tagGrid->setHeaderRows(1);
    m_tagGrid->verticalHeader()->hide();
    m_tagGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // With AnyKeyPressed, typing on a selected cell starts editing it.
    m_tagGrid->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_tagGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The column titles stay in the header above the rows: a click there sorts.
    connect(m_tagGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortByColumn(column); });
    connect(m_tagGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        m_tagPopup->popup(m_tagGrid->viewport()->mapToGlobal(pos));
    });
    m_progress = new QProgressBar(m_tagsPage);
    m_progress->setObjectName(QStringLiteral("progress_bar"));
    // Hidden until sortTagsByName shows it for the length of a sort.
    m_progress->hide();
    tagLayout->addWidget(m_tagGrid);
    tagLayout->addWidget(m_progress);
    m_pages->addTab(m_tagsPage, QStringLiteral("Tags"));

    m_linksPage = new QWidget(m_pages);
    m_linksPage->setObjectName(QStringLiteral("links_page"));
    auto* linkLayout = new QVBoxLayout(m_linksPage);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    m_linkGrid = new GridView(m_linksPage);
    m_linkGrid->setObjectName(QStringLiteral("link_grid"));
    m_linkModel = new TextGridModel(m_links.table(), this);
    m_linkModel->setEncoding(TextGridModel::Encoding::Utf8); // paths of this file system
    m_linkGrid->setModel(m_linkModel);
    m_linkGrid->setHeaderRows(1);
    m_linkGrid->verticalHeader()->hide();
    m_linkGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_linkGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column widths come from the settings; saveLinks writes the current widths back.
    m_linkGrid->setColumnWidth(0, m_context.settings.gridBinWidth());
    m_linkGrid->setColumnWidth(1, m_context.settings.gridDefWidth());
    m_linkGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_linkGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        m_linkPopup->popup(m_linkGrid->viewport()->mapToGlobal(pos));
    });
    linkLayout->addWidget(m_linkGrid);
    m_pages->addTab(m_linksPage, QStringLiteral("Link Files"));
}

QAction* DefinitionEditorWindow::makeAction(const QString& text, const char* objectName,
                                            const QString& hint, std::function<void()> slot) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setStatusTip(hint);
    // Without a hint, the tool tip falls back to the action's text.
    action->setToolTip(hint.isEmpty() ? text : hint);
    // Every command reads the rows: a text still in a cell editor goes into them first.
    connect(action, &QAction::triggered, this, [this, slot = std::move(slot)] {
        // When an open editor cannot be committed, the command does not run.
        if (commitEdits())
            slot();
    });
    return action;
}

void DefinitionEditorWindow::buildActions() {
    QStyle* s = style();
    m_new = makeAction(QStringLiteral("New"), "FileNew",
                       tr("Open another, empty definition editor"), [this] { openNew(); });
    m_open = makeAction(QStringLiteral("Open"), "FileOpen", tr("Open a definition file"),
                        [this] { openDefinition(); });
    m_open->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_save = makeAction(QStringLiteral("Save"), "FileSave", tr("Save the definition file"),
                        [this] { save(); });
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAs = makeAction(QStringLiteral("Save As"), "FileSaveAs",
                          tr("Save the definition file under a new name"), [this] { saveAs(); });
    m_saveAs->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    m_close = makeAction(QStringLiteral("Close"), "FileClose", tr("Close this window"),
                         [this] { close(); });

    m_cut = makeAction(QStringLiteral("Cut"), "EditCut", tr("Cut the selected cells"),
                       [this] { cut(); });
    m_cut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    m_copy = makeAction(QStringLiteral("Copy"), "EditCopy", tr("Copy the selected cells"),
                        [this] { copy(); });
    m_copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    m_paste = makeAction(QStringLiteral("Paste"), "EditPaste", tr("Paste at the selected cell"),
                         [this] { paste(); });
    m_paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    m_insertRow = makeAction(QStringLiteral("Insert Cut or Copied Row"), "EditInsertRow",
                             tr("Insert a row at the selection and paste into it"),
                             [this] { insertCutOrCopiedRow(); });
    m_selectAll = makeAction(QStringLiteral("Select All"), "EditSelectAll",
                             tr("Select every tag row"), [this] { selectAll(); });
    m_selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    m_removeSelected = makeAction(QStringLiteral("Remove Selected Rows"), "EditRemoveSelectedRows",
                                  tr("Remove the selected rows"), [this] { removeSelectedRows(); });
    m_removeUnselected = makeAction(
        QStringLiteral("Remove Unselected Rows"), "EditRemoveUnselectedRows",
        tr("Remove every row outside the selection"), [this] { removeUnselectedRows(); });
    m_undo = makeAction(QStringLiteral("Undo"), "EditUndo", tr("Undo the last cell edit"),
                        [this] { undo(); });
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = makeAction(QStringLiteral("Redo"), "EditRedo", tr("Redo the last undone cell edit"),
                        [this] { redo(); });
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    // Both actions start disabled and then follow the undo stack's canUndo and canRedo signals.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    connect(m_history, &QUndoStack::canUndoChanged, m_undo, &QAction::setEnabled);
    connect(m_history, &QUndoStack::canRedoChanged, m_redo, &QAction::setEnabled);

    m_autoSize =
        makeAction(QStringLiteral("AutoSize Columns"), "ToolsAutoSize",
                   tr("Fit every column to its widest text"), [this] { autoSizeColumns(); });
    m_import = makeAction(QStringLiteral("Import RDT or DEF"), "ToolsImport",
                          QStringLiteral("Import another definition file for use in Calvane"),
                          [this] { importDefinition(); });
}

void DefinitionEditorWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    file->addActions({m_new, m_open, m_save, m_saveAs});
    file->addSeparator();
    file->addAction(m_close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->addActions({m_cut, m_copy, m_paste, m_insertRow});
    edit->addSeparator();
    edit->addActions({m_selectAll, m_removeSelected, m_removeUnselected});
    edit->addSeparator();
    edit->addActions({m_undo, m_redo});

    QMenu* tools = menuBar()->addMenu(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    tools->addActions({m_autoSize, m_import});
}

void DefinitionEditorWindow::buildToolBar() {
    QToolBar* bar = addToolBar(tr("Definition"));
    bar->setObjectName(QStringLiteral("def_toolbar"));
    bar->setMovable(false);
    QStyle* s = style();
    // The icons are set on the shared actions, so they appear in the menus and popups as well as
    // on the tool bar.
    m_cut->setIcon(s->standardIcon(QStyle::SP_DialogDiscardButton));
    m_copy->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    m_paste->setIcon(s->standardIcon(QStyle::SP_DialogApplyButton));
    bar->addActions({m_open, m_saveAs});
    bar->addSeparator();
    bar->addActions({m_cut, m_copy, m_paste});

    const QString undoHint =
        QStringLiteral("Undo last edit change; does not undo delete or cut actions");
    // A separate tool-bar action with its own hint, also tied to canUndoChanged. Cut clears cells
    // directly in the grid rather than through the model.
    QAction* undoButton = makeAction(tr("Undo"), "undo_button", undoHint, [this] { undo(); });
    undoButton->setIcon(s->standardIcon(QStyle::SP_ArrowBack));
    undoButton->setEnabled(false);
    connect(m_history, &QUndoStack::canUndoChanged, undoButton, &QAction::setEnabled);
    bar->addAction(undoButton);
    bar->addSeparator();

    QAction* up = makeAction(
        tr("Step Up"), "step_up_button",
        QStringLiteral(
            "Click to increase selected address values by amount in the box to the right"),
        [this] { stepUp(); });
    up->setIcon(s->standardIcon(QStyle::SP_ArrowUp));
    bar->addAction(up);
    // An editable box: the user may type any step. The text is read by addressStep when a step
    // button is pressed.
    m_stepBox = new QComboBox(bar);
    m_stepBox->setObjectName(QStringLiteral("step_box"));
    m_stepBox->setEditable(true);
    m_stepBox->addItems({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"),
                         QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("10000")});
    m_stepBox->setCurrentIndex(0);
    m_stepBox->setToolTip(tr("Address step, hexadecimal"));
    bar->addWidget(m_stepBox);
    QAction* down = makeAction(
        tr("Step Down"), "step_down_button",
        QStringLiteral(
            "Click to decrease selected address values by the amount in the box to the left"),
        [this] { stepDown(); });
    down->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
    bar->addAction(down);
}

void DefinitionEditorWindow::buildPopups() {
    m_tagPopup = new QMenu(this);
    m_tagPopup->setObjectName(QStringLiteral("tag_popup"));
    m_tagPopup->addActions({m_cut, m_copy, m_paste, m_insertRow, m_selectAll});
    // A popup-only action separate from the menu's Remove Selected Rows: it calls
    // removeSelectedRowsPopup, which empties a single tag instead of removing its row.
    m_tagPopup->addAction(makeAction(QStringLiteral("Remove Selected Rows"),
                                     "PopupRemoveSelectedRows",
                                     tr("Remove the selected rows; a single tag is emptied"),
                                     [this] { removeSelectedRowsPopup(); }));
    m_tagPopup->addAction(makeAction(
        QStringLiteral("Removed Unselected Rows"), "PopupRemoveUnselectedRows",
        tr("Remove every row outside the selection"), [this] { removeUnselectedRows(); }));
    m_tagPopup->addSeparator();
    m_tagPopup->addActions({m_undo, m_redo});

    m_linkPopup = new QMenu(this);
    m_linkPopup->setObjectName(QStringLiteral("link_popup"));
    m_linkPopup->addAction(makeAction(QStringLiteral("Add Link"), "AddLink",
                                      tr("Link a bin file to a definition file"),
                                      [this] { addLink(); }));
    m_linkPopup->addAction(makeAction(QStringLiteral("Delete Link"), "DeleteLink",
                                      tr("Delete the selected link"), [this] { deleteLink(); }));
    m_linkPopup->addAction(makeAction(QStringLiteral("Delete All Links"), "DeleteAllLinks",
                                      tr("Delete the link list file"),
                                      [this] { deleteAllLinks(); }));
    m_linkPopup->addAction(makeAction(QStringLiteral("Save"), "SaveLinks",
                                      tr("Save the link list and the column widths"),
                                      [this] { saveLinks(); }));
}

// ---- pages and counters ------------------------------------------------------------------

void DefinitionEditorWindow::showTagsPage() {
    m_pages->setCurrentWidget(m_tagsPage);
}
void DefinitionEditorWindow::showLinksPage() {
    m_pages->setCurrentWidget(m_linksPage);
}

void DefinitionEditorWindow::updateTagCounter() {
    // The tab title is replaced by the definition's counter text.
    m_pages->setTabText(m_pages->indexOf(m_tagsPage), toQString(m_def.counterText()));
}

void DefinitionEditorWindow::updateLinkCounter() {
    m_pages->setTabText(m_pages->indexOf(m_linksPage), toQString(m_links.counterText()));
}

void DefinitionEditorWindow::refreshFromHolder() {
    tagRowsReplaced();
    m_linkModel->reload();
    // A holder loaded by its owner names its file: Save writes there.
    if (!m_def.path().empty()) {
        setWindowTitle(QString::fromStdString(m_def.path().string()));
        updateTagCounter();
    }
    // The link counter is shown only when the link list names a file.
    if (!m_links.file().empty())
        updateLinkCounter();
}

void DefinitionEditorWindow::tagRowsReplaced() {
    // The undo entries were recorded against the old rows, so they are dropped before the model
    // reloads.
    m_history->clear();
    m_tagModel->reload();
}

void DefinitionEditorWindow::linksChanged() {
    m_linkModel->reload();
}

void DefinitionEditorWindow::showFailure(const QString& caption, const std::string& message) {
    m_context.dialogs.message(this, caption, toQString(message));
}

// ---- file menu ---------------------------------------------------------------------------

DefinitionEditorWindow* DefinitionEditorWindow::openNew() {
    // Each new window owns its own holder and loads the link list itself. It is deleted when
    // closed, and editorOpened lets receivers keep track of it.
    auto* editor = new DefinitionEditorWindow(m_context);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    emit editorOpened(editor);
    return editor;
}

void DefinitionEditorWindow::openDefinition() {
    const QString path = m_context.dialogs.openFile(
        this, tr("Open"),
        QStringLiteral("Calvane Def Files|*.DEF|QORV XML_RDT AND RDT Files|*.RDT"),
        m_context.folder.definitions(), QString());
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    loadDefinition(path);
}

bool DefinitionEditorWindow::loadDefinition(const QString& path) {
    // The title, rows and counter are updated before the result is checked, so after a failed load
    // the grid shows whatever m_def holds.
    auto loaded = LoadDefFile(m_def, toPath(path));
    setWindowTitle(path);
    tagRowsReplaced();
    updateTagCounter();
    if (!loaded) {
        // Deliberately louder than staying silent: the user learns why nothing changed.
        showFailure(QString::fromLatin1(kIntegrityCaption) +
                        QStringLiteral("not an accepted definition file"),
                    loaded.message());
        return false;
    }
    // Warnings do not fail the load; each one is shown in its own message.
    for (const std::string& warning : loaded->warnings)
        showFailure(tr("Definition file not rewritten"), warning);
    emit definitionLoaded(path);
    // The named file does not exist, so the user is asked where to save. This returns true even if
    // that dialog is cancelled.
    if (loaded->fileMissing) {
        saveAs();
        return true;
    }
    // The loader corrected names and saved the file, so receivers learn of a save as well as a
    // load.
    if (loaded->namesCorrected && !loaded->savedAs.empty())
        emit definitionSaved(lastLoadedPath());
    return true;
}

bool DefinitionEditorWindow::commitEdits() {
    // Short-circuit: the link grid's editor is committed only if the tag grid's commit succeeded.
    return m_tagGrid->commitOpenEditor() && m_linkGrid->commitOpenEditor();
}

void DefinitionEditorWindow::closeEvent(QCloseEvent* event) {
    // The result is ignored, so the window closes even if an editor could not be committed.
    commitEdits();
    QMainWindow::closeEvent(event);
}

bool DefinitionEditorWindow::save() {
    if (!commitEdits())
        return false;
    // Before any file was opened or saved the caption is the title, not a path.
    if (windowTitle() == QLatin1String(kCaption))
        return saveAs();
    // After a load or save, the title is the file's path.
    return writeDefinition(windowTitle());
}

bool DefinitionEditorWindow::saveAs() {
    if (!commitEdits())
        return false;
    const QString caption = windowTitle();
    // The current file name is offered as the default, or nothing when no file has been named yet.
    const QString name =
        caption == QLatin1String(kCaption) ? QString() : QFileInfo(caption).fileName();
    const QString chosen = m_context.dialogs.saveFile(
        this, tr("Save As"), QStringLiteral("Definition Files|*.DEF|All Files|*.*"),
        m_context.folder.definitions(), name);
    if (chosen.isEmpty())
        return false;
    return writeDefinition(chosen);
}

bool DefinitionEditorWindow::writeDefinition(const QString& path) {
    auto saved = SaveDefFile(m_def, toPath(path));
    if (!saved) {
        showFailure(tr("Definition file not saved"), saved.message());
        return false;
    }
    // The title becomes the path SaveDefFile reports having written, which later saves reuse.
    setWindowTitle(toQString(*saved));
    // Last: a receiver may close the editors that show this definition.
    emit definitionSaved(lastLoadedPath());
    return true;
}

// ---- edit menu ---------------------------------------------------------------------------

GridRect DefinitionEditorWindow::tagSelection() const {
    return viewSelection(*m_tagGrid);
}

void DefinitionEditorWindow::selectTagRect(const GridRect& rect) {
    if (isEmptyRect(rect))
        return;
    // The current index moves to the top-left corner without changing the selection; the whole
    // rectangle then replaces any earlier selection.
    const QModelIndex topLeft = m_tagModel->index(rect.top, rect.left);
    const QItemSelection selection(topLeft, m_tagModel->index(rect.bottom, rect.right));
    m_tagGrid->selectionModel()->setCurrentIndex(topLeft, QItemSelectionModel::NoUpdate);
    m_tagGrid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void DefinitionEditorWindow::copy() {
    const GridRect rect = tagSelection();
    if (isEmptyRect(rect))
        return;
    m_context.clipboard.setText(toQString(selectionText(m_def.cells(), rect)));
}

void DefinitionEditorWindow::cut() {
    const GridRect rect = tagSelection();
    if (isEmptyRect(rect))
        return;
    // The cells are copied to the clipboard before being cleared, so the clipboard holds the old
    // texts.
    copy();
    clearCells(m_def.cells(), rect);
    // Only the cleared rectangle is repainted; the rows themselves do not move.
    m_tagModel->cellsChanged(rect);
}

void DefinitionEditorWindow::paste() {
    const GridRect rect = tagSelection();
    if (isEmptyRect(rect))
        return;
    const GridRect written =
        pasteText(m_def.cells(), rect.top, rect.left, m_context.clipboard.text().toStdString());
    m_tagModel->cellsChanged(written);
}

void DefinitionEditorWindow::insertCutOrCopiedRow() {
    const GridRect rect = tagSelection();
    if (isEmptyRect(rect))
        return;
    // The new row goes in at the selection's top row. The clipboard is pasted into it from the
    // selection's left column, and afterwards just the first pasted cell is selected.
    const int row = insertTagRow(m_def.cells(), rect.top);
    pasteText(m_def.cells(), row, rect.left, m_context.clipboard.text().toStdString());
    tagRowsReplaced();
    selectTagRect(GridRect{rect.left, row, rect.left, row});
}

void DefinitionEditorWindow::selectAll() {
    selectTagRect(tagRowsRect(m_def.cells()));
}

void DefinitionEditorWindow::removeSelectedRows() {
    const GridRect rect = tagSelection();
    if (isEmptyRect(rect))
        return;
    // Removes the rows spanned by the selection, whatever its columns.
    removeRows(m_def.cells(), rect.top, rect.bottom);
    tagRowsReplaced();
}

void DefinitionEditorWindow::removeSelectedRowsPopup() {
    const GridRect rect = tagSelection();
    // Only the selection's rows are passed on; for a single tag, the hint says that tag is emptied
    // instead.
    calvane::removeSelectedRowsPopup(m_def.cells(), rect.top, rect.bottom);
    tagRowsReplaced();
}

void DefinitionEditorWindow::removeUnselectedRows() {
    const GridRect rect = tagSelection();
    if (isEmptyRect(rect))
        return;
    // Keeps the selected rows and removes all the others.
    calvane::removeUnselectedRows(m_def.cells(), rect.top, rect.bottom);
    tagRowsReplaced();
}

void DefinitionEditorWindow::undo() {
    m_history->undo();
}
void DefinitionEditorWindow::redo() {
    m_history->redo();
}

// ---- tools -------------------------------------------------------------------------------

void DefinitionEditorWindow::autoSizeColumns() {
    const TextGrid& grid = m_def.cells();
    QFont bold = m_tagGrid->font();
    bold.setBold(true);
    const QFontMetrics plainMetrics(m_tagGrid->font());
    const QFontMetrics boldMetrics(bold);
    for (int c = 0; c < grid.colCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < grid.rowCount(); ++r) {
            // Fixed rows are measured in bold and all other rows in the grid's plain font.
            const QFontMetrics& metrics = r < grid.fixedRows() ? boldMetrics : plainMetrics;
            widest = std::max(widest, metrics.horizontalAdvance(toQString(grid.cell(r, c))));
        }
        // 15 pixels of padding are added, so a widest text of 80 pixels gives a column 95 wide.
        m_tagGrid->setColumnWidth(c, widest + 15);
    }
}

void DefinitionEditorWindow::importDefinition() {
    const QString caption = QStringLiteral("Import RDT or DEF");
    const QString path =
        m_context.dialogs.openFile(this, caption, QStringLiteral("Definition Files|*.DEF;*.XDF"),
                                   m_context.folder.definitions(), QString());
    if (path.isEmpty())
        return;
    // The suffix is compared without regard to case, so "a.XDF" takes the XDF route.
    if (QFileInfo(path).suffix().compare(QStringLiteral("xdf"), Qt::CaseInsensitive) == 0) {
        importXdfDefinition(path);
        return;
    }
    // The file is read into a temporary DefFile; only its rows are appended, so m_def's path and
    // the window title stay the same.
    DefFile imported;
    auto loaded = LoadDefFile(imported, toPath(path));
    if (!loaded) {
        showFailure(caption, loaded.message());
        return;
    }
    // Unlike Open, which offers to save a missing file, an import of a missing file is an error.
    if (loaded->fileMissing) {
        showFailure(caption, path.toStdString() + ": file not found");
        return;
    }
    const int added = appendTagRows(m_def.cells(), imported.cells());
    tagRowsReplaced();
    statusBar()->showMessage(tr("%1 tags imported from %2").arg(added).arg(path));
}

// Rows imported raw or objects left out change what the user sees, so the summary is shown
// whenever there are any; a clean import only reports on the status bar.
void DefinitionEditorWindow::importXdfDefinition(const QString& path) {
    const QString caption = QStringLiteral("Import RDT or DEF");
    auto imported = importXdfFile(toPath(path));
    if (!imported) {
        showFailure(caption, imported.message());
        return;
    }
    // The number of rows appended is reported on the status bar.
    const int added = appendTagRows(m_def.cells(), imported->definition.cells());
    tagRowsReplaced();
    statusBar()->showMessage(tr("%1 tags imported from %2").arg(added).arg(path));
    const XdfReport& report = imported->report;
    if (!report.raw.empty() || !report.skipped.empty() || !report.overlaps.empty())
        m_context.dialogs.message(this, caption, QString::fromStdString(summaryText(report)));
}

void DefinitionEditorWindow::stepAddresses(bool up) {
    const GridRect rect = tagSelection();
    if (isEmptyRect(rect))
        return;
    // The step comes from the box's text as parsed by addressStep; the up flag picks increase or
    // decrease.
    calvane::stepAddresses(m_def.cells(), rect.top, rect.bottom,
                           addressStep(m_stepBox->currentText().toStdString()), up);
    // Only the address column is repainted, and row 0 is never included: a selection of rows 0 to
    // 4 repaints rows 1 to 4.
    m_tagModel->cellsChanged(GridRect{colADDR, std::max(rect.top, 1), colADDR, rect.bottom});
}

void DefinitionEditorWindow::stepUp() {
    stepAddresses(true);
}
void DefinitionEditorWindow::stepDown() {
    stepAddresses(false);
}

void DefinitionEditorWindow::sortByColumn(int column) {
    // Sorting moves rows, so the model reloads and the undo history is cleared.
    sortTagRows(m_def.cells(), column);
    tagRowsReplaced();
}

void DefinitionEditorWindow::sortTagsByName() {
    // A maximum of at least 1 keeps an empty definition from giving a 0..0 range, which
    // QProgressBar draws as a busy indicator.
    m_progress->setRange(0, std::max(1, m_def.tagCount()));
    m_progress->setValue(0);
    m_progress->show();
    // The callback may report a different total than the starting tag count, so the maximum is
    // reset on every call.
    m_def.SortTagsByName([this](int done, int total) {
        m_progress->setMaximum(std::max(1, total));
        m_progress->setValue(done);
    });
    m_progress->hide();
    tagRowsReplaced();
}

// ---- link list ---------------------------------------------------------------------------

bool DefinitionEditorWindow::saveLinkList() {
    const Status saved = m_links.SaveLinkList();
    if (!saved)
        showFailure(tr("Link list not saved"), saved.message());
    return saved.ok();
}

void DefinitionEditorWindow::addLink() {
    const QString bin = m_context.dialogs.openFile(
        this, tr("Add Link"), QStringLiteral("EEC Binary Files|*.BIN|ALL Files|*.*"),
        m_context.folder.bins(), QString());
    if (bin.isEmpty())
        return;
    // The bin file is confirmed before the definition file is chosen; Cancel stops without a
    // change.
    if (!m_context.dialogs.confirm(
            this, QStringLiteral("LINK BINARY FILE TO DEFINITION FILE"),
            QStringLiteral("To link ") + bin +
                QStringLiteral(" , press OK, then choose a definition file")))
        return;
    const QString def = m_context.dialogs.openFile(this, tr("Select a definition file"),
                                                   QStringLiteral("Definition Files|*.DEF"),
                                                   m_context.folder.definitions(), QString());
    if (def.isEmpty())
        return;
    // The grid reloads whether or not the link was added; on failure the message is shown after
    // the reload.
    const Status added = m_links.AddLink(bin.toStdString(), def.toStdString());
    linksChanged();
    if (!added)
        showFailure(tr("Link list not saved"), added.message());
}

void DefinitionEditorWindow::deleteLink() {
    // On the file as it is now, so links other windows added since stay.
    const Status deleted = deleteLinkInFile(m_links, m_linkGrid->currentIndex().row());
    if (!deleted)
        showFailure(tr("Link not deleted"), deleted.message());
    // The grid reloads even after a failure, to show the links as the list now holds them.
    linksChanged();
}

void DefinitionEditorWindow::deleteAllLinks() {
    const fs::path file = m_links.file();
    // Does nothing when no link list file is named or the file does not exist.
    if (file.empty() || !fileExists(file))
        return;
    std::error_code error;
    // fs::remove can return false without setting an error, so the message falls back to "not
    // removed".
    if (!fs::remove(file, error)) {
        showFailure(tr("Link list not deleted"),
                    file.string() + ": " + (error ? error.message() : "not removed"));
        return;
    }
    // The holder forgets the links along with the file.
    m_links.table() = DefLinkList().table();
    linksChanged();
    // The window closes once the file is gone.
    close();
}

void DefinitionEditorWindow::saveLinks() {
    // ok collects every failure, yet all three settings are still attempted after an earlier one
    // fails.
    bool ok = saveLinkList();
    const auto write = [&](const char* name, const std::string& value) {
        const Status written =
            m_context.settings.writeText(SettingsKey::Main, kBuildDefFilesSection, name, value);
        if (!written) {
            showFailure(tr("Setting not saved"), written.message());
            ok = false;
        }
    };
    write("DefinitionFileName",
          m_context.folder.file(QString::fromLatin1(kLinkListFileName)).toStdString());
    // The link grid's current column widths are stored as decimal text.
    write("GridBinWidth", std::to_string(m_linkGrid->columnWidth(0)));
    write("GridDefWidth", std::to_string(m_linkGrid->columnWidth(1)));
    // A failed write keeps the window open so the user can see and retry.
    if (ok)
        close();
}

} // namespace calvane
