#pragma once

#include "grid/TextGrid.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTableView;
class QUndoStack;

namespace calvane {

struct AppContext;
class DefFile;
class DefLinkList;
class GridView;
class TagCellDelegate;
class TagGridModel;
class TextGridModel;

// The definition file editor: a view of one definition holder (tag rows and link list).
// Built on another window's holder it edits that holder's cells in place, so the owner
// sees every change at once; built standalone it owns a fresh holder.
class DefinitionEditorWindow : public QMainWindow {
    Q_OBJECT
public:
    // Standalone: a fresh definition and the link list of the settings (created if missing).
    explicit DefinitionEditorWindow(AppContext& context, QWidget* parent = nullptr);
    // A view of another window's holder.
    DefinitionEditorWindow(AppContext& context, DefFile& definition, DefLinkList& links,
                           QWidget* parent = nullptr);
    ~DefinitionEditorWindow() override;

    DefFile& definition() { return m_def; }
    DefLinkList& links() { return m_links; }
    // The path last loaded into the holder; saves report it so the editors showing that
    // definition can be refreshed.
    QString lastLoadedPath() const;

    void showTagsPage();
    void showLinksPage();
    // Call after the holder was loaded or changed by its owner.
    void refreshFromHolder();

    // File menu.
    DefinitionEditorWindow* openNew();
    void openDefinition();
    // Loads a definition into the holder; false when the file was refused (the reason was
    // shown).
    bool loadDefinition(const QString& path);
    bool save();
    bool saveAs();

    // Edit menu and popup.
    void cut();
    void copy();
    void paste();
    void insertCutOrCopiedRow();
    void selectAll();
    void removeSelectedRows();
    void removeSelectedRowsPopup();
    void removeUnselectedRows();
    void undo();
    void redo();

    // Tools and toolbar.
    void autoSizeColumns();
    void importDefinition();
    void importXdfDefinition(const QString& path);
    void stepUp();
    void stepDown();
    // Header click.
    void sortByColumn(int column);
    // Sorts the tag rows by name, showing the progress bar meanwhile.
    void sortTagsByName();

    // Link grid popup.
    void addLink();
    void deleteLink();
    void deleteAllLinks();
    void saveLinks();

    QTabWidget* pages() const { return m_pages; }
    GridView* tagGrid() const { return m_tagGrid; }
    GridView* linkGrid() const { return m_linkGrid; }
    TagGridModel* tagModel() const { return m_tagModel; }
    QComboBox* stepBox() const { return m_stepBox; }
    QProgressBar* progressBar() const { return m_progress; }
    QUndoStack* undoStack() const { return m_history; }
    QMenu* tagPopup() const { return m_tagPopup; }
    QMenu* linkPopup() const { return m_linkPopup; }

signals:
    // A definition was loaded into the holder (Open): its owner may rebuild what it shows.
    void definitionLoaded(const QString& path);
    // After every successful save of the definition, with the path this holder last loaded.
    void definitionSaved(const QString& lastLoadedPath);
    // File > New opened another editor window.
    void editorOpened(DefinitionEditorWindow* editor);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Commits an open cell editor of either grid; false when its text was refused.
    bool commitEdits();
    struct OwnedHolder;
    // Binds to the given holder, or to `owned` when none is given.
    DefinitionEditorWindow(AppContext& context, DefFile* definition, DefLinkList* links,
                           std::unique_ptr<OwnedHolder> owned, QWidget* parent);

    void buildPages();
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildPopups();
    QAction* makeAction(const QString& text, const char* objectName, const QString& hint,
                        std::function<void()> slot);

    // The selection of the tag grid as one rectangle; empty (bottom < top) without one.
    GridRect tagSelection() const;
    void selectTagRect(const GridRect& rect);
    // After rows moved, came or went: the model is reset and cell positions in the
    // undo history no longer hold.
    void tagRowsReplaced();
    void linksChanged();
    void stepAddresses(bool up);
    bool writeDefinition(const QString& path);
    bool saveLinkList();
    void updateTagCounter();
    void updateLinkCounter();
    void showFailure(const QString& caption, const std::string& message);

    AppContext& m_context;
    std::unique_ptr<OwnedHolder> m_owned;
    DefFile& m_def;
    DefLinkList& m_links;

    QTabWidget* m_pages = nullptr;
    QWidget* m_tagsPage = nullptr;
    QWidget* m_linksPage = nullptr;
    GridView* m_tagGrid = nullptr;
    GridView* m_linkGrid = nullptr;
    QUndoStack* m_history = nullptr;
    TagGridModel* m_tagModel = nullptr;
    TextGridModel* m_linkModel = nullptr;
    TagCellDelegate* m_delegate = nullptr;
    QComboBox* m_stepBox = nullptr;
    QProgressBar* m_progress = nullptr;
    QMenu* m_tagPopup = nullptr;
    QMenu* m_linkPopup = nullptr;

    QAction* m_new = nullptr;
    QAction* m_open = nullptr;
    QAction* m_save = nullptr;
    QAction* m_saveAs = nullptr;
    QAction* m_close = nullptr;
    QAction* m_cut = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_insertRow = nullptr;
    QAction* m_selectAll = nullptr;
    QAction* m_removeSelected = nullptr;
    QAction* m_removeUnselected = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_autoSize = nullptr;
    QAction* m_import = nullptr;
};

using TForm10 = DefinitionEditorWindow;

} // namespace calvane
