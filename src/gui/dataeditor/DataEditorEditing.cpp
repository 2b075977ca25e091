// The data editor's tag tree, grid and editing commands: thin bindings of the core editor.

#include "DataEditorWindow.h"

#include "dataeditor/CompareCellDelegate.h"
#include "dataeditor/DataEditorCompare.h"
#include "dataeditor/EditorHost.h"
#include "dataeditor/TagTreePane.h"
#include "gui/AppContext.h"
#include "platform/AnsiText.h"
#include "widgets/GridView.h"
#include "widgets/TextGridModel.h"
#include "widgets/ViewSelection.h"

#include "defedit/DefGridOps.h"
#include "editor/CellCodec.h"
#include "editor/Clipboard.h"
#include "editor/DataBlock.h"
#include "editor/NormalizerMenu.h"
#include "editor/TagGrid.h"
#include "editor/TypedValue.h"
#include "editor/UndoCommands.h"
#include "editor/ValueCommands.h"
#include "graph/GraphData.h"
#include "graph/TagGraphs.h"
#include "util/Format.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvane {

namespace {
// Shorthand for converting the core's std::string results into QString for widgets and dialogs.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

void DataEditorWindow::buildLayout() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("editor_splitter"));
    m_splitter = splitter;
    m_treePane = new TagTreePane(m_treeData, this, splitter);
    m_tree = m_treePane->tree();
    // The tree is at least 160 pixels wide; its context menu is built by buildTagPopup.
    m_tree->setMinimumWidth(160);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this,
            &DataEditorWindow::treeSelectionChanged);

    m_pages = new QTabWidget(splitter);
    m_pages->setObjectName(QStringLiteral("pages"));
    auto* dataPage = new QWidget(m_pages);
    dataPage->setObjectName(QStringLiteral("DATA"));
    auto* graphicsPage = new QWidget(m_pages);
    graphicsPage->setObjectName(QStringLiteral("GRAPHICS"));
    m_pages->addTab(dataPage, QStringLiteral("DATA"));
    m_pages->addTab(graphicsPage, QStringLiteral("GRAPHICS"));
    // Stretch factor 1 on the pages side gives it all extra width on resize; the tree starts at
    // the width remembered by rememberTreeWidth.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({m_context.settings.tagTreeWidth(), 700});

    auto* layout = new QVBoxLayout(dataPage);
    layout->setContentsMargins(2, 2, 2, 2);
    // The toolbar adds itself to page->layout(), so the layout must exist first, and the toolbar
    // lands above the grid splitter added later.
    buildEditingToolBar(dataPage);

    m_gridView = new GridView(dataPage);
    m_gridView->setObjectName(QStringLiteral("g1"));
    // The delegate reports refused typing through refuseTypedText and asks the comparison for each
    // cell's tooltip; m_compare is only read when a tooltip is wanted.
    m_gridView->setItemDelegate(new CompareCellDelegate(
        [this](const QString& text) { refuseTypedText(text); },
        [this](int row, int col) { return m_compare->cellToolTip(row, col); }, m_gridView));
    connect(m_gridView, &GridView::editRefused, this, &DataEditorWindow::refuseTypedText);
    connect(m_gridView, &GridView::returnPressed, this, &DataEditorWindow::storeGrid);
    // The model shows m_grid's text; the grid, not the view, is what commands read and store.
    m_model = new TextGridModel(m_grid, m_gridView);
    // Called per cell; nullopt leaves the default colour, otherwise the core's RGB becomes the
    // cell background.
    m_model->setColourRule([this](int row, int col) -> std::optional<QColor> {
        const auto rgb = cellColour(m_current, m_range, row, col, m_grid.cell(row, col));
        if (!rgb)
            return std::nullopt;
        return QColor(rgb->red, rgb->green, rgb->blue);
    });
    m_gridView->setModel(m_model);
    m_gridView->horizontalHeader()->hide();
    m_gridView->verticalHeader()->hide();
    m_gridView->verticalHeader()->setDefaultSectionSize(21);
    // ContiguousSelection keeps the selection to one rectangle, matching the single GridRect that
    // commands receive.
    m_gridView->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_gridView->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    m_gridView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter lets Escape take back a typed cell; see eventFilter.
    m_gridView->installEventFilter(this);
    connect(m_gridView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DataEditorWindow::syncSelectionToGrid);
    connect(m_model, &TextGridModel::cellEdited, this,
            [this](int row, int col, const QString& previous) {
                // The cell and its text before the edit are kept so Escape can restore them;
                // applyView and Escape clear this, and commitEdits stores the cell only while it
                // is set.
                m_lastEditedCell = std::make_pair(row, col);
                m_lastEditedText = previous.toStdString();
                emit historyChanged(); // a typed cell not stored yet can be undone
            });
    // Grid above graph2 on the data page; graph3 fills the graphics page.
    auto* gridSplitter = new QSplitter(Qt::Vertical, dataPage);
    gridSplitter->setObjectName(QStringLiteral("grid_splitter"));
    m_graphs = new TagGraphs(gridSplitter, graphicsPage, this);
    gridSplitter->addWidget(m_gridView);
    gridSplitter->addWidget(m_graphs->dataChart());
    gridSplitter->setSizes({300, 260});
    layout->addWidget(gridSplitter, 1);
    auto* graphicsLayout = new QVBoxLayout(graphicsPage);
    graphicsLayout->setContentsMargins(0, 0, 0, 0);
    graphicsLayout->addWidget(m_graphs->graphicsChart());
    // A tag of one value has no chart: its page goes away with the charts.
    connect(m_graphs, &TagGraphs::chartsShownChanged, this,
            [this](bool shown) { m_pages->setTabVisible(1, shown); });
    connect(m_graphs, &TagGraphs::released, this, [this](std::optional<LinePoint> dragged) {
        // What a chart writes back stays in the image: no emulator hand-off follows it.
        const QScopedValueRollback<bool> fromChart(m_chartRelease, true);
        // A click without a drag leaves a Function alone; a drag writes back only the point
        // it moved. A Table's surface point goes back to its stored value.
        switch (graphKind(m_current)) {
        case GraphKind::Function:
            if (!dragged)
                return;
            // A pending typed cell is stored first; if the open editor cannot be committed, the
            // dragged point is not written either.
            if (!commitEdits())
                return;
            writeBackDraggedPoint(m_grid, m_current, *dragged);
            return storeGrid();
        case GraphKind::Table:
            return storeGrid();
        case GraphKind::None:
            return;
        }
    });
    setCentralWidget(splitter);

    // Both popups are built after the grid view and tree exist, since their context-menu
    // connections need them.
    buildGridPopup();
    buildTagPopup();
}

void DataEditorWindow::buildEditingToolBar(QWidget* page) {
    auto* bar = new QToolBar(page);
    bar->setObjectName(QStringLiteral("editing_toolbar"));
    page->layout()->addWidget(bar);
    struct Button {
        const char* name;
        const char* text;
        const char* hint;
        QKeyCombination keys;
        Command command;
    };
    constexpr auto ctrl = Qt::ControlModifier;
    constexpr auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Each row becomes a toolbar action with its shortcut and a tooltip that shows the key; the
    // Command value is what runCommand switches on.
    const Button buttons[] = {
        {"undo_tag_button", "Undo Tag",
         "Undo all changes to this parameter only since file was opened.",
         ctrl | Qt::AltModifier | Qt::Key_Z, Command::UndoTag},
        {"undo_all_button", "Undo All", "Undo all changes since the editor file was opened",
         ctrlShift | Qt::AltModifier | Qt::Key_Z, Command::UndoAll},
        {"add_button", "+", "Add to selected cells", ctrl | Qt::Key_Up, Command::Add},
        {"subtract_button", "-", "Subtract from selected cells", ctrl | Qt::Key_Down,
         Command::Subtract},
        {"add_percent_button", "+%", "Add percentage to selected cells", ctrlShift | Qt::Key_Up,
         Command::AddPercent},
        {"subtract_percent_button", "-%", "Subtract percentage from selected cells",
         ctrlShift | Qt::Key_Down, Command::SubtractPercent},
        {"fill_button", "Fill", "Fill all selected cells with the value in the edit box",
         ctrl | Qt::Key_E, Command::Fill},
        {"smooth_across_button", "Smooth \u2194",
         "Smooth data horizontally between the selected endpoints.  Uses Linear interpolation",
         ctrlShift | Qt::Key_H, Command::SmoothAcross},
        {"smooth_down_button", "Smooth \u2195",
         "Smooth data vertically between the selected endpoints.  Use Linear interpolation",
         ctrlShift | Qt::Key_V, Command::SmoothDown},
    };
    for (const Button& b : buttons) {
        QAction* action = bar->addAction(QString::fromUtf8(b.text));
        action->setObjectName(QString::fromLatin1(b.name));
        // withShortcut also adds the action to the window itself, which the window-scoped shortcut
        // needs in order to fire.
        withShortcut(action, QString::fromLatin1(b.hint), b.keys);
        const Command command = b.command;
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
    bar->addSeparator();
    // The amount is kept as text; runCommand passes it unparsed to the core commands, and
    // stepAmount parses it only to step it.
    m_amount = new QLineEdit(QStringLiteral("2"), bar);
    m_amount->setObjectName(QStringLiteral("numeric_data"));
    m_amount->setMaximumWidth(70);
    const QString amountHint =
        QStringLiteral("Amount To Change any of the functions left of the window; Default=2");
    m_amount->setToolTip(amountHint);
    m_amount->setStatusTip(amountHint);
    bar->addWidget(m_amount);
    auto* up = new QToolButton(bar);
    up->setObjectName(QStringLiteral("numeric_up"));
    up->setArrowType(Qt::UpArrow);
    connect(up, &QToolButton::clicked, this, [this] { stepAmount(+1); });
    auto* down = new QToolButton(bar);
    down->setObjectName(QStringLiteral("numeric_down"));
    down->setArrowType(Qt::DownArrow);
    connect(down, &QToolButton::clicked, this, [this] { stepAmount(-1); });
    bar->addWidget(up);
    bar->addWidget(down);
    bar->addSeparator();
    QAction* load = bar->addAction(tr("Load Block"), this, &DataEditorWindow::loadBlock);
    load->setObjectName(QStringLiteral("load_block_button"));
    withShortcut(load,
                 QStringLiteral("Retrieve a saved data block from this file or another.  Size is "
                                "internally monitored"),
                 Qt::ControlModifier | Qt::Key_B);
    QAction* save = bar->addAction(tr("Save Block"), this, &DataEditorWindow::saveBlock);
    save->setObjectName(QStringLiteral("save_block_button"));
    withShortcut(
        save,
        QStringLiteral("Save a block of data; may retrieve from another file or this one later"),
        Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_B);
}

void DataEditorWindow::withShortcut(QAction* action, const QString& hint, QKeyCombination keys) {
    const QKeySequence sequence(keys);
    action->setShortcut(sequence);
    // Only while the focus is in this window: every data editor has the same keys.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the window makes its shortcut reachable from any child that has focus,
    // such as the grid or tree.
    addAction(action);
    // Example tooltip: "Fill all selected cells with the value in the edit box (Ctrl+E)", with the
    // key text in the platform's native form.
    const QString shown = hint + QStringLiteral(" (") +
                          sequence.toString(QKeySequence::NativeText) + QLatin1Char(')');
    action->setToolTip(shown);
    action->setStatusTip(shown);
}

void DataEditorWindow::stepAmount(int direction) {
    // Steps of 2 within -1000..1000, from the amount as typed: typed 5, up gives 7.
    const double typed = scanReal(m_amount->text().toStdString());
    // Clamped at the ends: typed 999, up gives 1000, not 1001.
    const double stepped = std::clamp(typed + 2.0 * direction, -1000.0, 1000.0);
    m_amount->setText(qs(formatReal(stepped)));
}

void DataEditorWindow::buildGridPopup() {
    m_gridPopup = new QMenu(this);
    m_gridPopup->setObjectName(QStringLiteral("grid_popup"));
    QAction* copy =
        m_gridPopup->addAction(QStringLiteral("Copy"), this, &DataEditorWindow::copyCells);
    copy->setObjectName(QStringLiteral("Copy1"));
    QAction* flip = m_gridPopup->addAction(QStringLiteral("Flip Vertically and Paste"), this,
                                           [this] { pasteCells(true); });
    flip->setObjectName(QStringLiteral("FlipVerticallyandPaste1"));
    QAction* paste =
        m_gridPopup->addAction(QStringLiteral("Paste"), this, [this] { pasteCells(false); });
    paste->setObjectName(QStringLiteral("Paste1"));
    // Comparison items follow Paste in the popup; normalizer items are added after them by
    // rebuildNormalizerItems.
    m_compare->addGridItems(m_gridPopup);
    connect(m_gridView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // pos is in viewport coordinates, hence the mapping through the viewport.
        m_gridPopup->popup(m_gridView->viewport()->mapToGlobal(pos));
    });
}

// deleteLater rather than delete: this can run from inside one of these items' own slots (a
// ShowTag item calls showTag, which reaches here through applyView), so deletion waits until
// control returns to the event loop.
void DataEditorWindow::rebuildNormalizerItems(const std::vector<PopupItem>& items) {
    for (QAction* action : m_normalizerActions) {
        m_gridPopup->removeAction(action);
        action->deleteLater();
    }
    m_normalizerActions.clear();
    for (const PopupItem& item : items) {
        QAction* action = nullptr;
        if (item.kind == PopupItem::Kind::Separator) {
            action = m_gridPopup->addSeparator();
        } else if (item.kind == PopupItem::Kind::ShowTag) {
            const QString name = fromAnsi(item.caption);
            action = m_gridPopup->addAction(name, this, [this, name] { showTag(name); });
        } else {
            // A link item offers every Table by name.
            const auto axis =
                item.kind == PopupItem::Kind::LinkX ? NormalizerAxis::X : NormalizerAxis::Y;
            action = m_gridPopup->addAction(fromAnsi(item.caption));
            auto* tables = new QMenu(m_gridPopup);
            // The table list is captured when the items are built; a table added later appears
            // only after the next rebuild.
            for (const std::string& table : tableNames(m_document.definition())) {
                const std::string name = table;
                tables->addAction(fromAnsi(name), this, [this, name, axis] {
                    // On failure the message is shown, yet normalizerLinked still runs;
                    // savedToDisk is true only for a successful X link, so a Y link or a failure
                    // refreshes no other windows.
                    const Status linked =
                        linkNormalizer(m_document.definition(), m_current, name, axis);
                    if (!linked)
                        m_context.dialogs.message(this, tr("Link"), qs(linked.message()));
                    normalizerLinked(linked.ok() && axis == NormalizerAxis::X);
                });
            }
            action->setMenu(tables);
        }
        m_normalizerActions << action;
    }
}

void DataEditorWindow::buildTagPopup() {
    m_tagPopup = new QMenu(this);
    m_tagPopup->setObjectName(QStringLiteral("tag_popup"));
    QMenu* shift = m_tagPopup->addMenu(QStringLiteral("Shift"));
    QMenu* all = shift->addMenu(QStringLiteral("All Tags to Level"));
    QMenu* one = shift->addMenu(QStringLiteral("This Tag to Level"));
    // Levels 1 to 5 in both sub-menus, with object names like all_tags_level_3.
    for (int level = 1; level <= 5; ++level) {
        QAction* a = all->addAction(QString::number(level), this, [this, level] {
            setAllLevels(m_document.definition().cells(), level);
        });
        a->setObjectName(QStringLiteral("all_tags_level_%1").arg(level));
        QAction* t = one->addAction(QString::number(level), this, [this, level] {
            // A category node or no selection gives an empty name, and nothing changes.
            const std::string tag = selectedTreeTag();
            if (!tag.empty())
                setTagLevel(m_document.definition().cells(), tag, level);
        });
        t->setObjectName(QStringLiteral("this_tag_level_%1").arg(level));
    }
    QAction* refresh = m_tagPopup->addAction(QStringLiteral("Refresh"), this,
                                             [this] { m_host.openDirect(binPath()); });
    refresh->setObjectName(QStringLiteral("Refresh1"));
    QAction* open = m_tagPopup->addAction(QStringLiteral("Open New Binary File"), this,
                                          [this] { m_host.openWithDialog(); });
    open->setObjectName(QStringLiteral("OpenNewBinaryFile1"));
    addExplorerItem();
    QAction* hex = m_tagPopup->addAction(QStringLiteral("Hex Editor"), this, [this] {
        m_host.CreateMDIBinaryChild(binPath(), m_compare->otherPath());
    });
    hex->setObjectName(QStringLiteral("HexEditor1"));
    addMafItem();
    buildAnalysisItems(hex);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_tagPopup->popup(m_tree->viewport()->mapToGlobal(pos)); });
}

void DataEditorWindow::normalizerLinked(bool savedToDisk) {
    // The table gained a normalizer child in the tree; the tag shown stays the same.
    const QString current = fromAnsi(m_current.name);
    // Clearing makes rebuildTree start again from emptyTagTree, since it otherwise only adds to
    // the tree.
    m_treeData.clear();
    // Signals are blocked so the rebuild and reselection do not reach treeSelectionChanged, which
    // would commit and show the tag again; showTag below does that once.
    m_tree->blockSignals(true);
    rebuildTree();
    const auto found = m_tree->findItems(current, Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty())
        m_tree->setCurrentItem(found.first());
    m_tree->blockSignals(false);
    showTag(current);
    // Other windows showing this definition read it again from the file just written.
    if (savedToDisk)
        m_host.refreshEditorsOf(qs(m_document.image().defPath()), this);
}

// ---- tree ---------------------------------------------------------------------------------

void DataEditorWindow::rebuildTree() {
    // Names are lowercased before they enter the tree, matching the toLower lookups done in
    // selectedTreeTag, treeSelectionChanged and showTag.
    lowerCaseTagNames(m_document.definition());
    // The tree is only ever added to: a second bin in this window adds its tags.
    if (m_treeData.empty())
        m_treeData = emptyTagTree();
    addTagsToTree(m_treeData, m_document.definition());
    m_tree->blockSignals(true);
    m_tree->clear();
    addTreeNodes(nullptr, m_treeData);
    m_tree->expandToDepth(0);
    m_treePane->applyFilter();
    m_tree->blockSignals(false);
    m_compare->refresh(); // a new definition may read the two bins differently
    // Signals are live again here, so selecting the first tag goes through treeSelectionChanged
    // and shows it; with no tags, the grid is left as it was.
    const std::string first = firstTreeTag(m_treeData);
    if (first.empty())
        return;
    const auto found = m_tree->findItems(fromAnsi(first), Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty())
        m_tree->setCurrentItem(found.first());
}

// Recursive: each node's children hang under its item, and a null parent puts the item at the top
// level.
void DataEditorWindow::addTreeNodes(QTreeWidgetItem* parent, const std::vector<TreeNode>& nodes) {
    for (const TreeNode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, fromAnsi(node.text));
        item->setToolTip(0, item->text(0)); // a long name is cut off by the tree's width
        addTreeNodes(item, node.children);
    }
}

std::string DataEditorWindow::selectedTreeTag() const {
    const auto selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return {};
    const std::string name = toLower(toAnsi(selected.first()->text(0)));
    // A non-zero result from FindTagByName means the name is a tag; a category node returns an
    // empty string.
    return m_document.definition().FindTagByName(name) != 0 ? name : std::string();
}

void DataEditorWindow::treeSelectionChanged() {
    const auto selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text(0);
    // A value typed into the tag shown so far is stored before another tag replaces it.
    commitEdits();
    const TagDef tag = m_document.definition().tagByName(toLower(toAnsi(name)));
    // The data page comes to the front even for a category node.
    m_pages->setCurrentIndex(0);
    if (tag.name.empty())
        return; // a category node leaves the grid as it was
    showTag(name);
}

// ---- grid ---------------------------------------------------------------------------------

void DataEditorWindow::showTag(const QString& name) {
    // FillTagGrid rewrites m_grid from the image bytes and returns what else to show: units,
    // status line, range and popup items.
    const TagView view = FillTagGrid(m_grid, m_document.image().imageBytes(),
                                     m_document.definition(), toLower(toAnsi(name)));
    applyView(view);
}

void DataEditorWindow::applyView(const TagView& view) {
    m_current = view.tag;
    // The range and the popup items change only when the view carries them; otherwise the previous
    // ones stay.
    if (view.range)
        m_range = *view.range;
    if (view.popupItems)
        rebuildNormalizerItems(*view.popupItems);
    m_units->setText(fromAnsi(view.unitsLabel));
    m_statusLine->setText(fromAnsi(view.statusLine));
    // The grid now shows stored values, so Escape has no typed cell to restore.
    m_lastEditedCell.reset();
    // A tag whose multiplier reads 0 can be looked at, never stored: typing is not offered.
    const auto refusal = storeRefusal(m_current);
    m_model->setEditable(!refusal);
    // The message line is cleared only if it holds a note set by this window (m_messageIsNote);
    // other messages stay until replaced.
    if (refusal)
        setMessage(fromAnsi(*refusal));
    else if (m_messageIsNote)
        setMessage(QString());
    m_messageIsNote = refusal.has_value();
    refreshGrid();
    // A Scalar draws nothing, but hides the charts of the tag before it.
    if (view.hasGraph || !m_current.name.empty())
        m_graphs->draw(m_current, m_grid);
}

void DataEditorWindow::refreshGrid() {
    // Reload, then put back the selection kept in m_grid, since reloading the model loses the
    // view's own.
    m_model->reload();
    m_gridView->resizeColumnsToContents();
    const GridRect sel = m_grid.selection();
    // An empty grid has no valid indexes, so the selection is left alone.
    if (m_grid.rowCount() > 0 && m_grid.colCount() > 0) {
        const QModelIndex from = m_model->index(sel.top, sel.left);
        const QModelIndex to = m_model->index(sel.bottom, sel.right);
        m_gridView->selectionModel()->select(QItemSelection(from, to),
                                             QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current cell to the top-left without changing the selection just
        // made.
        m_gridView->selectionModel()->setCurrentIndex(from, QItemSelectionModel::NoUpdate);
    }
}

void DataEditorWindow::syncSelectionToGrid() {
    const GridRect rect = viewSelection(*m_gridView);
    // An inverted rectangle means nothing is selected, and m_grid keeps its previous selection.
    if (rect.right >= rect.left && rect.bottom >= rect.top)
        m_grid.setSelection(rect);
}

GridRect DataEditorWindow::selection() const {
    return m_grid.selection();
}

void DataEditorWindow::applyEdit(const EditResult& result) {
    // Every change to the image lands here, so the checksum's correction word follows each one
    // (unless the user turned that off) before anything is shown, saved or sent.
    const std::optional<TagSnapshot> word =
        m_checksum.afterEdit(m_document.image(), m_context.settings.keepChecksum());
    applyView(result.view);
    if (word && !m_current.name.empty()) {
        // A tag that holds the word itself shows its new value.
        const ByteRange shown = tagRange(m_document.image().imageLength(), m_current);
        // Overlap of the 2-byte word with the shown bytes: shown first 100, count 4 covers
        // 100..103; a word at 103 gives 103<104 and 100<105, so the tag is shown again, while a
        // word at 104 fails 104<104.
        if (word->addr < shown.first + shown.count && shown.first < word->addr + 2)
            showTag(fromAnsi(m_current.name));
    }
    showChecksum();
    // Result messages go both to the message line, joined by spaces, and to the device message
    // window.
    QStringList lines;
    for (const std::string& line : result.messages)
        lines << qs(line);
    showDeviceLines(result.messages);
    if (!lines.isEmpty()) {
        setMessage(lines.join(QLatin1Char(' ')));
        m_messageIsNote = true;
    }
    // A refusal takes precedence over a clamp note, and either replaces the joined messages.
    if (!result.refused.empty()) {
        setMessage(qs(result.refused));
        m_messageIsNote = true;
    } else if (!result.clamped.empty()) {
        setMessage(qs(clampedText(result.clamped)));
        m_messageIsNote = true;
    }
    // The step is named after the tag shown now: undoing it shows that tag again.
    if (m_history.commit(editableBytes(m_document.image()), m_current.name))
        emit historyChanged();
    // Compares the image with the saved copy, so an edit that restores the saved bytes clears the
    // modified mark.
    updateModified();
    if (result.handOff) {
        // The engine computer checks its ROM sum: the word goes along with the edit.
        std::vector<TagSnapshot> ranges{result.before};
        if (word)
            ranges.push_back(*word);
        handOff(ranges);
    }
    // Refreshed last, so the comparison reads the final image.
    m_compare->refresh();
}

bool DataEditorWindow::commitEdits() {
    // Returns false only when the open cell editor cannot be committed; every caller then stops.
    if (!m_gridView->commitOpenEditor())
        return false;
    // A typed cell left by Tab or a click, or just committed, reaches the image before any
    // command reads the grid or the image: Save must never write what was there before.
    if (m_lastEditedCell && m_document.loaded())
        applyEdit(storeAndShow(m_document.image(), m_document.definition(), m_current, m_grid));
    return true;
}

void DataEditorWindow::refuseTypedText(const QString& text) {
    // A reason is shown only when typedValueRefusal gives one; otherwise the message line is
    // unchanged.
    if (const auto refusal = typedValueRefusal(text.toStdString())) {
        setMessage(qs(*refusal));
        m_messageIsNote = true;
    }
}

// Return stores the whole grid even when no typed cell is pending, unlike commitEdits, which
// stores only when m_lastEditedCell is set.
void DataEditorWindow::storeGrid() {
    if (!m_document.loaded() || !m_gridView->commitOpenEditor())
        return;
    applyEdit(storeAndShow(m_document.image(), m_document.definition(), m_current, m_grid));
}

void DataEditorWindow::runCommand(Command command) {
    if (!m_document.loaded() || !commitEdits())
        return;
    BinImage& image = m_document.image();
    const DefFile& def = m_document.definition();
    // The amount goes to the core as text; parsing and any refusal of it happen there.
    const std::string amount = m_amount->text().toStdString();
    switch (command) {
    case Command::UndoTag:
        return applyEdit(undoTag(image, def, m_current, m_grid));
    case Command::UndoAll:
        return applyEdit(undoAll(image, def, m_current, m_grid));
    case Command::Add:
        return applyEdit(applyValueCommand(image, def, m_current, m_grid, selection(),
                                           ValueCommand::Add, amount));
    case Command::Subtract:
        return applyEdit(applyValueCommand(image, def, m_current, m_grid, selection(),
                                           ValueCommand::Subtract, amount));
    case Command::AddPercent:
        return applyEdit(applyValueCommand(image, def, m_current, m_grid, selection(),
                                           ValueCommand::AddPercent, amount));
    case Command::SubtractPercent:
        return applyEdit(applyValueCommand(image, def, m_current, m_grid, selection(),
                                           ValueCommand::SubtractPercent, amount));
    case Command::Fill:
        return applyEdit(applyValueCommand(image, def, m_current, m_grid, selection(),
                                           ValueCommand::Fill, amount));
    case Command::SmoothAcross:
        return applyEdit(smoothAcross(image, def, m_current, m_grid, selection()));
    case Command::SmoothDown:
        return applyEdit(smoothDown(image, def, m_current, m_grid, selection()));
    }
}

void DataEditorWindow::saveBlock() {
    // Block files belong to a tag, so a tag must be shown.
    if (!m_document.loaded() || m_current.name.empty() || !commitEdits())
        return;
    const QString file = m_context.dialogs.saveFile(
        this, tr("Save Block"), QString::fromLatin1(kBlockFilter), QString(),
        qs(blockSaveName(m_current, m_document.image().binPath())));
    if (file.isEmpty())
        return;
    // Qualified with the namespace so the free function is called, not this member.
    const Status saved = calvane::saveBlock(m_document.image(), m_current, file.toStdString());
    if (!saved)
        m_context.dialogs.message(this, tr("Save Block"), qs(saved.message()));
}

void DataEditorWindow::loadBlock() {
    if (!m_document.loaded() || m_current.name.empty() || !commitEdits())
        return;
    const QString file =
        m_context.dialogs.openFile(this, tr("Load Block"), QString::fromLatin1(kBlockFilter),
                                   QString(), qs(blockOpenName(m_current)));
    if (file.isEmpty())
        return;
    // On failure nothing is applied; on success the result goes through applyEdit like any other
    // edit.
    auto loaded = calvane::loadBlock(m_document.image(), m_document.definition(), m_current, m_grid,
                                     file.toStdString());
    if (!loaded) {
        m_context.dialogs.message(this, tr("Load Block"), qs(loaded.message()));
        return;
    }
    applyEdit(*loaded);
}

void DataEditorWindow::copyCells() {
    // Copy changes nothing, so no loaded check; a pending typed cell is still stored so the copied
    // text matches the image.
    if (!commitEdits())
        return;
    m_context.clipboard.setText(qs(copyText(m_grid, m_current, selection())));
}

void DataEditorWindow::pasteCells(bool flipVertically) {
    if (!m_document.loaded() || !commitEdits())
        return;
    const std::string text = m_context.clipboard.text().toStdString();
    applyEdit(calvane::pasteText(m_document.image(), m_document.definition(), m_current, m_grid,
                                 selection(), text, flipVertically));
}

bool DataEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_gridView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return is the view's own (returnPressed); Escape reaches the view only while no
        // cell editor is open.
        if (key->key() == Qt::Key_Escape && m_lastEditedCell) {
            // Escape takes back the last typed cell; the image is not touched.
            const auto [row, col] = *m_lastEditedCell;
            // The grid cell gets back its text from before the edit; the model is reloaded so the
            // view shows it.
            m_grid.setCell(row, col, m_lastEditedText);
            m_lastEditedCell.reset();
            m_model->reload();
            emit historyChanged(); // no typed cell is waiting to be undone now
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- unsaved changes ----------------------------------------------------------------------

void DataEditorWindow::markSaved() {
    // The saved copy is what updateModified compares the image against.
    const auto bytes = m_document.image().imageBytes();
    m_savedImage.assign(bytes.begin(), bytes.end());
    updateModified();
}

void DataEditorWindow::updateModified() {
    const auto bytes = m_document.image().imageBytes();
    // Whole byte sequences, lengths included, are compared; the signal fires only when the state
    // changes.
    const bool modified =
        !std::equal(bytes.begin(), bytes.end(), m_savedImage.begin(), m_savedImage.end());
    if (modified == m_modified)
        return;
    m_modified = modified;
    setWindowModified(modified);
    emit modifiedChanged(modified);
}

// Returns true when the close may go on.
bool DataEditorWindow::maybeKeepChanges() {
    if (!m_modified)
        return true;
    switch (m_context.dialogs.askSave(
        this, tr("Unsaved changes"),
        tr("%1 has changes that are not saved. Save them into the bins folder?").arg(binPath()))) {
    case Dialogs::SaveChoice::Save:
        // A failed save returns false, which keeps the window open.
        return SaveBin();
    case Dialogs::SaveChoice::Discard:
        return true;
    case Dialogs::SaveChoice::Cancel:
        return false;
    }
    // Reached only for a value outside the three cases above.
    return false;
}

void DataEditorWindow::discardChanges() {
    // m_savedImage is left as it is, so the next updateModified compares against it again and can
    // set the mark back.
    m_modified = false;
    setWindowModified(false);
}

void DataEditorWindow::closeEvent(QCloseEvent* event) {
    // The operation holds this window's channel and image until it returns.
    if (m_deviceBusy) {
        event->ignore();
        return;
    }
    // Committing first lets a typed cell count as an unsaved change in the question that follows.
    if (!commitEdits() || !maybeKeepChanges()) {
        event->ignore();
        return;
    }
    // The width is remembered only for a close that goes ahead.
    rememberTreeWidth();
    event->accept();
}

void DataEditorWindow::rememberTreeWidth() {
    // A window that was never shown has no width of its own to remember.
    if (!m_splitter->isVisible())
        return;
    // value(0) gives 0 if the splitter reports no sizes.
    const int width = m_splitter->sizes().value(0);
    if (width == m_context.settings.tagTreeWidth())
        return;
    // A failed write is shown on the message line; the close still goes ahead.
    if (const Status saved = m_context.settings.setTagTreeWidth(width); !saved)
        setMessage(tr("The tag tree's width was not saved: %1").arg(qs(saved.message())));
}

// The units label and the status line set by applyView, read back as shown.
QString DataEditorWindow::unitsText() const {
    return m_units->text();
}

QString DataEditorWindow::statusText() const {
    return m_statusLine->text();
}

} // namespace calvane
