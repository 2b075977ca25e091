/*
 * The program's MDI frame. It builds the menus and the tool bar, opens bins into data editor
 * sub-windows once a definition is chosen from the link list, keeps the recent-files list, and
 * passes Save, Undo, clipboard and arrangement commands to the active sub-window. Opening runs
 * through openBin, which checks the file, loads the link list, routes by strategy or by links and
 * makes editors with createDataEditor. History is loaded once when the window is built and saved
 * on close, only after every sub-window has agreed to close. Definition editors are separate
 * top-level windows held by guarded pointers; the tool windows are made on first use.
 */
#include "MainWindow.h"

#include "dataeditor/DataEditorCompare.h"
#include "dataeditor/DataEditorWindow.h"
#include "datalog/DatalogWindow.h"
#include "defeditor/DefinitionEditorWindow.h"
#include "devices/AttachedDevicesWindow.h"
#include "explorer/ExplorerWindow.h"
#include "gui/AppContext.h"
#include "hexeditor/HexCompare.h"
#include "hexeditor/HexEditorShared.h"
#include "hexeditor/HexEditorWindow.h"
#include "report/ReportWindow.h"
#include "setup/SetupWindow.h"
#include "update/UpdateRunner.h"

#include "app/DefinitionFinder.h"
#include "app/MenuRules.h"
#include "defs/LinkList.h"
#include "image/Strategy.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace calvane {

namespace fs = std::filesystem;

namespace {
fs::path toPath(const QString& path) {
    return fs::path(path.toStdString());
}
QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}
// The frame's children of one window class, oldest first.
template <typename Window> QList<Window*> childWindows(const QMdiArea& mdi) {
    QList<Window*> windows;
    // Listed in creation order, so the result runs oldest first; sub-windows holding some other
    // widget are skipped by the cast.
    for (QMdiSubWindow* sub : mdi.subWindowList(QMdiArea::CreationOrder))
        if (auto* window = qobject_cast<Window*>(sub->widget()))
            windows << window;
    return windows;
}
// Menu texts treat '&' as a mnemonic marker; a path shows its own '&' doubled.
QString menuText(const QString& path) {
    QString text = path;
    // For example, "C:/A&B.BIN" becomes "C:/A&&B.BIN", which the menu shows with a single '&'.
    return text.replace('&', QStringLiteral("&&"));
}
constexpr int kFixedFileItems = 8;

// The controls the Edit menu's clipboard commands reach: those that edit text, a grid's
// cell editor among them. A spin box or an editable combo box holds the focus for its line.
bool isEditControl(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    // A combo box that cannot be edited has no text to cut or paste, so it is left out.
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

// Converts field for field between Qt's rect and the core's WindowRect, with no adjustment in
// either direction.
WindowRect toWindowRect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}
QRect toQRect(const WindowRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}
} // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context) {
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Calvane v3.0"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdi_area"));
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdi);
    statusBar()->setObjectName(QStringLiteral("status_bar"));
    m_hexShared = new HexEditorShared(this, this);
    // The shared hex editor state asks this window through the callback, so each call reaches
    // whichever hex editor is active at that moment.
    m_hexShared->setActiveWindowSource([this] { return activeHexEditor(); });
    // Menus come before the history, because LoadHistory fills the recent-file items into
    // m_fileMenu.
    buildMenus();
    buildToolBar();
    LoadHistory();
}

void MainWindow::setAboutHandler(std::function<void()> handler) {
    m_about = std::move(handler);
}

int MainWindow::historyLength() const {
    // The Setup window's box once it exists; until then it would show the stored value.
    return m_setup ? m_setup->maxHistory() : m_context.settings.numHistoryFiles();
}

QString MainWindow::linkListFile() const {
    return toQString(m_context.settings.definitionFileName());
}

// Makes the menu item with its object name and status-bar hint. A null slot leaves the item
// unconnected.
QAction* MainWindow::addAction(QMenu* menu, const QString& text, const char* objectName,
                               const QString& hint, std::function<void()> slot) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setStatusTip(hint);
    if (slot)
        connect(action, &QAction::triggered, this, std::move(slot));
    return action;
}

void MainWindow::buildMenus() {
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu->setObjectName(QStringLiteral("File1"));
    // The menu's Open passes true, which limits the dialog filter to .BIN files; the tool bar's
    // Open passes false, which adds All Files.
    QAction* open = addAction(m_fileMenu, QStringLiteral("&Open"), "Edit3", tr("Open a bin file"),
                              [this] { Edit3Click(true); });
    open->setShortcut(QKeySequence::Open);
    QAction* save =
        addAction(m_fileMenu, QStringLiteral("&Save"), "Save1",
                  tr("Save the active bin into the bins folder"), [this] { saveActive(); });
    save->setShortcut(QKeySequence::Save);
    addAction(m_fileMenu, QStringLiteral("&Close"), "Close1", tr("Close the active window"),
              [this] { closeActive(); });
    m_saveAs = addAction(m_fileMenu, QStringLiteral("Save &As..."), "SaveAs1",
                         tr("Save the active bin under a new name"), [this] { saveActiveAs(); });
    m_fileMenu->addSeparator();
    addAction(m_fileMenu, QStringLiteral("Setup"), "Setup1", tr("Settings"), [this] {
        SetupWindow* setup = setupWindow();
        setup->show();
        setup->raise();
        setup->activateWindow();
    });
    m_fileMenu->addSeparator();
    QAction* exit = addAction(m_fileMenu, QStringLiteral("E&xit"), "Exit1", tr("Quit Calvane"),
                              [this] { close(); });
    exit->setShortcut(QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    m_undo = addAction(edit, QStringLiteral("&Undo"), "Undo1",
                       tr("Undo the last edit of the active window"), [this] { undoActive(true); });
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = addAction(edit, QStringLiteral("&Redo"), "Redo1",
                       tr("Make the last undone edit again"), [this] { undoActive(false); });
    m_redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Undo and Redo take their state from updateUndoActions now and again at every sub-window
    // activation.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &MainWindow::updateUndoActions);
    updateUndoActions();
    // Cut, Copy and Paste share one handler and are told apart by the standard key each carries.
    const struct {
        const char* text;
        const char* name;
        QKeySequence::StandardKey key;
    } clipboardItems[] = {{"Cu&t", "Cut1", QKeySequence::Cut},
                          {"&Copy", "Copy1", QKeySequence::Copy},
                          {"&Paste", "Paste1", QKeySequence::Paste}};
    for (const auto& item : clipboardItems) {
        const QKeySequence::StandardKey key = item.key;
        QAction* action = addAction(edit, QString::fromLatin1(item.text), item.name,
                                    tr("Clipboard command on the focused edit control"),
                                    [this, key] { clipboardCommand(key); });
        action->setShortcut(key);
        // The shortcut is live only while focus is inside the widget the action was added to,
        // which is the menu. The keys therefore reach the focused control directly instead of
        // being taken by this item, and the menu still shows them.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_clipboardActions << action;
    }
    edit->addSeparator();
    addAction(edit, QStringLiteral("Load &Previous Session"), "LoadPreviousSession1",
              tr("Open every bin of the recent files list"), [this] { OpenHistoryFiles(); });

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("Window1"));
    addAction(window, QStringLiteral("&Cascade"), "WindowCascade1", tr("Cascade the windows"),
              [this] { m_mdi->cascadeSubWindows(); });
    addAction(window, QStringLiteral("Tile &Horizontally"), "WindowTileHorizontal1",
              tr("Tile the windows one above another"),
              [this] { tileWindows(TileDirection::OneAboveAnother); });
    addAction(window, QStringLiteral("Tile &Vertically"), "WindowTileVertical1",
              tr("Tile the windows side by side"),
              [this] { tileWindows(TileDirection::SideBySide); });
    addAction(window, QStringLiteral("&Minimize All"), "WindowMinimizeAll1",
              tr("Minimize every window"), [this] {
                  for (QMdiSubWindow* sub : m_mdi->subWindowList())
                      sub->showMinimized();
              });
    addAction(window, QStringLiteral("&Arrange All"), "WindowArrangeAll1",
              tr("Arrange the minimized windows along the bottom"), [this] { arrangeIcons(); });
    addAction(window, QStringLiteral("Clo&se All"), "WindowCloseAll1", tr("Close every window"),
              [this] { closeAll(); });

    m_binaryMenu = menuBar()->addMenu(QStringLiteral("Binary"));
    m_binaryMenu->setObjectName(QStringLiteral("MAF1"));
    addAction(m_binaryMenu, QStringLiteral("Link Definition File"), "LinkDefinitionFile1",
              tr("Link a bin to a definition file"), [this] { openDefinitionEditor(); });
    addAction(m_binaryMenu, QStringLiteral("Build Definition File"), "BuildDefinitionFile1",
              tr("Edit definition files and links"), [this] { openDefinitionEditor(); });
    addAction(m_binaryMenu, QStringLiteral("Explorer"), "Explorer1",
              tr("Binary Explorer on the active bin"), [this] { showExplorer(); });
    addAction(m_binaryMenu, QStringLiteral("Hex Editor"), "HexEditor1",
              tr("Hex editor on the active bin"), [this] { showHexEditor(); });
    addAction(m_binaryMenu, QStringLiteral("Exchange Format (Reverse MSB and LSB)"),
              "SwapLSBtoMSBieIntelToMotorolaFormat1",
              QStringLiteral("Use this to change edit mode from FORD to GM"),
              [this] { exchangeFormat(); });
    // Each item's visibility is decided from its text every time the menu is about to open, not
    // once at start-up.
    connect(m_binaryMenu, &QMenu::aboutToShow, this, &MainWindow::applyBinaryMenuVisibility);

    QMenu* hardware = menuBar()->addMenu(QStringLiteral("Hardware"));
    hardware->setObjectName(QStringLiteral("Hardware1"));
    addAction(hardware, QStringLiteral("Datalogging"), "Datalogging1", tr("OBD-II datalogging"),
              [this] {
                  DatalogWindow* datalog = datalogWindow();
                  datalog->show();
                  datalog->raise();
                  datalog->activateWindow();
              });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    auto* updater = new UpdateRunner(m_context, *this);
    addAction(help, QStringLiteral("Check For Updates"), "CheckForUpdates1",
              tr("Look for a newer version"), [updater] { updater->checkForUpdates(); });
    addAction(help, QStringLiteral("About"), "About1", tr("About Calvane"), [this] {
        if (m_about)
            m_about();
    });
}

void MainWindow::buildToolBar() {
    QToolBar* bar = addToolBar(tr("Main"));
    bar->setObjectName(QStringLiteral("main_toolbar"));
    QAction* open = bar->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), tr("Open"),
                                   this, [this] { Edit3Click(false); });
    open->setObjectName(QStringLiteral("open_button"));
    open->setStatusTip(tr("Open a bin file"));
    QAction* saveAs = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                     tr("Save As"), this, [this] { saveActiveAs(); });
    saveAs->setObjectName(QStringLiteral("save_as_button"));
    saveAs->setStatusTip(tr("Save the active bin under a new name"));
    QAction* calc = bar->addAction(
        style()->standardIcon(QStyle::SP_ComputerIcon), tr("Calculator"), this, [this] {
            // A failed start is shown on the status bar for 5 seconds, not in a dialog.
            if (!m_context.launcher.startCalculator())
                statusBar()->showMessage(tr("No calculator found"), 5000);
        });
    calc->setObjectName(QStringLiteral("calculator_button"));
    calc->setStatusTip(tr("Start the calculator"));
    bar->addSeparator();
    QAction* cascade = bar->addAction(tr("Cascade"), this, [this] { m_mdi->cascadeSubWindows(); });
    cascade->setObjectName(QStringLiteral("cascade_button"));
    QAction* tileH = bar->addAction(tr("Tile Horizontally"), this,
                                    [this] { tileWindows(TileDirection::OneAboveAnother); });
    tileH->setObjectName(QStringLiteral("tile_horizontal_button"));
    QAction* tileV = bar->addAction(tr("Tile Vertically"), this,
                                    [this] { tileWindows(TileDirection::SideBySide); });
    tileV->setObjectName(QStringLiteral("tile_vertical_button"));
}

void MainWindow::applyBinaryMenuVisibility() {
    // Separators have no text to judge and keep their visibility.
    for (QAction* action : m_binaryMenu->actions())
        if (!action->isSeparator())
            action->setVisible(!isHiddenInBinaryMenu(action->text().toStdString()));
}

// ---- opening bins ------------------------------------------------------------------------

void MainWindow::Edit3Click(bool fromMenu) {
    const QString filter = fromMenu ? QStringLiteral("Binary Files |*.BIN")
                                    : QStringLiteral("Binary Files|*.BIN|All Files|*.*");
    const QString path =
        m_context.dialogs.openFile(this, tr("Open"), filter, QString(), QStringLiteral("*.BIN"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    openBin(path, OpenMode::Dialog);
}

// Opens without the dialog's history rule: a bin routed by strategy is not added to the history
// here, so each caller decides that for itself.
bool MainWindow::DirectOpenVexo(const QString& binPath) {
    return openBin(binPath, OpenMode::Direct);
}

bool MainWindow::openFromCommandLine(const QString& binPath) {
    // A path that failed or whose linking was cancelled would only come back at the next
    // start as a menu item that cannot open.
    if (!DirectOpenVexo(binPath))
        return false;
    addToHistory(binPath);
    return true;
}

// Reads the link list afresh on every call; a list that cannot be loaded counts as not linked.
bool MainWindow::IsBinLinked(const QString& binPath) const {
    DefLinkList links;
    if (!links.LoadLinkList(toPath(linkListFile())))
        return false;
    return links.IsBinLinked(binPath.toStdString());
}

bool MainWindow::openBin(const QString& binPath, OpenMode mode) {
    // A folder or a device would be read as a bin of nonsense length.
    if (const Status file = checkRegularFile(toPath(binPath)); !file) {
        m_context.dialogs.message(this, tr("Cannot open the bin"), toQString(file.message()));
        return false;
    }
    DefLinkList links;
    // A damaged list is set aside and an empty one started, so it cannot block every open.
    const auto loaded = links.loadForOpening(toPath(linkListFile()));
    if (!loaded) {
        m_context.dialogs.message(this, tr("Link list"), toQString(loaded.message()));
        return false;
    }
    if (!loaded->notice.empty())
        m_context.dialogs.message(this, tr("Link list"), toQString(loaded->notice));
    const std::string path = binPath.toStdString();
    // The strategy found in the bin, the definitions folder and the links go to routeDefinition,
    // which picks one of three kinds.
    const std::string strategy = IdentifyStrategy(toPath(binPath));
    const DefinitionRoute route =
        routeDefinition(path, strategy, toPath(m_context.folder.definitions()), links);

    switch (route.kind) {
    case DefinitionRoute::Kind::ByStrategy: {
        const QString def = QString::fromStdString(route.strategyDefinition.string());
        // A link is stored only when the lower-cased path is not yet linked, so opening the same
        // bin again adds no duplicate. A failed add is reported but does not stop the open.
        if (!links.IsBinLinked(toLower(path))) {
            const Status added = links.AddLink(path, route.strategyDefinition.string());
            if (!added)
                m_context.dialogs.message(this, tr("Link list"), toQString(added.message()));
        }
        DataEditorWindow* editor = createDataEditor();
        const bool opened = editor->LoadBinWithDef(binPath, def);
        // Only an open from the dialog adds a strategy-routed bin to the history; the command line
        // and the recent-files list add it themselves.
        if (opened && mode == OpenMode::Dialog)
            addToHistory(binPath);
        return opened;
    }
    case DefinitionRoute::Kind::Linked: {
        bool opened = false;
        // Each linked definition gets its own editor window on the same bin. addToHistory runs
        // once for each window that loaded, and the result is true when at least one did.
        for (const std::string& def : route.linkedDefinitions) {
            DataEditorWindow* editor = createDataEditor();
            if (editor->LoadBinWithDef(binPath, toQString(def))) {
                addToHistory(binPath);
                opened = true;
            }
        }
        return opened;
    }
    case DefinitionRoute::Kind::NotLinked:
        return openNotLinked(route, binPath, mode);
    }
    // Reached only for a kind outside the three cases.
    return false;
}

// Reopens every data editor whose definition path matches case-insensitively, so it loads the
// saved definition; the window `except` is left alone. Bins are collected first and reopened after
// the loop through DirectOpenVexo, so the current link list picks their definitions again. The
// frame is tiled once at the end.
void MainWindow::refreshEditorsOf(const QString& definitionPath, const QWidget* except) {
    const QString key = definitionPath.toLower();
    QStringList reopen;
    for (DataEditorWindow* editor : dataEditors()) {
        if (editor == except ||
            QString::fromStdString(editor->document().image().defPath()).toLower() != key)
            continue;
        // A window whose changes the user keeps (Cancel) stays as it is.
        if (!editor->maybeKeepChanges())
            continue;
        // The user has agreed to lose the changes, so they are dropped before the close and the
        // close finds nothing unsaved.
        editor->discardChanges();
        reopen << editor->binPath();
        // Closing the MDI frame closes the editor with it; an editor without a parent is closed
        // directly.
        if (QWidget* frame = editor->parentWidget())
            frame->close();
        else
            editor->close();
    }
    for (const QString& bin : reopen)
        DirectOpenVexo(bin);
    if (!reopen.isEmpty())
        m_mdi->tileSubWindows();
}

// Each call makes a new definition editor, which is deleted when it closes and tracked through
// adoptDefinitionEditor.
DefinitionEditorWindow* MainWindow::openDefinitionEditor() {
    auto* editor = new DefinitionEditorWindow(m_context);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    adoptDefinitionEditor(editor);
    editor->show();
    return editor;
}

void MainWindow::adoptDefinitionEditor(DefinitionEditorWindow* editor) {
    // A top-level window, not a child of this one: a tool window shares its parent's
    // shortcuts, and Ctrl+S would then be ambiguous between the two Save commands.
    m_definitionEditors.removeAll(nullptr);
    if (m_definitionEditors.contains(editor))
        return;
    m_definitionEditors << editor;
    // Queued: the refresh may close the data editor whose definition editor saved.
    connect(
        editor, &DefinitionEditorWindow::definitionSaved, this,
        [this](const QString& path) { refreshEditorsOf(path); }, Qt::QueuedConnection);
    // Definition editors that this editor opens are adopted the same way, so their saves also
    // refresh the data editors.
    connect(editor, &DefinitionEditorWindow::editorOpened, this,
            &MainWindow::adoptDefinitionEditor);
}

DataEditorWindow* MainWindow::createDataEditor() {
    auto* editor = new DataEditorWindow(m_context, *this);
    QMdiSubWindow* sub = m_mdi->addSubWindow(editor);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The frame follows the editor: closing the editor closes its sub-window.
    connect(editor, &QObject::destroyed, sub, &QWidget::close);
    // The caption stays the bin path; the frame shows the unsaved-changes marker.
    auto frameTitle = [sub, editor] {
        sub->setWindowTitle(editor->windowTitle() + QStringLiteral("[*]"));
        sub->setWindowModified(editor->hasUnsavedChanges());
    };
    connect(editor, &QWidget::windowTitleChanged, sub, frameTitle);
    connect(editor, &DataEditorWindow::modifiedChanged, sub, frameTitle);
    connect(editor, &DataEditorWindow::historyChanged, this, &MainWindow::updateUndoActions);
    sub->resize(900, 620);
    sub->show();
    // Remembered as the most recently made editor.
    m_lastEditor = editor;
    return editor;
}

QList<DataEditorWindow*> MainWindow::dataEditors() const {
    return childWindows<DataEditorWindow>(*m_mdi);
}

// ---- recent files ------------------------------------------------------------------------

void MainWindow::LoadHistory() {
    // Runs only once. A missing or unreadable history file leaves the list empty and the recent
    // items unbuilt.
    if (m_historyLoaded)
        return;
    m_historyLoaded = true;
    const QString file = m_context.folder.file(QString::fromLatin1(kHistoryFileName));
    auto bytes = readFileBytes(toPath(file));
    if (!bytes)
        return;
    const std::string text(bytes->begin(), bytes->end());
    // The history gets the stored length from settings and a file-exists test to use on each
    // entry.
    m_history.load(text, m_context.settings.numHistoryFiles(),
                   [](const std::string& path) { return fileExists(path); });
    refreshRecentMenu();
}

void MainWindow::addToHistory(const QString& binPath) {
    // The length comes from historyLength, so a value typed in an open Setup window takes effect
    // at once.
    m_history.add(binPath.toStdString(), historyLength());
    refreshRecentMenu();
}

QStringList MainWindow::recentBins() const {
    QStringList bins;
    for (const std::string& entry : m_history.entries())
        bins << QString::fromStdString(entry);
    return bins;
}

void MainWindow::refreshRecentMenu() {
    // The old items are taken out of the menu but deleted later, because one of them may be the
    // action whose trigger is running now (openRecentFile ends in addToHistory).
    for (QAction* action : m_recentActions) {
        m_fileMenu->removeAction(action);
        action->deleteLater();
    }
    m_recentActions.clear();
    const auto& entries = m_history.entries();
    // menuItemCount can be larger than the number of entries; the extra items carry an empty path
    // and empty text.
    for (int k = 0; k < m_history.menuItemCount(); ++k) {
        const QString path = k < static_cast<int>(entries.size())
                                 ? toQString(entries[static_cast<std::size_t>(k)])
                                 : QString();
        QAction* action = m_fileMenu->addAction(menuText(path));
        action->setObjectName(QStringLiteral("recent_file_%1").arg(k + 1));
        // The open uses the data, which holds the path as it is, not the menu text with its
        // doubled '&'.
        action->setData(path);
        action->setStatusTip(tr("Open %1").arg(path));
        connect(action, &QAction::triggered, this,
                [this, action] { openRecentFile(action->data().toString()); });
        m_recentActions << action;
    }
}

void MainWindow::openRecentFile(const QString& path) {
    // A recent file that no longer exists is ignored without a message and stays in the list.
    if (!fileExists(toPath(path)))
        return;
    DirectOpenVexo(path);
    // Added after the open whatever the open's result.
    addToHistory(path);
}

void MainWindow::OpenHistoryFiles() {
    // A copy, because an open can call addToHistory and change the history while this loop runs.
    const auto entries = m_history.entries();
    for (const std::string& entry : entries)
        if (fileExists(entry))
            DirectOpenVexo(toQString(entry));
}

void MainWindow::SaveHistory() const {
    // The file is written only when the history asks for it. A failed write is reported, and the
    // close still goes on.
    if (!m_history.shouldSave())
        return;
    const std::string text = m_history.serialize();
    const Status written =
        writeFileAtomic(toPath(m_context.folder.file(QString::fromLatin1(kHistoryFileName))),
                        std::span<const std::uint8_t>(
                            reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!written)
        m_context.dialogs.message(const_cast<MainWindow*>(this), tr("Recent files"),
                                  toQString(written.message()));
}

// ---- active child ------------------------------------------------------------------------

void MainWindow::saveActive() {
    // Save reaches only data editors and hex editors; any other window ignores it.
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    if (!sub)
        return;
    if (auto* editor = qobject_cast<DataEditorWindow*>(sub->widget()))
        editor->SaveBin();
    else if (auto* hex = qobject_cast<HexEditorWindow*>(sub->widget()))
        hex->saveFile();
}

void MainWindow::saveActiveAs() {
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    if (!sub)
        return;
    // Save As also reaches report windows, unlike Save.
    if (auto* editor = qobject_cast<DataEditorWindow*>(sub->widget()))
        editor->saveAs();
    else if (auto* hex = qobject_cast<HexEditorWindow*>(sub->widget()))
        hex->saveFileAs();
    else if (auto* report = qobject_cast<ReportWindow*>(sub->widget()))
        report->saveAs();
}

HexEditorWindow* MainWindow::activeHexEditor() const {
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    return sub ? qobject_cast<HexEditorWindow*>(sub->widget()) : nullptr;
}

QList<HexEditorWindow*> MainWindow::hexEditors() const {
    return childWindows<HexEditorWindow>(*m_mdi);
}

// Opens a hex editor sub-window on the path. When comparedWith is given and the file opened, it
// also starts a comparison with that file.
void MainWindow::CreateMDIBinaryChild(const QString& path, const QString& comparedWith) {
    auto* hex = new HexEditorWindow(m_context, *this, *m_hexShared);
    QMdiSubWindow* sub = m_mdi->addSubWindow(hex);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(hex, &QObject::destroyed, sub, &QWidget::close);
    connect(hex, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    const bool opened = hex->openFile(path);
    if (opened)
        setWindowTitle(path);
    sub->resize(760, 560);
    sub->show();
    if (opened && !comparedWith.isEmpty())
        hex->compare()->compareWith(comparedWith);
}

// Shows text rather than a file in a hex editor sub-window, with the given caption and the frame
// placed at the given rect.
void MainWindow::showTextWindow(const QString& caption, const QString& text,
                                const QRect& placement) {
    auto* hex = new HexEditorWindow(m_context, *this, *m_hexShared);
    QMdiSubWindow* sub = m_mdi->addSubWindow(hex);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(hex, &QObject::destroyed, sub, &QWidget::close);
    connect(hex, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    hex->showText(text, caption);
    sub->setGeometry(placement);
    sub->show();
}

QList<ReportWindow*> MainWindow::reportWindows() const {
    return childWindows<ReportWindow>(*m_mdi);
}

void MainWindow::showReport(const QString& file) {
    // The loop keeps the last match in creation order, so the newest window on that file is used.
    ReportWindow* report = nullptr;
    for (ReportWindow* open : reportWindows())
        if (open->file() == file)
            report = open;
    const bool fresh = !report;
    if (fresh)
        report = new ReportWindow(m_context.dialogs, m_context.folder.reports());
    // A new window that fails to open is deleted; an existing one stays as it was.
    if (const Status opened = report->open(file); !opened) {
        m_context.dialogs.message(this, tr("Cannot show the report"), toQString(opened.message()));
        if (fresh)
            delete report;
        return;
    }
    // For a window that already exists, this is the frame it lives in.
    auto* sub = qobject_cast<QMdiSubWindow*>(report->parentWidget());
    if (fresh) {
        sub = m_mdi->addSubWindow(report);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        connect(report, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
        sub->setWindowTitle(file);
        sub->resize(760, 560);
        sub->show();
        // The frame places a new window beside the others, often past its right edge: pulled
        // back so the report can be read.
        const QSize room = m_mdi->viewport()->size();
        sub->move(std::clamp(sub->x(), 0, std::max(0, room.width() - sub->width())),
                  std::clamp(sub->y(), 0, std::max(0, room.height() - sub->height())));
    }
    // Also shown again and activated for an existing window, which may have been minimized or
    // behind others.
    sub->show();
    m_mdi->setActiveSubWindow(sub);
}

void MainWindow::closeActive() {
    if (QMdiSubWindow* sub = m_mdi->activeSubWindow())
        sub->close();
}

// Closes newest first. The first window that refuses, for example when the user keeps its changes,
// stops the loop with false and leaves the older windows open.
bool MainWindow::closeAll() {
    const auto subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (!(*it)->close())
            return false;
    return true;
}

void MainWindow::exchangeFormat() {
    const QString path = m_context.dialogs.openFile(
        this, tr("Exchange Format"), QStringLiteral("Binary Files|*.BIN|All Files|*.*"), QString(),
        QString());
    if (path.isEmpty())
        return;
    // The core function, named in full so it is not taken for this member.
    auto written = calvane::exchangeFormat(toPath(path));
    if (!written)
        m_context.dialogs.message(this, tr("Exchange Format"), toQString(written.message()));
}

// ---- window arrangements -----------------------------------------------------------------

namespace {

// Visible frames in creation order, keeping either only the minimized ones or only the others.
QList<QMdiSubWindow*> shownWindows(const QMdiArea* area, bool minimized) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && sub->isMinimized() == minimized)
            windows << sub;
    return windows;
}

// Minimized windows all take one size; the largest is used should a style vary it.
QSize minimizedSize(const QList<QMdiSubWindow*>& icons) {
    QSize size;
    for (const QMdiSubWindow* icon : icons)
        size = size.expandedTo(icon->size());
    return size;
}

} // namespace

// Minimized windows are lined up first, and the rows they take are cut from the bottom of the area
// so tiled windows do not cover them. For example, if iconRows gives 2 for icons 30 pixels high, a
// 600-pixel area tiles into 540.
void MainWindow::tileWindows(TileDirection direction) {
    QRect area = m_mdi->viewport()->rect();
    const QList<QMdiSubWindow*> icons = shownWindows(m_mdi, true);
    if (!icons.isEmpty()) {
        arrangeIcons();
        const QSize icon = minimizedSize(icons);
        area.setHeight(area.height() -
                       iconRows(static_cast<int>(icons.size()), icon.width(), area.width()) *
                           icon.height());
    }
    const QList<QMdiSubWindow*> windows = shownWindows(m_mdi, false);
    const auto places =
        calvane::tileWindows(static_cast<int>(windows.size()), toWindowRect(area), direction);
    for (qsizetype k = 0; k < windows.size(); ++k) {
        // A maximized window is restored first so the new geometry applies to it as a normal
        // window.
        if (windows[k]->isMaximized())
            windows[k]->showNormal();
        windows[k]->setGeometry(toQRect(places[static_cast<std::size_t>(k)]));
    }
}

// The core works out the places from the count and the icon size alone; the windows take them in
// creation order.
void MainWindow::arrangeIcons() {
    const QList<QMdiSubWindow*> icons = shownWindows(m_mdi, true);
    const QSize icon = minimizedSize(icons);
    const auto places =
        calvane::arrangeIcons(static_cast<int>(icons.size()), icon.width(), icon.height(),
                              toWindowRect(m_mdi->viewport()->rect()));
    for (qsizetype k = 0; k < icons.size(); ++k)
        icons[k]->setGeometry(toQRect(places[static_cast<std::size_t>(k)]));
}

// ---- clipboard commands ------------------------------------------------------------------

void MainWindow::clipboardCommand(QKeySequence::StandardKey command) {
    QWidget* control = QApplication::focusWidget();
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(command);
    // Nothing happens when the focus is not in a text control, or when the platform binds no key
    // to the command.
    if (!isEditControl(control) || bindings.isEmpty())
        return;
    // The command travels as its key, so the control and its window treat the menu item
    // exactly as they treat the key (the hex editor's text view, for one, answers it through
    // the clipboard service). Meanwhile these items' own shortcuts stand aside, so a control
    // that lets the key pass cannot send it back here.
    for (QAction* action : std::as_const(m_clipboardActions))
        action->setEnabled(false);
    // The first key of the first binding is used, for example Ctrl+C for Copy; only the press is
    // sent.
    const QKeyCombination key = bindings.first()[0];
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QCoreApplication::sendEvent(control, &press);
    for (QAction* action : std::as_const(m_clipboardActions))
        action->setEnabled(true);
}

void MainWindow::undoActive(bool back) {
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    QWidget* active = sub ? sub->widget() : nullptr;
    // For a hex editor, Undo goes through its own undoText while Redo goes straight to its text
    // view.
    if (auto* editor = qobject_cast<DataEditorWindow*>(active))
        back ? editor->undo() : editor->redo();
    else if (auto* hex = qobject_cast<HexEditorWindow*>(active))
        back ? hex->undoText() : hex->textView()->redo();
}

// With a data editor active, the items follow its history. A hex editor enables both; any other
// window, or none, disables both.
void MainWindow::updateUndoActions() {
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    QWidget* active = sub ? sub->widget() : nullptr;
    if (auto* editor = qobject_cast<DataEditorWindow*>(active)) {
        m_undo->setEnabled(editor->canUndo());
        m_redo->setEnabled(editor->canRedo());
        return;
    }
    // The text view keeps its own undo.
    const bool hex = qobject_cast<HexEditorWindow*>(active) != nullptr;
    m_undo->setEnabled(hex);
    m_redo->setEnabled(hex);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Every sub-window must close first. If one refuses, the program stays open and the history is
    // not saved.
    if (!closeAll()) {
        event->ignore();
        return;
    }
    SaveHistory();
    // Definition editors are windows of their own; they go with the program.
    for (const QPointer<DefinitionEditorWindow>& editor : m_definitionEditors)
        if (editor)
            editor->close();
    event->accept();
}

// ---- tool windows ------------------------------------------------------------------------

SetupWindow* MainWindow::setupWindow() {
    // Made on first use, with this window as its parent, and kept afterwards.
    if (!m_setup)
        m_setup = new SetupWindow(m_context, this);
    return m_setup;
}

DatalogWindow* MainWindow::datalogWindow() {
    if (!m_datalog)
        m_datalog = new DatalogWindow(m_context, this);
    return m_datalog;
}

// Lets an explorer made elsewhere serve as the shared one; sharedExplorer makes one only when none
// has been set.
void MainWindow::setSharedExplorer(ExplorerWindow* explorer) {
    m_sharedExplorer = explorer;
}

ExplorerWindow* MainWindow::sharedExplorer() {
    if (!m_sharedExplorer)
        m_sharedExplorer = new ExplorerWindow(
            m_context, [this] { return openDefinitionEditor(); }, this);
    return m_sharedExplorer;
}

DataEditorWindow* MainWindow::activeDataEditor() const {
    // The current window, which stays current while a menu of this window is open.
    QMdiSubWindow* sub = m_mdi->currentSubWindow();
    return sub ? qobject_cast<DataEditorWindow*>(sub->widget()) : nullptr;
}

QString MainWindow::askForBin(const QString& title) {
    return m_context.dialogs.openFile(this, title,
                                      QStringLiteral("Binary Files|*.BIN|All Files|*.*"),
                                      m_context.folder.bins(), QString());
}

void MainWindow::showExplorer() {
    ExplorerWindow* explorer = sharedExplorer();
    // With a data editor current, that editor fills the explorer itself. Otherwise a bin is asked
    // for, read whole and loaded with an empty tag.
    if (DataEditorWindow* editor = activeDataEditor()) {
        editor->showInExplorer(*explorer);
    } else {
        const QString path = askForBin(tr("Binary Explorer"));
        if (path.isEmpty())
            return;
        auto bytes = readFileBytes(toPath(path));
        if (!bytes) {
            m_context.dialogs.message(this, tr("Binary Explorer"), toQString(bytes.message()));
            return;
        }
        explorer->setImage(path, std::move(*bytes));
        explorer->setTag(QString(), QString());
        explorer->show();
        explorer->load();
    }
    explorer->raise();
    explorer->activateWindow();
}

void MainWindow::showHexEditor() {
    if (DataEditorWindow* editor = activeDataEditor()) {
        // The hex editor opens on the editor's bin. When the editor compares with another file,
        // the hex editor compares with it too; an empty path starts no comparison.
        CreateMDIBinaryChild(editor->binPath(), editor->compare()->otherPath());
        return;
    }
    const QString path = askForBin(tr("Hex Editor"));
    if (!path.isEmpty())
        CreateMDIBinaryChild(path);
}

AttachedDevicesWindow* MainWindow::showAttachedDevices() {
    if (!m_attachedDevices)
        m_attachedDevices = new AttachedDevicesWindow(m_context, this);
    // Made once, but every call shows it and searches again.
    m_attachedDevices->showAndSearch();
    return m_attachedDevices;
}

AttachedDevicesWindow* MainWindow::searchDevicesAtStartup() {
    // Null when the settings do not ask for a search at start-up.
    return m_context.settings.searchAtStartup() ? showAttachedDevices() : nullptr;
}

MainWindow::~MainWindow() {
    // Definition editors are top-level windows, so they are not deleted with this window. A
    // guarded pointer reads null for an editor already gone, and deleting null does nothing.
    for (const QPointer<DefinitionEditorWindow>& editor : m_definitionEditors)
        delete editor.data();
}

} // namespace calvane
