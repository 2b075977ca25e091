#pragma once

#include "app/RecentFiles.h"
#include "app/WindowArrangement.h"
#include "dataeditor/DataEditorWindow.h"
#include "dataeditor/EditorHost.h"
#include "hexeditor/HexEditorHost.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>

class QMdiArea;
class QMenu;
class QAction;

namespace calvane {

struct AppContext;
class AttachedDevicesWindow;
class DatalogWindow;
class DataEditorWindow;
class DefinitionEditorWindow;
class DefLinkList;
struct DefinitionRoute;
class ExplorerWindow;
class SetupWindow;

// The MDI frame: menus, tool bar, recent files, and opening bins into data editors.
class HexEditorShared;
class HexEditorWindow;
class ReportWindow;

class MainWindow : public QMainWindow, public EditorHost, public HexEditorHost {
    Q_OBJECT
public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setAboutHandler(std::function<void()> handler);
    // The "ATTACHED DEVICES" window of start-up: shown over this window, it searches the
    // ports as soon as events run.
    AttachedDevicesWindow* showAttachedDevices();
    // Start-up: shows that window unless the setting SearchAtStartup is off, in which case
    // devices are searched for when an operation first needs one. The window, or nullptr.
    AttachedDevicesWindow* searchDevicesAtStartup();
    AttachedDevicesWindow* attachedDevices() const { return m_attachedDevices; }
    // The long-lived tool windows, each made the first time it is needed and kept hidden
    // between showings, so start-up does not wait for them.
    // File > Setup; its fields are the live configuration once it exists.
    SetupWindow* setupWindow();
    // Hardware > Datalogging.
    DatalogWindow* datalogWindow();
    // Binary > Explorer and Binary > Hex Editor: on the active data editor's bin, else on a
    // bin the user picks.
    void showExplorer();
    void showHexEditor();

    // File > Open: fromMenu selects the menu's filter text.
    void Edit3Click(bool fromMenu = true);
    // Opens a bin without a dialog (recent files, previous session, Refresh); true when at
    // least one data editor holds it afterwards.
    bool DirectOpenVexo(const QString& binPath);
    // A bin named on the command line: listed in the recent files only once it opened.
    bool openFromCommandLine(const QString& binPath);
    bool IsBinLinked(const QString& binPath) const;
    void OpenHistoryFiles();
    void SaveHistory() const;
    // The path as listed: '&' is part of a file name, only menu texts escape it.
    void openRecentFile(const QString& path);

    void saveActive();
    void saveActiveAs();
    void closeActive();
    // Closes every child, the last one first; false when one refused (unsaved changes kept).
    bool closeAll();
    void exchangeFormat();
    // Window > Tile Horizontally / Tile Vertically: the windows that are not minimized share
    // the area above the row of icons.
    void tileWindows(TileDirection direction);
    // Window > Arrange All: the minimized windows in rows along the bottom.
    void arrangeIcons();
    // Edit > Cut / Copy / Paste: the command's key, handed to the focused edit control.
    void clipboardCommand(QKeySequence::StandardKey command);
    // Edit > Undo (`back`) / Redo: the active data editor's edits of its image, or the active
    // hex editor's text view.
    void undoActive(bool back);
    void updateUndoActions();

    // EditorHost
    void addToHistory(const QString& binPath) override;
    QStringList recentBins() const override;
    void refreshEditorsOf(const QString& definitionPath, const QWidget* except = nullptr) override;
    void adoptDefinitionEditor(DefinitionEditorWindow* editor) override;
    // A hex editor window on the file (also the data editor's "Hex Editor").
    void CreateMDIBinaryChild(const QString& path, const QString& comparedWith = {}) override;
    void showTextWindow(const QString& caption, const QString& text,
                        const QRect& placement) override;
    void showReport(const QString& file) override;
    QList<ReportWindow*> reportWindows() const;
    // "Build Definition File" and "Link Definition File": a standalone definition editor.
    DefinitionEditorWindow* openDefinitionEditor() override;
    // The Binary Explorer that Binary > Explorer and every hex editor's Ctrl + click reach;
    // made by this window unless one was handed in.
    void setSharedExplorer(ExplorerWindow* explorer);
    ExplorerWindow* sharedExplorer() override;
    HexEditorWindow* activeHexEditor() const;
    QList<HexEditorWindow*> hexEditors() const;
    void openWithDialog() override { Edit3Click(true); }
    void openDirect(const QString& binPath) override { DirectOpenVexo(binPath); }

    const RecentFiles& history() const { return m_history; }
    QMdiArea* mdiArea() const { return m_mdi; }
    DataEditorWindow* lastDataEditor() const { return m_lastEditor; }
    DataEditorWindow* activeDataEditor() const;
    QList<DataEditorWindow*> dataEditors() const;
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* binaryMenu() const { return m_binaryMenu; }
    QList<QAction*> recentFileActions() const { return m_recentActions; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class OpenMode { Dialog, Direct };
    bool openBin(const QString& binPath, OpenMode mode);
    // The not-linked message: link a definition (then open with it), open without a
    // definition, or Cancel (nothing written) (MainWindowLinking.cpp).
    bool openNotLinked(const DefinitionRoute& route, const QString& binPath, OpenMode mode);
    // "Select a definition file": a DEF, or an XDF imported into the definitions folder; the
    // link row is written only once the definition loaded. False when nothing was linked.
    bool linkWithDialog(const QString& rowPath);
    // The definition file imported from an XDF for linking, or nothing (the user was told,
    // or declined to replace an existing file).
    std::optional<QString> importXdfForLink(const QString& xdf);
    // Whether a definition chosen for linking loads; when not, the user is told why.
    bool definitionLoads(const QString& definition);
    DataEditorWindow* createDataEditor();
    void LoadHistory();
    void refreshRecentMenu();
    void applyBinaryMenuVisibility();
    int historyLength() const;
    // A bin chosen with the open dialog for a tool window; empty on Cancel.
    QString askForBin(const QString& title);
    QString linkListFile() const;
    QAction* addAction(QMenu* menu, const QString& text, const char* objectName,
                       const QString& hint, std::function<void()> slot = {});
    void buildMenus();
    void buildToolBar();

    AppContext& m_context;
    QMdiArea* m_mdi = nullptr;
    // The definition editors this window owns (opened here or with New anywhere).
    QList<QPointer<DefinitionEditorWindow>> m_definitionEditors;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_binaryMenu = nullptr;
    QAction* m_saveAs = nullptr;
    QList<QAction*> m_clipboardActions;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QList<QAction*> m_recentActions;
    RecentFiles m_history;
    bool m_historyLoaded = false;
    // Cleared by Qt when the editor goes away.
    QPointer<DataEditorWindow> m_lastEditor;
    HexEditorShared* m_hexShared = nullptr;
    std::function<void()> m_about;
    AttachedDevicesWindow* m_attachedDevices = nullptr;
    SetupWindow* m_setup = nullptr;
    DatalogWindow* m_datalog = nullptr;
    QPointer<ExplorerWindow> m_sharedExplorer;
};

using TMainForm = MainWindow;

} // namespace calvane
