#pragma once

#include "devices/CommandTable.h"

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace calvane {

struct AppContext;
class CommandCellDelegate;
class CommandGridView;
class CommandGroupModel;
class CommandTableModel;

// "zelt1_config.xls" in the program folder: the table the programmer's operations run from.
std::filesystem::path commandTableFile(const AppContext& context);

// The ZELT1 CONFIGURATION EDITOR: the programmer command table in the grid `cfg`, loaded
// from its file when the window is made and written back by "save". The operations read
// the file, not this window, so an edit reaches the programmer once it is saved.
//
// "Group By Column" gathers the command rows of each distinct text of the selection's left
// column together (the table keeps that order) and shows a yellow header row above each
// group. The groups stay while cells are typed, cut or pasted; the next command that changes
// rows or columns, a sort by a title click, a reload or another grouping shows the table's
// rows plainly again.
class CommandTableWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit CommandTableWindow(AppContext& context, QWidget* parent = nullptr);
    ~CommandTableWindow() override;

    const CommandTable& table() const { return m_table; }
    CommandGridView* grid() const { return m_view; }
    CommandGroupModel* rows() const { return m_rows; }
    QToolBar* toolBar() const { return m_toolBar; }
    // The drop-down button's menu, which is also the grid's pop-up menu.
    QMenu* editMenu() const { return m_menu; }

    // Tool bar.
    void reload();
    bool save();
    void cut();
    void copy();
    void paste();
    // Drop-down button and pop-up menu.
    void insertColumn();
    void deleteSelectedColumns();
    void insertRows();
    void deleteSelectedRows();
    void groupByColumn();
    // A click on a column title.
    void sortByColumn(int column);

private:
    void buildGrid();
    void buildToolBar();
    void buildMenu();
    QAction* makeAction(const QString& text, const char* objectName, const QString& hint,
                        std::function<void()> command);
    // Writes open cell and title editors into the table; false when a text was refused.
    bool commitEdits();

    // The selection in table rows and columns; empty (bottom < top) without one. Group
    // headers are not rows of the table and count for nothing.
    GridRect selection() const;
    void select(const GridRect& rect);
    // After rows or columns came, went or moved: the view shows the table's rows plainly.
    void tableReplaced();
    std::vector<int> columnWidths() const;
    void setColumnWidths(const std::vector<int>& widths);
    void useDefaultWidths();
    void fitToContents();
    void applyStoredSizes();
    void showFailure(const std::string& message);

    AppContext& m_context;
    CommandTable m_table;
    CommandTableModel* m_model = nullptr;
    CommandGroupModel* m_rows = nullptr;
    CommandGridView* m_view = nullptr;
    CommandCellDelegate* m_delegate = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_menu = nullptr;
    QToolButton* m_menuButton = nullptr;
};

using TForm3 = CommandTableWindow;

} // namespace calvane
