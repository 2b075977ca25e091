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
class ExplorerWindow;

// The MDI frame: menus, tool bar, recent files, and opening bins into data editors.
class HexEditorShared;
class HexEditorWindow;

class MainWindow : public QMainWindow, public EditorHost, public HexEditorHost {
    Q_OBJECT
public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The history length as the Setup window holds it at the moment of use.
    void setHistoryLengthSource(std::function<int()> source);
    void setAboutHandler(std::function<void()> handler);
    // The "ATTACHED DEVICES" window of start-up: shown over this window, it searches the
    // ports as soon as events run.
    AttachedDevicesWindow* showAttachedDevices();
    // Start-up: shows that window unless the setting SearchAtStartup is off, in which case
    // devices are searched for when an operation first needs one. The window, or nullptr.
    AttachedDevicesWindow* searchDevicesAtStartup();
    AttachedDevicesWindow* attachedDevices() const { return m_attachedDevices; }
    // The datalog window of start-up, made hidden: "Datalogging" stays disabled.
    void setDatalogWindow(DatalogWindow* window) { m_datalog = window; }
    DatalogWindow* datalogWindow() const { return m_datalog; }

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

    // EditorHost
    void addToHistory(const QString& binPath) override;
    QStringList recentBins() const override;
    void refreshEditorsOf(const QString& definitionPath, const QWidget* except = nullptr) override;
    void adoptDefinitionEditor(DefinitionEditorWindow* editor) override;
    // A hex editor window on the file (also the data editor's "Hex Editor").
    void CreateMDIBinaryChild(const QString& path) override;
    void showTextWindow(const QString& caption, const QString& text,
                        const QRect& placement) override;
    // "Build Definition File" and "Link Definition File": a standalone definition editor.
    DefinitionEditorWindow* openDefinitionEditor() override;
    // The Binary Explorer of start-up, which every hex editor's Ctrl + click reaches.
    void setSharedExplorer(ExplorerWindow* explorer) { m_sharedExplorer = explorer; }
    ExplorerWindow* sharedExplorer() override { return m_sharedExplorer; }
    HexEditorWindow* activeHexEditor() const;
    QList<HexEditorWindow*> hexEditors() const;
    void openWithDialog() override { Edit3Click(true); }
    void openDirect(const QString& binPath) override { DirectOpenVexo(binPath); }

    const RecentFiles& history() const { return m_history; }
    QMdiArea* mdiArea() const { return m_mdi; }
    DataEditorWindow* lastDataEditor() const { return m_lastEditor; }
    QList<DataEditorWindow*> dataEditors() const;
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* binaryMenu() const { return m_binaryMenu; }
    QList<QAction*> recentFileActions() const { return m_recentActions; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class OpenMode { Dialog, Direct };
    bool openBin(const QString& binPath, OpenMode mode);
    bool linkWithDialog(DefLinkList& links, const QString& rowPath);
    DataEditorWindow* createDataEditor();
    void LoadHistory();
    void refreshRecentMenu();
    void applyBinaryMenuVisibility();
    int historyLength() const;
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
    QList<QAction*> m_recentActions;
    RecentFiles m_history;
    bool m_historyLoaded = false;
    // Cleared by Qt when the editor goes away.
    QPointer<DataEditorWindow> m_lastEditor;
    HexEditorShared* m_hexShared = nullptr;
    std::function<int()> m_historyLength;
    std::function<void()> m_about;
    AttachedDevicesWindow* m_attachedDevices = nullptr;
    DatalogWindow* m_datalog = nullptr;
    ExplorerWindow* m_sharedExplorer = nullptr;
};

using TMainForm = MainWindow;

} // namespace calvane
