#pragma once

#include "grid/TextGrid.h"
#include "hexedit/HexSearch.h"

#include <QMainWindow>

class QDialog;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTableView;

namespace calvane {

struct AppContext;
class DefinitionEditorWindow;
class GridView;
class HexCompare;
class HexEditorHost;
class HexEditorShared;
class HexGridModel;

// A file's bytes sixteen to a row, or a text report, in an MDI child of the main window.
// The caption is always the path shown. Typed cells stay texts until Save writes them.
class HexEditorWindow : public QMainWindow {
    Q_OBJECT
public:
    HexEditorWindow(AppContext& context, HexEditorHost& host, HexEditorShared& shared,
                    QWidget* parent = nullptr);

    // Fills the grid from the file and the tag list from the definitions linked to the
    // path. False, with an empty window captioned with the path, when it cannot be read.
    bool openFile(const QString& path);
    // A text report in place of the grid.
    void showText(const QString& text, const QString& caption);

    // Showing a text report captioned "*.txt": Save and Save As write the text view.
    bool isTextReport() const;
    // The main window's Save and Save As; true when a file was written.
    bool saveFile();
    bool saveFileAs();

    // Grid popup.
    void copyCells();
    void pasteCells();
    void showSearchDialog();
    void openInDataEditor();

    // The search dialog's SEARCH, run on this window.
    void runSearch(const QString& text, HexSearchMode mode);
    // The third function key: the next row of the last search, wrapping; false when the
    // last search found nothing.
    bool nextMatch();
    void scrollToRow(int row);
    // The grid row shown at the top.
    int topRow() const;
    // The byte cells selected, or the current cell; empty (bottom < top) without either.
    GridRect selectedCells() const;

    // Tag list: a click or Up/Down brings the tag's first row to the top.
    void selectTag(int item);
    // Tag list double-click: asks for a definition file, opens it in a new definition
    // editor and copies the tag there, unsaved. The editor, or null when nothing was copied.
    DefinitionEditorWindow* copyTagToOtherDefinition(int item);

    // Text view.
    bool findInText(const QString& text);
    void showTextFind();
    void undoText();
    void cutText();
    void copyText();
    void pasteText();

    HexGridModel* model() const { return m_model; }
    GridView* gridView() const { return m_view; }
    QListWidget* tagList() const { return m_tagList; }
    QPlainTextEdit* textView() const { return m_text; }
    QMenu* gridPopup() const { return m_gridPopup; }
    // The comparison with another bin (Compare With... of the grid popup).
    HexCompare* compare() const { return m_compare; }
    QMenu* textPopup() const { return m_textPopup; }
    QDialog* textFindDialog() const { return m_findDialog; }
    QLineEdit* textFindEdit() const { return m_findEdit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Shows { Nothing, Grid, Text };

    void buildGrid();
    void buildTagList();
    void buildTextView();
    void buildGridPopup();
    void buildTextPopup();
    void hideFixedCells();
    void showPart(Shows what);
    bool writeBytes(const QString& target);
    bool writeText(const QString& target);
    QString linkListFile() const;

    AppContext& m_context;
    HexEditorHost& m_host;
    HexEditorShared& m_shared;
    Shows m_shows = Shows::Nothing;

    HexGridModel* m_model = nullptr;
    GridView* m_view = nullptr;
    QListWidget* m_tagList = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QMenu* m_gridPopup = nullptr;
    HexCompare* m_compare = nullptr;
    QMenu* m_textPopup = nullptr;
    QDialog* m_findDialog = nullptr;
    QLineEdit* m_findEdit = nullptr;
};

using TMDIChild = HexEditorWindow;

} // namespace calvane
