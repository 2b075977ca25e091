// The ZELT1 CONFIGURATION EDITOR as a person uses it: cells typed into their drop-down and
// plain editors, the tool bar's save and reload checked against the workbook on disk, the
// row and column commands of its drop-down button, a title click that sorts and the rows
// drawn grey.

#include "programmer/CommandTableWindow.h"
#include "programmer/CommandGridView.h"
#include "programmer/CommandGroupModel.h"
#include "support/ButtonMenu.h"
#include "support/CommandTableFixture.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"

#include "xls/CommandTableFile.h"
#include "xls/Workbook.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace calvane;
using calvane::test::CommandRows;
using calvane::test::typeIntoCell;

namespace {

// Four command rows in a fixed order that the tests count on: table row 1 is a READ in use with
// SAVE_TO_EDITOR, row 2 a READ set to "NO" with SAVE_TO_DISK (the grey row), row 3 a WRITE and row
// 4 an ERASE.
const CommandRows kUsualTable = {
    test::readBankRow("YES", "SAVE_TO_EDITOR"),
    test::readBankRow("NO", "SAVE_TO_DISK"),
    test::writeBankRow("YES"),
    test::eraseRow("YES"),
};

// The item texts of a drop-down in list order, so a comparison catches a wrong order as well as a
// wrong item; an empty box gives an empty list.
QStringList itemsOf(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// Each test gets a new TestApp in init(). cleanup() drops the window before the TestApp whose
// context it was built with. Rows are counted as in the table: row 0 holds the titles and the
// command rows start at 1.
class CommandTableWindowTest : public QObject {
    Q_OBJECT

private:
    // The test application: its folder, the context the window is built on, the dialogs it records
    // and its clipboard.
    std::unique_ptr<test::TestApp> m_app;
    // Only one window at a time; a second open() replaces it and destroys the first.
    std::unique_ptr<CommandTableWindow> m_window;

    // The workbook the window reads when it is built and writes on save, inside the test's own
    // folder.
    QString tableFile() const { return m_app->path("zelt1_config.xls"); }

    // With rows, the workbook is written first and a failed write gives nullptr. Without rows,
    // whatever file is in the folder stays: none, or one a test wrote itself. The wait for
    // activation lets key clicks reach the window; if it times out there is only a warning.
    CommandTableWindow* open(const CommandRows* rows) {
        if (rows)
            if (!test::writeCommandTableFile(tableFile(), *rows).ok())
                return nullptr;
        // Building the window is what loads the file, so it must come after the write above.
        m_window = std::make_unique<CommandTableWindow>(m_app->context);
        m_window->show();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("table window not active");
        return m_window.get();
    }
    CommandGridView* grid() const { return m_window->grid(); }
    // The cell's place on screen. viewRow maps a table row to the row shown, which differs once
    // the rows are grouped: under a group header, table row 1 is shown at view row 2.
    QRect cellRect(int tableRow, int column) const {
        return grid()->visualRect(
            grid()->model()->index(m_window->rows()->viewRow(tableRow), column));
    }
    // A plain click on a cell, which opens its editor.
    QWidget* clickCell(int tableRow, int column) {
        // The click goes to the viewport, as a person's click does. openEditor() returns the
        // editor that the click opened, or null when none is open.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          cellRect(tableRow, column).center());
        return grid()->openEditor();
    }
    // Selects rows first..last of the table (all columns through `column`) with a click and
    // a Shift-click, as a person does.
    void selectCells(int firstRow, int firstColumn, int lastRow, int lastColumn) {
        // The plain click sets the anchor and the Shift-click extends the selection to a rectangle
        // from it.
        clickCell(firstRow, firstColumn);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          cellRect(lastRow, lastColumn).center());
    }
    void clickToolButton(const char* action) {
        // The click goes through the button the tool bar made for the named action, not through
        // QAction::trigger, so the path a person takes is tested.
        QWidget* button =
            m_window->toolBar()->widgetForAction(m_window->findChild<QAction*>(action));
        // QVERIFY leaves only this helper; the calling test goes on, and its own checks show what
        // went wrong.
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Picks an item of the tool bar's drop-down button; false when the menu lacks it.
    bool chooseFromDropDown(const QString& text) {
        // chooseFromButton returns the texts it could not find, so an empty list means the item
        // was picked.
        const QStringList missing =
            test::chooseFromButton(m_window->findChild<QToolButton*>("cfg_menu_button"), text);
        // The test platform makes the menu a window of its own; the user is back in the table.
        QApplication::setActiveWindow(m_window.get());
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("table window not active");
        return missing.isEmpty();
    }
    // Right-clicks a cell and picks `text` from the grid's pop-up menu; false when it lacks it.
    bool chooseFromPopup(int tableRow, int column, const QString& text) {
        // The pick is queued before the menu opens, so it runs from the event loop while the menu
        // is up. It finds the action by its text and presses Return, or Escape when the text is
        // missing, so the menu always closes and the test cannot hang.
        bool found = false;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                for (QAction* action : menu ? menu->actions() : QList<QAction*>())
                    if (action->text() == text) {
                        found = true;
                        menu->setActiveAction(action);
                    }
                if (menu)
                    QTest::keyClick(menu, found ? Qt::Key_Return : Qt::Key_Escape);
            },
            Qt::QueuedConnection);
        const QPoint at = cellRect(tableRow, column).center();
        // QTest's right click does not raise a context-menu event by itself, so one is sent by
        // hand at the same point with its global position.
        QTest::mouseClick(grid()->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid()->viewport(), &click);
        // Runs the queued pick here if showing the menu did not already run it in a loop of its
        // own.
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(m_window.get());
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("table window not active");
        return found;
    }
    // The table in the file, as the programmer's operations would read it.
    CommandTable saved() const {
        // Reads the file back through xls::loadCommandTable, the reader the programmer's
        // operations use. A failed read or a false result only gives a warning, and the table
        // comes back as far as it was filled, so the comparisons that follow fail where they
        // stand.
        CommandTable table;
        const auto loaded = xls::loadCommandTable(tableFile().toStdString(), table);
        if (!loaded || !*loaded)
            qWarning("table file not read: %s", loaded.message().c_str());
        return table;
    }
    // Reads the window's table, not the view, so the row is a table row even while the view is
    // sorted or grouped.
    QString cellText(int tableRow, int column) const {
        return QString::fromStdString(m_window->table().grid().cell(tableRow, column));
    }
    // Starts at 1 to skip the titles and goes in table order, so the sorting and grouping tests
    // can show that the table itself was reordered.
    QStringList columnTexts(int column) const {
        QStringList out;
        for (int row = 1; row < m_window->table().grid().rowCount(); ++row)
            out << cellText(row, column);
        return out;
    }

private slots:
    void init() {
        m_app = std::make_unique<test::TestApp>();
        QVERIFY(m_app->dir.isValid());
    }
    void cleanup() {
        m_window.reset();
        m_app.reset();
    }

    // With no file there are no command rows, 16 columns ending with ACK, set widths, and no
    // message: a missing file is not treated as an error.
    void withoutItsFileTheTableHasOnlyItsTitles() {
        CommandTableWindow* window = open(nullptr);
        QCOMPARE(window->objectName(), QStringLiteral("TForm3"));
        QCOMPARE(window->windowTitle(), QStringLiteral("ZELT1 CONFIGURATION EDITOR"));
        QCOMPARE(grid()->objectName(), QStringLiteral("cfg"));
        QCOMPARE(window->table().commandRowCount(), 0);
        QCOMPARE(grid()->model()->columnCount(), 16);
        QCOMPARE(grid()->model()->headerData(15, Qt::Horizontal).toString(), QStringLiteral("ACK"));
        // One width per column, from the first column to ACK.
        const QList<int> expected = {87, 192, 87, 78, 107, 27,  82, 54,
                                     72, 44,  68, 40, 61,  105, 89, 42};
        QList<int> widths;
        for (int column = 0; column < 16; ++column)
            widths << grid()->columnWidth(column);
        QCOMPARE(widths, expected);
        QVERIFY(m_app->dialogs.calls.isEmpty());
    }

    // A file that holds a NOTES column makes 17 columns, one more than an empty table has.
    void theSavedTableOpensWithItsNotesAndGreyRows() {
        CommandTableWindow* window = open(&kUsualTable);
        QVERIFY(window);
        QCOMPARE(window->table().commandRowCount(), 4);
        // The file's NOTES column is shown after ACK.
        QCOMPARE(grid()->model()->columnCount(), 17);
        QCOMPARE(grid()->model()->headerData(16, Qt::Horizontal).toString(),
                 QStringLiteral("NOTES"));
        QCOMPARE(cellText(2, kAckCol), QStringLiteral("SAVE_TO_DISK"));
        // Columns fit their texts: the wide TYPE texts are not cut, the N column is narrow.
        const QFontMetrics metrics(grid()->font());
        // A width wider than the advance of the longest TYPE text shows the column was fitted to
        // its texts, not left at a set width.
        QVERIFY(grid()->columnWidth(kTypeCol) >
                metrics.horizontalAdvance(QStringLiteral("RX1/RX2 EEC-V ROM READER")));
        QVERIFY(grid()->columnWidth(kNCol) < grid()->columnWidth(kTypeCol) / 3);

        // The READ row set to "NO" is grey; the rows in use are not.
        const QAbstractItemModel* model = grid()->model();
        // An invalid foreground means the default colour; only rows switched off get grey.
        const auto foreground = [&](int tableRow, int column) {
            return model->index(m_window->rows()->viewRow(tableRow), column)
                .data(Qt::ForegroundRole);
        };
        QCOMPARE(foreground(2, kTypeCol).value<QColor>(), QColor(Qt::gray));
        QCOMPARE(foreground(2, kNotesCol).value<QColor>(), QColor(Qt::gray));
        QVERIFY(!foreground(1, kTypeCol).isValid());
        QVERIFY(!foreground(3, kTypeCol).isValid());
        QCOMPARE(model->index(1, kUseDeviceCol).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Use this field"));
        QVERIFY(!model->index(1, kDeviceCol).data(Qt::ToolTipRole).isValid());

        // Switching the grey row on through its drop-down list turns its font back.
        QWidget* editor = clickCell(2, kUseDeviceCol);
        auto* box = qobject_cast<QComboBox*>(editor);
        QVERIFY(box);
        QCOMPARE(itemsOf(box), (QStringList{"YES", "NO"}));
        QTest::keyClicks(box, "YES");
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!foreground(2, kTypeCol).isValid());
    }

    // A damaged file gives exactly one message, captioned with the window title and naming the
    // file, and leaves an empty table.
    void aDamagedFileIsSaidAndGivesAnEmptyTable() {
        QFile file(tableFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An OLE2 signature with nothing behind it.
        file.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(40, '\0'));
        file.close();
        // Passing nullptr keeps the damaged file that was just written, so the window reads it.
        CommandTableWindow* window = open(nullptr);
        QCOMPARE(window->table().commandRowCount(), 0);
        QCOMPARE(m_app->dialogs.callsOf("message").size(), 1);
        QCOMPARE(m_app->dialogs.calls.first().caption,
                 QStringLiteral("ZELT1 CONFIGURATION EDITOR"));
        QVERIFY2(m_app->dialogs.calls.first().text.contains("zelt1_config.xls"),
                 qPrintable(m_app->dialogs.calls.first().text));
    }

    void typedCellsReachTheFileOnSave() {
        open(&kUsualTable);
        // A drop-down cell takes a pick from its list...
        auto* box = qobject_cast<QComboBox*>(clickCell(1, kAckCol));
        QVERIFY(box);
        QCOMPARE(itemsOf(box), (QStringList{"SAVE_TO_EDITOR", "SAVE_TO_DISK"}));
        QCOMPARE(box->currentText(), QStringLiteral("SAVE_TO_EDITOR"));
        QTest::keyClick(box, Qt::Key_Down);
        QVERIFY(!grid()->openEditor());
        // ...and keeps a typed text that its list does not hold, as typed.
        QWidget* device = typeIntoCell(grid(), 3, kDeviceCol, "ZELT1 rev B");
        QVERIFY(qobject_cast<QComboBox*>(device));
        QTest::keyClick(device, Qt::Key_Return);
        // A plain cell takes its text through a line edit.
        QWidget* bytes = typeIntoCell(grid(), 3, kNBytesCol, "1C000");
        QVERIFY(qobject_cast<QLineEdit*>(bytes));
        QTest::keyClick(bytes, Qt::Key_Return);
        // A text left in an open editor is saved too.
        QWidget* notes = typeIntoCell(grid(), 4, kNotesCol, "Ø banks 0,1,8,9");
        QVERIFY(notes);

        clickToolButton("save_button");
        // A save that works shows no dialog.
        QVERIFY(m_app->dialogs.calls.isEmpty());
        const CommandTable table = saved();
        QCOMPARE(table.commandRowCount(), 4);
        QCOMPARE(table.grid().cell(1, kAckCol), std::string("SAVE_TO_DISK"));
        QCOMPARE(table.grid().cell(3, kDeviceCol), std::string("ZELT1 rev B"));
        QCOMPARE(table.grid().cell(3, kNBytesCol), std::string("1C000"));
        QCOMPARE(table.grid().cell(4, kNotesCol), std::string("Ø banks 0,1,8,9"));
        QCOMPARE(table.grid().cell(0, kNotesCol), std::string("NOTES"));
        // NBYTES is read as hexadecimal: "1C000" gives 0x1C000, that is 114688.
        QCOMPARE(table.command(3).nBytes, std::optional<std::uint32_t>(0x1C000));

        // The workbook holds one sheet, "config", with the titles in its first row and the
        // column widths the window shows.
        const auto book = xls::readWorkbook(tableFile().toStdString());
        QVERIFY2(book.ok(), book.message().c_str());
        QCOMPARE(book->sheets.size(), std::size_t{1});
        QCOMPARE(book->sheets[0].name, std::string("config"));
        QCOMPARE(book->sheets[0].cells[0][0], std::string("USE_DEVICE"));
        QCOMPARE(book->sheets[0].rowCount(), 5);
    }

    // Reload discards the unsaved "XX" and brings back "RD" from the file.
    void reloadBringsBackTheFile() {
        open(&kUsualTable);
        QWidget* editor = typeIntoCell(grid(), 1, kCommandStgCol, "XX");
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(cellText(1, kCommandStgCol), QStringLiteral("XX"));
        clickToolButton("reload_button");
        QCOMPARE(cellText(1, kCommandStgCol), QStringLiteral("RD"));
        QCOMPARE(m_window->table().commandRowCount(), 4);

        // A file changed by another window since is what reload shows.
        CommandRows one = {test::writeBankRow("YES")};
        QVERIFY(test::writeCommandTableFile(tableFile(), one).ok());
        clickToolButton("reload_button");
        QCOMPARE(m_window->table().commandRowCount(), 1);
        QCOMPARE(cellText(1, kCommandCol), QStringLiteral("WRITE"));
    }

    // A folder of the same name in the file's place makes the save fail; exactly one message with
    // some text follows.
    void aSaveThatFailsIsSaid() {
        open(&kUsualTable);
        QVERIFY(QFile::remove(tableFile()));
        QVERIFY(QDir(m_app->dir.path()).mkdir("zelt1_config.xls"));
        clickToolButton("save_button");
        QCOMPARE(m_app->dialogs.callsOf("message").size(), 1);
        QVERIFY(!m_app->dialogs.calls.first().text.isEmpty());
    }

    // Only the exact text "VARNO" brings the bank layouts: a lower-case "varno" or a trailing
    // blank gives the reader list.
    void theTypeListFollowsTheDeviceExactly_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("bankLayouts");
        QTest::newRow("ZELT1") << "ZELT1" << false;
        QTest::newRow("VARNO") << "VARNO" << true;
        QTest::newRow("lower case varno") << "varno" << false;
        QTest::newRow("VARNO with a blank") << "VARNO " << false;
    }
    void theTypeListFollowsTheDeviceExactly() {
        QFETCH(QString, device);
        QFETCH(bool, bankLayouts);
        open(&kUsualTable);
        QWidget* deviceEditor = typeIntoCell(grid(), 1, kDeviceCol, device);
        QVERIFY(qobject_cast<QComboBox*>(deviceEditor));
        QTest::keyClick(deviceEditor, Qt::Key_Return);
        QCOMPARE(cellText(1, kDeviceCol), device);

        // The TYPE list is built from row 1's DEVICE cell as committed just above.
        auto* type = qobject_cast<QComboBox*>(clickCell(1, kTypeCol));
        QVERIFY(type);
        const QStringList expected =
            bankLayouts ? QStringList{"4 BANKS (229,376 Bytes", "4 BANKS (262,144 Bytes",
                                      "1 BANK  (57,344  Bytes", "2 BANKS (131,072 Bytes",
                                      "2 BANKS (114,688 Bytes", "1 BANK  (65,536  Bytes"}
                        : QStringList{"RX1/RX2 EEC-V ROM READER",
                                      "RX1/RX2 EEC-IV ROM READER",
                                      "RX1/RX3 Adapter/Chip",
                                      "AT29C256",
                                      "SST27SF512",
                                      "AM29F040",
                                      "2732A 24-PIN"};
        QCOMPARE(itemsOf(type), expected);
        // The cell's text stays in the editor even when the list does not hold it.
        QCOMPARE(type->currentText(), QStringLiteral("RX1/RX2 EEC-V ROM READER"));
    }

    // The ACK drop-down is offered only on READ rows: the WRITE row's ACK cell gets a line edit,
    // and COMMAND always gets its three commands.
    void theAckListIsOfferedOnReadRowsOnly() {
        open(&kUsualTable);
        QVERIFY(qobject_cast<QComboBox*>(clickCell(1, kAckCol)));
        QVERIFY(qobject_cast<QLineEdit*>(clickCell(3, kAckCol)));
        QVERIFY(qobject_cast<QLineEdit*>(clickCell(3, kMmsbCol)));
        auto* command = qobject_cast<QComboBox*>(clickCell(3, kCommandCol));
        QVERIFY(command);
        QCOMPARE(itemsOf(command), (QStringList{"READ", "WRITE", "ERASE"}));
    }

    void aTitleIsEditedByADoubleClick() {
        open(&kUsualTable);
        QHeaderView* header = grid()->horizontalHeader();
        // Ten pixels into the NOTES title, halfway down the header.
        const QPoint title(header->sectionViewportPosition(kNotesCol) + 10, header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, title);
        QLineEdit* editor = grid()->headerEditor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("NOTES"));
        // Ctrl+A selects the old title so the typed text replaces it; Return closes the editor and
        // the new title reaches the file on save.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "REMARKS");
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!grid()->headerEditor());
        QCOMPARE(header->model()->headerData(kNotesCol, Qt::Horizontal).toString(),
                 QStringLiteral("REMARKS"));
        clickToolButton("save_button");
        QCOMPARE(saved().grid().cell(0, kNotesCol), std::string("REMARKS"));
    }

    void deletingRowsSavesTheShorterTable() {
        open(&kUsualTable);
        // Rows 2 and 3 (the unused READ and the WRITE) leave READ and ERASE.
        selectCells(2, kTypeCol, 3, kTypeCol);
        QVERIFY(chooseFromDropDown("Delete Selected Rows"));
        QCOMPARE(columnTexts(kCommandCol), (QStringList{"READ", "ERASE"}));
        clickToolButton("save_button");
        // The count after the reload comes from the saved file, not from the window's memory.
        clickToolButton("reload_button");
        QCOMPARE(m_window->table().commandRowCount(), 2);
        QCOMPARE(saved().commandRowCount(), 2);
        QCOMPARE(saved().grid().cell(2, kNCol), std::string("0189"));
    }

    // Deleting the only command row leaves one empty row in its place, with as many cells as there
    // are columns, and that empty row is saved as it is.
    void deletingTheOnlyCommandRowClearsIt() {
        const CommandRows one = {test::readBankRow("YES", "SAVE_TO_EDITOR")};
        open(&one);
        clickCell(1, kDeviceCol);
        QVERIFY(chooseFromDropDown("Delete Selected Rows"));
        QCOMPARE(m_window->table().commandRowCount(), 1);
        QCOMPARE(m_window->table().grid().row(1),
                 TextGrid::Row(m_window->table().grid().colCount()));
        // A table without command rows stays as it is.
        clickToolButton("save_button");
        QCOMPARE(saved().commandRowCount(), 1);
        QCOMPARE(saved().grid().cell(1, kCommandCol), std::string());
    }

    void rowsAreInsertedBeforeTheSelection() {
        open(&kUsualTable);
        // A blank row goes in at row 3, before the WRITE row under the click, so WRITE and ERASE
        // move down by one.
        QVERIFY(chooseFromPopup(3, kNCol, "Insert Rows"));
        QCOMPARE(columnTexts(kCommandCol), (QStringList{"READ", "READ", "", "WRITE", "ERASE"}));
        QWidget* use = typeIntoCell(grid(), 3, kUseDeviceCol, "YES");
        QVERIFY(use);
        QTest::keyClick(use, Qt::Key_Return);
        clickToolButton("save_button");
        QCOMPARE(saved().commandRowCount(), 5);
        QCOMPARE(saved().grid().cell(3, kUseDeviceCol), std::string("YES"));
    }

    void columnsAreInsertedAndDeleted() {
        open(&kUsualTable);
        const int nWidth = grid()->columnWidth(kNCol);
        const int typeWidth = grid()->columnWidth(kTypeCol);
        // The new column goes in at the current cell's column: the N title moves to kNCol + 1 with
        // its width, and the new column is empty.
        clickCell(2, kNCol);
        QVERIFY(chooseFromDropDown("Insert Column"));
        QCOMPARE(grid()->model()->columnCount(), 18);
        QCOMPARE(cellText(0, kNCol + 1), QStringLiteral("N"));
        QCOMPARE(cellText(1, kNCol), QString());
        QCOMPARE(cellText(1, kNCol + 1), QStringLiteral("1"));
        // The widths stay with their columns.
        QCOMPARE(grid()->columnWidth(kNCol + 1), nWidth);
        QCOMPARE(grid()->columnWidth(kTypeCol), typeWidth);

        // Deleting takes out every column the selection touches, whatever rows it covers: three
        // columns here, 18 down to 15, bringing MMSB to kNCol.
        selectCells(1, kNCol, 1, kNCol + 2);
        QVERIFY(chooseFromDropDown("Delete Selected Cols"));
        QCOMPARE(grid()->model()->columnCount(), 15);
        QCOMPARE(cellText(0, kNCol), QStringLiteral("MMSB"));
        QCOMPARE(grid()->columnWidth(kTypeCol), typeWidth);
        clickToolButton("save_button");
        QCOMPARE(saved().grid().colCount(), 15);
        QCOMPARE(saved().grid().cell(1, kNCol), std::string("00"));
    }

    void aTitleClickSortsTheCommandRows() {
        open(&kUsualTable);
        QHeaderView* header = grid()->horizontalHeader();
        // A single click five pixels into the COMMAND title sorts the command rows by their text.
        // The title row stays at row 0.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(kCommandCol) + 5, 5));
        QCOMPARE(columnTexts(kCommandCol), (QStringList{"ERASE", "READ", "READ", "WRITE"}));
        // Stable: the two READ rows keep their order.
        QCOMPARE(columnTexts(kAckCol), (QStringList{"", "SAVE_TO_EDITOR", "SAVE_TO_DISK", ""}));
        QCOMPARE(cellText(0, kCommandCol), QStringLiteral("COMMAND"));
    }

    void groupByColumnGathersRowsUnderYellowHeaders() {
        const CommandRows rows = {test::readBankRow("YES", "SAVE_TO_EDITOR"),
                                  test::writeBankRow("NO"), test::readBankRow("NO", "SAVE_TO_DISK"),
                                  test::eraseRow("YES")};
        open(&rows);
        // Escape closes the drop-down that the click opened, but the current cell stays in
        // USE_DEVICE, the column Group By Column works on.
        clickCell(2, kUseDeviceCol);
        QTest::keyClick(grid()->openEditor(), Qt::Key_Escape);
        QVERIFY(chooseFromDropDown("Group By Column"));
        CommandGroupModel* shown = m_window->rows();
        QVERIFY(shown->grouped());
        // The table keeps the grouped order; each group sits under its header.
        QCOMPARE(columnTexts(kUseDeviceCol), (QStringList{"YES", "YES", "NO", "NO"}));
        QCOMPARE(columnTexts(kCommandCol), (QStringList{"READ", "ERASE", "WRITE", "READ"}));
        // Seven rows are shown: one more row besides the four command rows, plus the two group
        // headers.
        QCOMPARE(shown->rowCount(), 1 + 2 + 2 + 2);
        QVERIFY(shown->isGroupHeader(1));
        QCOMPARE(shown->index(1, 0).data().toString(), QStringLiteral("YES (2)"));
        QCOMPARE(shown->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        // A group header spans every column of the grid.
        QCOMPARE(grid()->columnSpan(1, 0), shown->columnCount());
        QVERIFY(shown->isGroupHeader(4));
        QCOMPARE(shown->index(4, 0).data().toString(), QStringLiteral("NO (2)"));
        QCOMPARE(shown->index(5, kCommandCol).data().toString(), QStringLiteral("WRITE"));
        // Rows under the groups are as tall as they were before.
        QCOMPARE(grid()->rowHeight(6), grid()->rowHeight(2));

        // Typing keeps the groups; a header click sorts and shows the rows plainly.
        QWidget* editor = typeIntoCell(grid(), 5, kNCol, "2");
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(cellText(3, kNCol), QStringLiteral("2"));
        QVERIFY(shown->grouped());
        QHeaderView* header = grid()->horizontalHeader();
        // A header click leaves grouping: the headers and their spans go, leaving one row more
        // than there are command rows.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(kCommandCol) + 5, 5));
        QVERIFY(!shown->grouped());
        QCOMPARE(shown->rowCount(), 5);
        QCOMPARE(grid()->columnSpan(1, 0), 1);
    }

    void cellsGoThroughTheClipboard() {
        open(&kUsualTable);
        selectCells(1, kMmsbCol, 1, kLsbCol);
        clickToolButton("copy_button");
        // The copy is one line: the cells joined by tabs and ended by CR LF.
        QCOMPARE(m_app->clipboard.content, QStringLiteral("00\tYES\t20\tYES\t00\r\n"));
        clickCell(4, kMmsbCol);
        // Escape closes the editor the click opened, so the paste goes into the cells, starting at
        // the current one and running to the right.
        QTest::keyClick(grid()->openEditor(), Qt::Key_Escape);
        clickToolButton("paste_button");
        QCOMPARE(cellText(4, kMmsbCol), QStringLiteral("00"));
        QCOMPARE(cellText(4, kMsbCol), QStringLiteral("20"));
        QCOMPARE(cellText(4, kUseLsbCol), QStringLiteral("YES"));

        selectCells(2, kNotesCol, 3, kNotesCol);
        clickToolButton("cut_button");
        // Cutting a single column gives one CR LF line per row and empties the cells it cut.
        QCOMPARE(m_app->clipboard.content,
                 QStringLiteral("bank 1 only\r\nbank 1 from the bin\r\n"));
        QCOMPARE(cellText(2, kNotesCol), QString());
        QCOMPARE(cellText(3, kNotesCol), QString());
    }
};

// QTEST_MAIN builds the application and runs the private slots. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(CommandTableWindowTest)
#include "CommandTableWindowTest.moc"
