/*
 * A window that edits the programmer's command table: m_table holds the cells, CommandTableModel
 * shows them, CommandGroupModel reorders them for the view, and CommandGridView with
 * CommandCellDelegate edits them. Every command goes through makeAction, which first ends any open
 * title or cell edit and runs the command only if that succeeds. Commands work in table rows:
 * selection() maps the view's selection back to the table, the grid is changed, and the model is
 * told, through cellsChanged for written cells or tableReplaced after rows or columns changed.
 * Column widths and row heights are saved with the table and put back on reload.
 */
#include "CommandTableWindow.h"

#include "gui/AppContext.h"
#include "programmer/CommandCellDelegate.h"
#include "programmer/CommandGridView.h"
#include "programmer/CommandGroupModel.h"
#include "programmer/CommandTableModel.h"
#include "widgets/ViewSelection.h"

#include "defedit/DefEditorOps.h"
#include "defedit/DefGridOps.h"
#include "xls/CommandTableFile.h"

#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace calvane {

namespace {
constexpr const char* kCaption = "ZELT1 CONFIGURATION EDITOR";
// Column widths of a table without its file, USE_DEVICE to ACK.
constexpr int kDefaultWidths[] = {87, 192, 87, 78, 107, 27,  82, 54,
                                  72, 44,  68, 40, 61,  105, 89, 42};
// Padding added to each column's widest text and each row's tallest cell.
constexpr int kColumnPadding = 5;
constexpr int kRowPadding = 2;

// GridRect{0, 0, -1, -1}, as selection() returns it, is such an empty rectangle.
bool isEmpty(const GridRect& rect) {
    return rect.bottom < rect.top || rect.right < rect.left;
}
} // namespace

// The command table file sits in the application folder under a fixed name.
std::filesystem::path commandTableFile(const AppContext& context) {
    return std::filesystem::path(QDir(context.folder.path())
                                     .filePath(QLatin1String(xls::kCommandTableFileName))
                                     .toStdString());
}

CommandTableWindow::CommandTableWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_context(context) {
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QString::fromLatin1(kCaption));
    buildGrid();
    buildMenu();
    buildToolBar();
    resize(1000, 420);

    // Sizes are fitted to the texts only when the load succeeded and its value is true; on a
    // failure or a false value the fixed default widths are used.
    const auto loaded = xls::loadCommandTable(commandTableFile(m_context), m_table);
    if (!loaded)
        showFailure(loaded.message());
    // The model reloads even after a failure, so the view shows whatever the table holds then.
    m_model->reload();
    if (loaded && *loaded)
        fitToContents();
    else
        useDefaultWidths();
}

CommandTableWindow::~CommandTableWindow() {
    // The view outlives this body and may still ask the models for texts of a table that
    // is gone by then.
    m_view->setModel(nullptr);
}

// ---- construction ------------------------------------------------------------------------

void CommandTableWindow::buildGrid() {
    m_model = new CommandTableModel(m_table, this);
    m_rows = new CommandGroupModel(this);
    // Source model, then proxy, then view: the proxy needs its source before the view asks it for
    // rows.
    m_rows->setSourceModel(m_model);
    m_view = new CommandGridView(this);
    m_view->setObjectName(QStringLiteral("cfg"));
    m_view->setModel(m_rows);
    // View row 0 holds the titles, which the header shows.
    m_view->setHeaderRows(1);
    m_view->verticalHeader()->hide();
    m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The delegate gets the proxy so it can turn a view row into the table row whose choices it
    // offers.
    m_delegate = new CommandCellDelegate(m_table, *m_rows, this);
    m_view->setItemDelegate(m_delegate);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_view->viewport()->mapToGlobal(pos)); });
    // A title click sorts the table, but only after any open edit went in.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (commitEdits())
            sortByColumn(column);
    });
    // A title edit writes row 0 of the grid through the model.
    connect(m_view, &CommandGridView::headerEdited, m_model, &CommandTableModel::setHeaderText);
    // Group headers read across the whole row.
    connect(m_rows, &QAbstractItemModel::modelReset, m_view, &QTableView::clearSpans);
    setCentralWidget(m_view);
}

QAction* CommandTableWindow::makeAction(const QString& text, const char* objectName,
                                        const QString& hint, std::function<void()> command) {
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(objectName));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    // Every command reads the table: a text still in an editor goes into it first.
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] {
        // If an editor cannot commit, the command does not run and the editor stays open.
        if (commitEdits())
            command();
    });
    return action;
}

void CommandTableWindow::buildMenu() {
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("cfg_menu"));
    m_menu->addAction(makeAction(QStringLiteral("Insert Column"), "InsertColumn1",
                                 tr("Insert a column before the selection"),
                                 [this] { insertColumn(); }));
    m_menu->addAction(makeAction(QStringLiteral("Delete Selected Cols"), "DeleteSelectedCols1",
                                 tr("Delete the selected columns"),
                                 [this] { deleteSelectedColumns(); }));
    m_menu->addAction(makeAction(QStringLiteral("Insert Rows"), "InsertRows1",
                                 tr("Insert a row before the selection"),
                                 [this] { insertRows(); }));
    m_menu->addAction(makeAction(QStringLiteral("Delete Selected Rows"), "DeleteSelectedRows1",
                                 tr("Delete the selected rows"), [this] { deleteSelectedRows(); }));
    m_menu->addAction(makeAction(QStringLiteral("Group By Column"), "GroupByColumn1",
                                 tr("Group the rows by the texts of the selected column"),
                                 [this] { groupByColumn(); }));
}

void CommandTableWindow::buildToolBar() {
    m_toolBar = addToolBar(tr("Table"));
    m_toolBar->setObjectName(QStringLiteral("cfg_toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle* s = style();
    const auto add = [&](const QString& text, const char* name, const QString& hint,
                         QStyle::StandardPixmap icon, const QKeySequence& keys,
                         std::function<void()> command) {
        QAction* action = makeAction(text, name, hint, std::move(command));
        action->setIcon(s->standardIcon(icon));
        // Reload is given an empty sequence, so it has no shortcut.
        action->setShortcut(keys);
        m_toolBar->addAction(action);
    };
    add(tr("Reload"), "reload_button", tr("Load the table again from its file"),
        QStyle::SP_BrowserReload, QKeySequence(), [this] { reload(); });
    add(tr("Save"), "save_button", tr("Save the table: the programmer's operations read it"),
        QStyle::SP_DialogSaveButton, QKeySequence::Save, [this] { save(); });
    m_toolBar->addSeparator();
    add(tr("Cut"), "cut_button", tr("Cut the selected cells"), QStyle::SP_DialogDiscardButton,
        QKeySequence::Cut, [this] { cut(); });
    add(tr("Copy"), "copy_button", tr("Copy the selected cells"), QStyle::SP_FileDialogContentsView,
        QKeySequence::Copy, [this] { copy(); });
    add(tr("Paste"), "paste_button", tr("Paste at the selected cell"),
        QStyle::SP_FileDialogDetailedView, QKeySequence::Paste, [this] { paste(); });
    m_toolBar->addSeparator();
    m_menuButton = new QToolButton(m_toolBar);
    m_menuButton->setObjectName(QStringLiteral("cfg_menu_button"));
    m_menuButton->setText(tr("Rows and Columns"));
    m_menuButton->setToolTip(tr("Insert, delete and group rows and columns"));
    m_menuButton->setMenu(m_menu);
    // The same menu serves the button and the grid's context menu.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(m_menuButton);
}

// ---- editing -----------------------------------------------------------------------------

bool CommandTableWindow::commitEdits() {
    // A title edit always ends here; the result is that of the cell editor alone.
    m_view->commitHeaderEditor();
    return m_view->commitOpenEditor();
}

GridRect CommandTableWindow::selection() const {
    const GridRect shown = viewSelection(*m_view);
    if (isEmpty(shown))
        return shown;
    // Grouped rows stand together in the table, so the rows between two selected ones are
    // the table rows between them.
    int top = -1;
    int bottom = -1;
    // Starts at view row 1 and skips rows whose table row is below 1, the titles and group
    // headers. Example: view rows 2 to 5 showing table rows 7, a header, 8 and 9 give rows 7 to 9.
    for (int row = std::max(shown.top, 1); row <= shown.bottom; ++row) {
        const int tableRow = m_rows->tableRow(row);
        if (tableRow < 1)
            continue;
        top = top < 0 ? tableRow : std::min(top, tableRow);
        bottom = std::max(bottom, tableRow);
    }
    if (top < 0)
        return GridRect{0, 0, -1, -1};
    return GridRect{shown.left, top, shown.right, bottom};
}

void CommandTableWindow::select(const GridRect& rect) {
    if (isEmpty(rect))
        return;
    // Table rows are turned back into view rows; a row the view does not show gives an invalid
    // index, and nothing is selected.
    const QModelIndex from = m_rows->index(m_rows->viewRow(rect.top), rect.left);
    const QModelIndex to = m_rows->index(m_rows->viewRow(rect.bottom), rect.right);
    if (!from.isValid() || !to.isValid())
        return;
    // The current cell is moved without touching the selection, which the next line replaces.
    m_view->selectionModel()->setCurrentIndex(from, QItemSelectionModel::NoUpdate);
    m_view->selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
}

void CommandTableWindow::tableReplaced() {
    // Row heights are fitted again; column widths stay as they are, so the callers that change
    // columns restore them.
    m_model->reload();
    m_view->fitRowHeights(kRowPadding);
}

void CommandTableWindow::cut() {
    const GridRect rect = selection();
    if (isEmpty(rect))
        return;
    // The cells are on the clipboard before they are cleared.
    copy();
    clearCells(m_table.grid(), rect);
    m_model->cellsChanged(rect);
}

void CommandTableWindow::copy() {
    const GridRect rect = selection();
    if (isEmpty(rect))
        return;
    m_context.clipboard.setText(QString::fromStdString(selectionText(m_table.grid(), rect)));
}

void CommandTableWindow::paste() {
    const GridRect rect = selection();
    if (isEmpty(rect))
        return;
    // Pasting starts at the selection's top left cell; the rectangle written, not the selection,
    // is repainted.
    const GridRect written =
        pasteText(m_table.grid(), rect.top, rect.left, m_context.clipboard.text().toStdString());
    m_model->cellsChanged(written);
}

void CommandTableWindow::insertColumn() {
    const GridRect rect = selection();
    // With no selection the column is added after the last one.
    const int at = isEmpty(rect) ? m_table.grid().colCount() : rect.left;
    // The view's widths are read before the change, while they still match the old columns.
    std::vector<int> widths = columnWidths();
    m_table.insertColumn(at);
    // The new column takes the default width at its place, and those to its right move on one.
    // Example: with 16 widths and `at` 3, the old width 3 becomes width 4.
    widths.insert(widths.begin() + std::min<std::ptrdiff_t>(at, std::ssize(widths)),
                  m_view->horizontalHeader()->defaultSectionSize());
    tableReplaced();
    setColumnWidths(widths);
    // The new column's cell in the selection's top row is selected, or row 1 when nothing was
    // selected.
    select(GridRect{at, std::max(rect.top, 1), at, std::max(rect.top, 1)});
}

void CommandTableWindow::deleteSelectedColumns() {
    const GridRect rect = selection();
    if (isEmpty(rect))
        return;
    std::vector<int> widths = columnWidths();
    m_table.deleteColumns(rect.left, rect.right);
    // The erased range is cut to the widths known, so columns past them only leave the table.
    if (rect.left < std::ssize(widths))
        widths.erase(widths.begin() + rect.left,
                     widths.begin() + std::min<std::ptrdiff_t>(rect.right + 1, std::ssize(widths)));
    tableReplaced();
    setColumnWidths(widths);
}

void CommandTableWindow::insertRows() {
    const GridRect rect = selection();
    // With no selection the row is added at the end.
    const int at = isEmpty(rect) ? m_table.grid().rowCount() : rect.top;
    m_table.insertRow(at);
    tableReplaced();
    select(GridRect{std::max(rect.left, 0), at, std::max(rect.left, 0), at});
}

void CommandTableWindow::deleteSelectedRows() {
    const GridRect rect = selection();
    if (isEmpty(rect))
        return;
    // The selection's table rows form one range, so after grouping it holds exactly the rows the
    // view showed between the ends.
    m_table.deleteRows(rect.top, rect.bottom);
    tableReplaced();
}

void CommandTableWindow::groupByColumn() {
    const GridRect rect = selection();
    if (isEmpty(rect) || m_table.commandRowCount() < 1)
        return;
    const int column = rect.left;
    // The table takes the grouped order, so that every group is a run of rows: a selection
    // across a group is the rows it shows.
    std::map<std::string, int> rank;
    // Each value gets the place of its group in the order groupRows gives: the first group is 0,
    // the next 1; emplace keeps the first place if a value comes again.
    for (const CommandGroup& group : groupRows(m_table, column))
        rank.emplace(group.value, static_cast<int>(rank.size()));
    // A row too short for the column counts as an empty text, and a text with no group counts as
    // group 0.
    const auto groupOf = [&](const TextGrid::Row& row) {
        const auto at = static_cast<std::size_t>(column);
        const auto found = rank.find(at < row.size() ? row[at] : std::string());
        return found == rank.end() ? 0 : found->second;
    };
    // Row 0, the titles, stays in place; rows 1 to the last are ordered by group only.
    m_table.grid().sortRows(
        1, m_table.grid().rowCount() - 1,
        [&](const TextGrid::Row& a, const TextGrid::Row& b) { return groupOf(a) < groupOf(b); });
    tableReplaced();
    // Groups are built from the sorted table, so their rows are the new positions. The reset
    // clears every span through the connection made in buildGrid, so the spans are set after it.
    m_rows->group(groupRows(m_table, column));
    for (int row = 1; row < m_rows->rowCount(); ++row)
        if (m_rows->isGroupHeader(row))
            m_view->setSpan(row, 0, 1, m_rows->columnCount());
    // The header rows moved every view row, so heights are fitted again.
    m_view->fitRowHeights(kRowPadding);
}

void CommandTableWindow::sortByColumn(int column) {
    // Always ascending and stable: the second click of a double click, which opens the
    // title's editor, leaves the order as the first one made it.
    m_table.sortRows(column, true);
    tableReplaced();
}

// ---- file --------------------------------------------------------------------------------

void CommandTableWindow::reload() {
    const auto loaded = xls::loadCommandTable(commandTableFile(m_context), m_table);
    if (!loaded) {
        // What a damaged file held cannot be shown: the table starts again empty.
        m_table = CommandTable();
        showFailure(loaded.message());
    }
    tableReplaced();
    // The stored sizes are applied after tableReplaced, so they override the heights it fitted.
    applyStoredSizes();
}

bool CommandTableWindow::save() {
    m_table.columnWidths() = columnWidths();
    std::vector<int>& heights = m_table.rowHeights();
    // Height 0 is the header's, since row 0 is shown there; each table row after it takes the
    // height of the view row that shows it, whatever the grouping.
    heights.assign(1, m_view->horizontalHeader()->height());
    for (int row = 1; row < m_table.grid().rowCount(); ++row)
        heights.push_back(m_view->rowHeight(m_rows->viewRow(row)));
    const Status saved = xls::saveCommandTable(commandTableFile(m_context), m_table);
    if (!saved)
        showFailure(saved.message());
    return saved.ok();
}

void CommandTableWindow::showFailure(const std::string& message) {
    m_context.dialogs.message(this, QString::fromLatin1(kCaption), QString::fromStdString(message));
}

// ---- sizes -------------------------------------------------------------------------------

std::vector<int> CommandTableWindow::columnWidths() const {
    std::vector<int> widths;
    for (int column = 0; column < m_rows->columnCount(); ++column)
        widths.push_back(m_view->columnWidth(column));
    return widths;
}

void CommandTableWindow::setColumnWidths(const std::vector<int>& widths) {
    // Only as many widths as both the view and the list have are used; a width of 0 or below
    // leaves the column as it is.
    const int count = std::min(m_rows->columnCount(), static_cast<int>(widths.size()));
    for (int column = 0; column < count; ++column)
        if (widths[static_cast<std::size_t>(column)] > 0)
            m_view->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
}

void CommandTableWindow::useDefaultWidths() {
    setColumnWidths(std::vector<int>(std::begin(kDefaultWidths), std::end(kDefaultWidths)));
}

void CommandTableWindow::fitToContents() {
    m_view->fitColumnWidths(kColumnPadding);
    m_view->fitRowHeights(kRowPadding);
}

void CommandTableWindow::applyStoredSizes() {
    setColumnWidths(m_table.columnWidths());
    const std::vector<int>& heights = m_table.rowHeights();
    // Height 0, the header's, is not applied here; rows without a stored height, or with 0, keep
    // theirs.
    for (int row = 1; row < m_rows->rowCount() && row < std::ssize(heights); ++row)
        if (heights[static_cast<std::size_t>(row)] > 0)
            m_view->setRowHeight(row, heights[static_cast<std::size_t>(row)]);
}

} // namespace calvane
