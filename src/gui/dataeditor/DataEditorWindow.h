#pragma once

#include "app/EditorDocument.h"
#include "devices/DeviceChannel.h"
#include "devices/EmulatorFrames.h"
#include "editor/CellColour.h"
#include "editor/ChecksumUpkeep.h"
#include "editor/EditHistory.h"
#include "editor/EditResult.h"
#include "editor/TagTree.h"
#include "grid/TextGrid.h"
#include "util/Status.h"

#include <QKeyCombination>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>
#include <span>

class QLabel;
class QAction;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace calvane {

namespace analysis {
struct Report;
enum class TxtFilter;
} // namespace analysis
struct AppContext;
class ClickableLabel;
class DataEditorCompare;
class CommandTable;
class CommandTableWindow;
class DefinitionEditorWindow;
class DeviceContext;
class DeviceMessageWindow;
class EditorHost;
class ExplorerWindow;
class GridView;
class TagGraphs;
class TagTreePane;
class TextGridModel;

// One bin edited through its definition: an MDI child of the main window. The tag tree
// `tv` at the left; the grid `g1` of the current tag on the "DATA" page.
class DataEditorWindow : public QMainWindow {
    Q_OBJECT
public:
    DataEditorWindow(AppContext& context, EditorHost& host, QWidget* parent = nullptr);
    ~DataEditorWindow() override;

    // Loads with the byte order of the main settings key and the link list's definition;
    // false when the window had to close (the reason was shown).
    bool LoadTree(const QString& binPath);
    // The same, with the byte order of the device key; the definition passed in only says
    // what the caller found: the link list decides.
    bool LoadBinWithDef(const QString& binPath, const QString& defPath);
    // Loads the bin with an empty definition: no tags, no link row; the hex editor, Binary
    // Explorer, listings and finders work on it as on any bin.
    bool openWithoutDefinition(const QString& binPath);

    // File > Save of the main window, Save As of the window and the main window.
    bool SaveBin();
    bool saveAs();
    void openBinary();
    void saveDefinitionAs();
    void showFileTimes();

    // Shows a tag by name in the grid, as selecting it in the tree does.
    void showTag(const QString& name);
    // The image as held and the selected tag's address, shape and types, shown and loaded in
    // a Binary Explorer (DataEditorExplorer.cpp).
    void showInExplorer(ExplorerWindow& explorer);
    // Enter in the grid: the grid is stored into the image and shown again.
    void storeGrid();
    enum class Command {
        UndoTag,
        UndoAll,
        Add,
        Subtract,
        AddPercent,
        SubtractPercent,
        Fill,
        SmoothAcross,
        SmoothDown
    };
    void runCommand(Command command);
    void saveBlock();
    void loadBlock();
    void copyCells();
    void pasteCells(bool flipVertically);
    // Edit → Undo / Redo: one step per stored grid or command, across tags; the tag of the
    // step is shown (DataEditorUndo.cpp).
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;

    // Unsaved changes: asks Save / Discard / Cancel when the image differs from what was
    // last loaded or saved. True when it is fine to go on.
    bool maybeKeepChanges();
    bool hasUnsavedChanges() const { return m_modified; }
    // After the user chose Discard elsewhere: closing no longer asks.
    void discardChanges();

    // Definitions → Tags / Links: this window's definition editor over its own holder.
    DefinitionEditorWindow* showDefinitionEditor(bool linksPage);

    QString binPath() const;
    EditorDocument& document() { return m_document; }
    const EditorDocument& document() const { return m_document; }
    const TextGrid& grid() const { return m_grid; }
    TextGrid& grid() { return m_grid; }
    const TagDef& currentTag() const { return m_current; }
    GridView* gridView() const { return m_gridView; }
    QTreeWidget* tree() const { return m_tree; }
    QString infoText() const;
    QString messageText() const;
    QString unitsText() const;
    QString statusText() const;
    // The lines of the device message window.
    QStringList deviceMessages() const;
    // The comparison with another bin (Binary Files → Compare).
    DataEditorCompare* compare() const { return m_compare; }

    // Serial devices: the window's two channels, its message window and the two tool buttons.
    DeviceChannels& deviceChannels() { return m_channels; }
    DeviceMessageWindow* messageWindow() const { return m_messages; }
    QToolButton* emulatorButton() const { return m_emulatorButton; }
    QToolButton* programmerButton() const { return m_programmerButton; }
    // True while one of this window's device operations runs.
    bool deviceBusy() const { return m_deviceBusy; }
    // The programmer's "Setup": another command table window, owned by this one.
    CommandTableWindow* showCommandTable();

    // The MAF editor hands its table back: the bytes go into the image at `offset`, the tag
    // "maf_transfer_function" is selected and shown, and the image counts as changed. A
    // failure (nothing written) says why: the bytes do not fit inside the image, a device
    // operation holds the image, or a typed cell cannot be taken.
    Status writeMafTable(std::uint32_t offset, std::span<const std::uint8_t> bytes);
    // The same for any bytes another window hands in (`what` names them in the refusal): one
    // undoable step, `tag` selected and shown (the current tag when the definition has no
    // such tag), the bytes sent on in real-time mode.
    Status writeBytes(std::uint32_t offset, std::span<const std::uint8_t> bytes,
                      const std::string& tag, const std::string& what);

signals:
    // Emitted when a load failed and the window is about to close.
    void loadRefused();
    void modifiedChanged(bool modified);
    // What Undo and Redo can do changed.
    void historyChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class DataEditorCompare;
    enum class Definition { Linked, None };
    bool load(const QString& binPath, int byteConfig, const char* separator,
              Definition definition = Definition::Linked);
    // A command that needs a tag (or, with none named, any tags) the bin does not have says
    // so, telling a bin opened without a definition apart. True when the tags are there.
    bool requireTags(const QString& command, const char* tag = nullptr);
    void setMessage(const QString& text);
    void setInfo(const char* separator, std::uint32_t length);
    // The EEC checksum: its rule recognised on the image as opened, its state shown.
    void startChecksum();
    void showChecksum();
    bool finishSave(const Result<SaveReport>& result, const QString& target);
    void buildMenus();
    void buildLayout();
    void buildEditingToolBar(QWidget* page);
    void buildGridPopup();
    void buildTagPopup();
    // "Open Address in Binary Explorer" (DataEditorExplorer.cpp).
    void addExplorerItem();
    void OpenAddressinBinaryExplorer1Click();
    void offerNewDefinition();
    void rebuildTree();
    void addTreeNodes(QTreeWidgetItem* parent, const std::vector<TreeNode>& nodes);
    void treeSelectionChanged();
    // The tree's width goes into the settings, for the next window to open with.
    void rememberTreeWidth();
    // The lower-cased tag name selected in the tree; empty for a category node or none.
    std::string selectedTreeTag() const;
    void applyView(const TagView& view);
    void applyEdit(const EditResult& result);
    // The image as opened, or read from a chip: nothing to undo or redo.
    void startHistory();
    void stepHistory(bool back);
    // Shows the tag of an undone or redone step, selected in the tree; the current tag when
    // the definition no longer has it.
    void showStepTag(const std::string& tag);
    // Selects `tag` in the tree (the current tag when the definition has no such tag) and
    // the DATA page; the name selected.
    std::string selectTagOrCurrent(const std::string& tag);
    void refreshGrid();
    GridRect selection() const;
    void syncSelectionToGrid();
    void markSaved();
    void updateModified();
    void rebuildNormalizerItems(const std::vector<PopupItem>& items);
    void normalizerLinked(bool savedToDisk);
    void stepAmount(int direction);
    // A tool bar command's key, active while the focus is in this window, shown after its hint.
    void withShortcut(QAction* action, const QString& hint, QKeyCombination keys);
    // Commits an open cell editor; false when its text was refused (and the user told).
    bool commitEdits();
    void refuseTypedText(const QString& text);

    // Serial devices (DataEditorDevices.cpp).
    void buildDeviceButtons(QToolBar* tools);
    void buildEmulatorMenu(QMenu* menu);
    void buildProgrammerMenu(QMenu* menu);
    void prepareEmulatorMenu();
    // Runs one device operation of this window: its device actions are disabled meanwhile,
    // events keep running (a menu command also closes the grid to edits) and the window
    // cannot close. False when another device operation is still running (nothing starts).
    enum class DeviceWork { MenuCommand, HandOff };
    bool runDeviceOperation(const std::function<Status(DeviceContext&)>& operation,
                            DeviceWork work);
    // An emulator menu item: pending typed cells reach the image first.
    void emulatorCommand(const std::function<Status(DeviceContext&)>& operation);
    // A programmer menu item, run on the command table as its file holds it now.
    using ProgrammerOperation = std::function<Status(DeviceContext&, const CommandTable&)>;
    void programmerCommand(const ProgrammerOperation& operation);
    // "Read Calibration Data": a read into the image shows the tag again from the new bytes.
    void readChip();
    // After an edit in real-time mode: the bytes of each range (the tag, the checksum's
    // correction word, the runs of an undone step) that differ from the snapshot go to the
    // emulator.
    void handOff(const std::vector<TagSnapshot>& ranges);
    void showDeviceLines(const std::vector<std::string>& lines);

    // The code-analysis items of the tag popup (DataEditorAnalysis.cpp).
    struct TagPopupItem {
        const char* caption;
        const char* name;
        void (DataEditorWindow::*handler)();
    };
    void addTagPopupItems(std::span<const TagPopupItem> items);
    void buildAnalysisItems(QAction* hexEditor);
    void ListASMCodeForEECV1Click();
    void ListASMCodeforEECIV1Click();
    void ShowREG00CMPBLoads1Click();
    void Show0x45Loads1Click();
    void CreateDEFFile1Click();
    void ParseLOOM1LSTFile1Click();
    void MakeJumpTableDirList1Click();
    void GetSwitchFromText1Click();
    void FindLikeProcessorsThisFolder1Click();
    // "Edit MAF Transfer Function" (DataEditorMaf.cpp).
    void addMafItem();
    void EditMAFTransferFunction1Click();
    // The calibration finders of the tag popup (DataEditorFinders.cpp).
    void buildFinderItems();
    void Find2002InjectorSlopes1Click();
    void FindMAFTransferFunction1Click();
    void FindSparkData1Click();
    void FindFuelData1Click();
    void FindGearRatio1Click();
    void FindIdle1Click();
    void FindREGF4Loads1Click();
    void FindREGFELoads1Click();
    void FindTorqueandSpeedLimiters1Click();
    void DumpMAFToXYTextOutput1Click();
    void ByteCompare1Click();
    void FindWOTShiftPoints1Click();
    void FindTxtREGFE1Click();
    void FindTxtREGF8spark1Click();
    void FindTxtREGFEspark1Click();
    void FindEECIVDLogParamsADChannelRawInput1Click();
    // The lines of a listing the user chooses that the filter picks.
    void findInListing(analysis::TxtFilter filter);
    // The bin as its file holds it now, loaded as the editor loads it; nothing when the file
    // is gone (the listings then do nothing) or was refused (the user was told).
    std::optional<BinImage> binAsStored();
    // For reports of the image as held: pending typed cells reach it first.
    bool imageReady();
    // Writes a report into the reports folder under its file name, names it in the message
    // label and shows it in the report window when the report asks for that; the path
    // written, or nothing when the write failed (the user was told).
    std::optional<QString> writeReport(const analysis::Report& report);
    // The same for a report on `source`, which starts with its load warning, if any.
    std::optional<QString> writeReport(const analysis::Report& report, const BinImage& source);

    AppContext& m_context;
    EditorHost& m_host;
    EditorDocument m_document;
    TextGrid m_grid;
    TagDef m_current;
    TableRange m_range;
    Bytes m_savedImage;
    bool m_modified = false;
    // The message label shows a note about the last command (a refusal, clamped cells, a
    // block size), which the next tag shown clears.
    bool m_messageIsNote = false;
    std::optional<std::pair<int, int>> m_lastEditedCell;
    std::string m_lastEditedText;
    std::vector<TreeNode> m_treeData;
    ChecksumUpkeep m_checksum;
    EditHistory m_history;

    DeviceChannels m_channels;
    DeviceMessageWindow* m_messages = nullptr;
    QToolButton* m_emulatorButton = nullptr;
    QToolButton* m_programmerButton = nullptr;
    QList<QAction*> m_deviceActions;
    QAction* m_writeEecIV = nullptr;
    QAction* m_writeEecV = nullptr;
    EmulatorMenuState m_emulatorMenu;
    bool m_deviceBusy = false;
    // Set while a mouse release on a chart stores the grid: that never reaches the emulator.
    bool m_chartRelease = false;

    QLabel* m_message = nullptr;
    QLabel* m_statusLine = nullptr;
    ClickableLabel* m_info = nullptr;
    QLabel* m_checksumLabel = nullptr;
    QLabel* m_units = nullptr;
    QSplitter* m_splitter = nullptr;
    TagTreePane* m_treePane = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTabWidget* m_pages = nullptr;
    GridView* m_gridView = nullptr;
    TextGridModel* m_model = nullptr;
    QLineEdit* m_amount = nullptr;
    QMenu* m_gridPopup = nullptr;
    QList<QAction*> m_normalizerActions;
    QMenu* m_tagPopup = nullptr;
    QPointer<DefinitionEditorWindow> m_defEditor;
    TagGraphs* m_graphs = nullptr;
    DataEditorCompare* m_compare = nullptr;
};

using TForm11 = DataEditorWindow;

} // namespace calvane
