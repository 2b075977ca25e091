/*
 * Drives the data editor window under Qt Test through its widgets, actions and public methods,
 * with each test starting from a fresh test application and a shown main window built on that
 * application's context. init copies three example definitions into the test directory, and the
 * open helper copies an example bin there, opens it through the main window and returns the newest
 * data editor. Queued dialog answers (choose, open, save-file and save-prompt queues) give the
 * user's choices, and the recorded dialog calls are checked afterwards. The tests cover the tag
 * tree, typed cells, tool bar commands and undo, clamping, the clipboard service, the save prompts
 * on closing, the status and message labels, and how saving or linking a definition reopens the
 * data editors that show it.
 */
#include "dataeditor/DataEditorWindow.h"
#include "defeditor/DefinitionEditorWindow.h"
#include "gui/AppContext.h"
#include "main/MainWindow.h"
#include "support/FakeServices.h"
#include "support/MenuAction.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"
#include "widgets/GridView.h"

#include "settings/MemorySettingsStore.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace calvane;

namespace {
// Built at compile time from the CALVANE_SOURCE_DIR macro; bins and definitions are read from here
// and copied into the test directory, so the examples themselves stay untouched and can serve as
// the reference bytes in the save tests.
const QString kExamples = QStringLiteral(CALVANE_SOURCE_DIR "/examples");

// Collects the column 0 texts of the direct children in tree order; a leaf gives an empty list.
QStringList childTexts(const QTreeWidgetItem* item) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}
} // namespace

class DataEditorTest : public QObject {
    Q_OBJECT

private:
    // m_main is built from m_app->context, so cleanup resets m_main first, while the context still
    // exists.
    std::unique_ptr<test::TestApp> m_app;
    std::unique_ptr<MainWindow> m_main;

    // The copies into home("definitions/") are checked in init, so that folder exists; the copy
    // into bins/ made by open is not checked.
    QString home(const QString& name) const { return m_app->dir.filePath(name); }

    // QFile::copy does not overwrite an existing file, so a second open of the same bin within one
    // test opens the copy already in bins/, with whatever was saved into it.
    DataEditorWindow* open(const QString& bin) {
        QFile::copy(kExamples + "/bins/" + bin, home("bins/" + bin));
        m_main->DirectOpenVexo(home("bins/" + bin));
        return m_main->lastDataEditor();
    }
    // Reads the working image, so edits show here before any save; the offset is not range-checked
    // and must lie inside the image.
    std::uint8_t byteAt(DataEditorWindow* editor, std::uint32_t offset) {
        return editor->document().image().working()[offset];
    }
    // Coordinates are model rows and columns, headers included: in spark_base_table, row 0 holds
    // the rpm axis (cell(0, 1) is 500) and column 0 the load axis, so select(editor, 1, 1, 1, 3)
    // covers the first three cells of the first data row, replacing any earlier selection.
    void select(DataEditorWindow* editor, int top, int left, int bottom, int right) {
        QTableView* view = editor->gridView();
        view->selectionModel()->select(
            QItemSelection(view->model()->index(top, left), view->model()->index(bottom, right)),
            QItemSelectionModel::ClearAndSelect);
    }

private slots:
    void init() {
        m_app = std::make_unique<test::TestApp>();
        QVERIFY(m_app->dir.isValid());
        // QVERIFY inside the loop ends the test at the first definition that fails to copy.
        for (const char* def : {"A9L.def", "X3Z.def", "QZX41.def"})
            QVERIFY(QFile::copy(kExamples + "/definitions/" + def, home("definitions/") + def));
        m_main = std::make_unique<MainWindow>(m_app->context);
        m_main->show();
    }
    void cleanup() {
        // Whatever a test left unsaved is dropped without asking.
        m_app->dialogs.saveAnswers =
            std::deque<Dialogs::SaveChoice>(20, Dialogs::SaveChoice::Discard);
        m_main.reset();
        m_app.reset();
    }

    void treeHasTheSixRootsAndSelectsTheFirstTag() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        QVERIFY(editor);
        QTreeWidget* tree = editor->findChild<QTreeWidget*>("tv");
        QVERIFY(tree);
        QStringList roots;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            roots << tree->topLevelItem(i)->text(0);
        QCOMPARE(roots, (QStringList{"Fuel", "Spark", "AirFlow", "Transmission", "Emissions",
                                     "Miscellaneous"}));
        // The first root is Fuel, and its first tag is also the one the editor shows when the bin
        // opens.
        QCOMPARE(childTexts(tree->topLevelItem(0)).first(), QStringLiteral("x_fuel_ect"));
        QVERIFY(childTexts(tree->topLevelItem(5)).contains("rev_limiter_rpm"));
        // A Table gets its two normalizer names as children.
        const auto table =
            tree->findItems("spark_base_table", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(table.size(), 1);
        QCOMPARE(childTexts(table.first()), (QStringList{"x_spark_rpm", "y_spark_load"}));
        // The first tag of the first root with tags is shown.
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("x_fuel_ect"));
        QCOMPARE(QString::fromStdString(editor->currentTag().name), QStringLiteral("x_fuel_ect"));
        QVERIFY(editor->grid().rowCount() > 1);
        QVERIFY(editor->findChild<QTableView*>("g1"));
        QVERIFY(editor->findChild<QLineEdit*>("numeric_data"));
        // The amount field starts at 2, the step the arrow-button test below sees.
        QCOMPARE(editor->findChild<QLineEdit*>("numeric_data")->text(), QStringLiteral("2"));
    }

    void selectingATagShowsItsGridUnitsAndStatus() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        QTreeWidget* tree = editor->tree();
        tree->setCurrentItem(
            tree->findItems("spark_base_table", Qt::MatchExactly | Qt::MatchRecursive).first());
        // Row 0 is the rpm axis and column 0 the load axis, as described for select.
        QCOMPARE(QString::fromStdString(editor->grid().cell(0, 1)), QStringLiteral("500"));
        QCOMPARE(QString::fromStdString(editor->grid().cell(1, 0)), QStringLiteral("0.125"));
        QVERIFY(editor->statusText().startsWith("  spark_base_table  addr="));
        // A category node leaves the grid as it was.
        tree->setCurrentItem(tree->topLevelItem(3));
        QCOMPARE(QString::fromStdString(editor->currentTag().name),
                 QStringLiteral("spark_base_table"));
    }

    void typingAValueAndPressingEnterStoresIt() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("rev_limiter_rpm");
        const std::uint32_t addr = editor->currentTag().addr;
        m_main->activateWindow();
        // The typed text reaches the cell editor only once the main window is active and holds the
        // keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        GridView* view = editor->gridView();
        QWidget* cell = test::typeIntoCell(view, 0, 0, "6500");
        QVERIFY(cell);
        // Typing alone changes nothing in the image; only Return stores the value.
        QVERIFY(!editor->hasUnsavedChanges());
        QTest::keyClick(cell, Qt::Key_Return);
        // XBP 2 on a word: 6500 × 4 = 26000 = 0x6590, low byte first.
        QCOMPARE(int(byteAt(editor, addr)), 0x90);
        QCOMPARE(int(byteAt(editor, addr + 1)), 0x65);
        QCOMPARE(QString::fromStdString(editor->grid().cell(0, 0)), QStringLiteral("6500"));
        QVERIFY(editor->hasUnsavedChanges());
        QVERIFY(editor->isWindowModified());
        // The title stays the bin's path; the modified state shows through isWindowModified rather
        // than through the title text.
        QCOMPARE(editor->windowTitle(), home("bins/eec4_a9l.bin"));
    }

    void escapeTakesBackTheLastTypedCell() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("rev_limiter_rpm");
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        GridView* view = editor->gridView();
        QWidget* cell = test::typeIntoCell(view, 0, 0, "1");
        QVERIFY(cell);
        // Tab leaves the cell with its text in the grid but not in the image.
        QTest::keyClick(cell, Qt::Key_Tab);
        QCOMPARE(QString::fromStdString(editor->grid().cell(0, 0)), QStringLiteral("1"));
        // The grid cell goes back to 6250, the value still held in the image, and nothing is left
        // unsaved.
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(QString::fromStdString(editor->grid().cell(0, 0)), QStringLiteral("6250"));
        QVERIFY(!editor->hasUnsavedChanges());
    }

    void toolbarCommandsWorkOnTheSelection() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("spark_base_table");
        select(editor, 1, 1, 1, 3);
        editor->findChild<QLineEdit*>("numeric_data")->setText("1");
        // Adds 1 to each selected cell: 14 becomes 15 and 19.5 becomes 20.5, while (1, 4) outside
        // the selection stays 22 and row 2 keeps 13.5.
        editor->findChild<QAction*>("add_button")->trigger();
        QCOMPARE(QString::fromStdString(editor->grid().cell(1, 1)), QStringLiteral("15"));
        QCOMPARE(QString::fromStdString(editor->grid().cell(1, 3)), QStringLiteral("20.5"));
        QCOMPARE(QString::fromStdString(editor->grid().cell(1, 4)), QStringLiteral("22"));
        QCOMPARE(QString::fromStdString(editor->grid().cell(2, 1)), QStringLiteral("13.5"));

        // Undoing the tag restores 14 and clears the unsaved state, since this was the only edit.
        editor->findChild<QAction*>("undo_tag_button")->trigger();
        QCOMPARE(QString::fromStdString(editor->grid().cell(1, 1)), QStringLiteral("14"));
        QVERIFY(!editor->hasUnsavedChanges());
        const auto hint = editor->findChild<QAction*>("smooth_across_button")->toolTip();
        QCOMPARE(hint, QStringLiteral("Smooth data horizontally between the selected endpoints.  "
                                      "Uses Linear interpolation (Ctrl+Shift+H)"));
    }

    void valuesOutOfRangeAreClampedAndReported() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("spark_base_table"); // signed bytes in half degrees
        select(editor, 1, 1, 1, 1);
        editor->findChild<QLineEdit*>("numeric_data")->setText("500");
        // Signed bytes in half degrees top out at 127 × 0.5 = 63.5, so a fill of 500 is stored as
        // 63.5 and the message label starts with "clamped:".
        editor->findChild<QAction*>("fill_button")->trigger();
        QCOMPARE(QString::fromStdString(editor->grid().cell(1, 1)), QStringLiteral("63.5"));
        QVERIFY(editor->messageText().startsWith("clamped:"));
        // The clamp report goes to the message label while the status line keeps the tag line.
        QVERIFY(editor->statusText().startsWith("  spark_base_table  addr="));
    }

    void copyAndPasteGoThroughTheClipboardService() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("spark_base_table");
        select(editor, 1, 1, 1, 2);
        editor->copyCells();
        // Two cells of one row copy as "14\n17.5".
        QCOMPARE(m_app->clipboard.content, QStringLiteral("14\n17.5"));
        m_app->clipboard.content = QStringLiteral("20 21 stray 22");
        select(editor, 2, 1, 2, 3);
        // Three cells are selected for four tokens: the first two take 20 and 21, and the third
        // keeps its 19.
        editor->pasteCells(false);
        QCOMPARE(QString::fromStdString(editor->grid().cell(2, 1)), QStringLiteral("20"));
        QCOMPARE(QString::fromStdString(editor->grid().cell(2, 2)), QStringLiteral("21"));
        QCOMPARE(QString::fromStdString(editor->grid().cell(2, 3)), QStringLiteral("19")); // kept
        // No s.txt file appears in the test directory, so the copy went through the clipboard
        // service alone.
        QVERIFY(QDir(m_app->dir.path()).entryList({"s.txt"}).isEmpty());
    }

    void unsavedChangesAreNeverDroppedSilently() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("rev_limiter_rpm");
        select(editor, 0, 0, 0, 0);
        editor->findChild<QAction*>("add_button")->trigger();
        QVERIFY(editor->hasUnsavedChanges());

        // Cancel keeps the window, and the main window too.
        m_app->dialogs.saveAnswers = {Dialogs::SaveChoice::Cancel, Dialogs::SaveChoice::Cancel};
        QVERIFY(!m_main->closeAll());
        QCOMPARE(m_main->dataEditors().size(), 1);
        QVERIFY(!m_main->close());
        QCOMPARE(m_main->dataEditors().size(), 1);
        // Two prompts in all, one for each refused close.
        QCOMPARE(m_app->dialogs.callsOf("askSave").size(), 2);

        // Open Binary into the same window asks as well.
        m_app->dialogs.openAnswers = {home("bins/eec4_a9l.bin")};
        m_app->dialogs.saveAnswers = {Dialogs::SaveChoice::Cancel};
        // Opening another binary into the same window prompts as well, and Cancel keeps the edit.
        editor->openBinary();
        QVERIFY(editor->hasUnsavedChanges());

        // Save writes into the bins folder and closes.
        m_app->dialogs.saveAnswers = {Dialogs::SaveChoice::Save};
        QVERIFY(m_main->closeAll());
        // Polled, since the sub-windows may be removed only after the close call has returned.
        QTRY_COMPARE(m_main->mdiArea()->subWindowList().size(), 0);
        QFile saved(home("bins/eec4_a9l.bin"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QFile original(kExamples + "/bins/eec4_a9l.bin");
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The saved file now differs from the example, so Save wrote the edit into bins/.
        QVERIFY(saved.readAll() != original.readAll());
    }

    void discardClosesWithoutWriting() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("rev_limiter_rpm");
        select(editor, 0, 0, 0, 0);
        editor->findChild<QAction*>("subtract_button")->trigger();
        m_app->dialogs.saveAnswers = {Dialogs::SaveChoice::Discard};
        QVERIFY(m_main->closeAll());
        QTRY_COMPARE(m_main->mdiArea()->subWindowList().size(), 0);
        QFile saved(home("bins/eec4_a9l.bin"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QFile original(kExamples + "/bins/eec4_a9l.bin");
        QVERIFY(original.open(QIODevice::ReadOnly));
        // With Discard the copy in bins/ keeps the example's exact bytes.
        QCOMPARE(saved.readAll(), original.readAll());
    }

    void theStatusLineOutlivesAToolBarHint() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("spark_base_table");
        const QString line = editor->statusText();
        QVERIFY(line.startsWith("  spark_base_table  addr="));
        // What hovering a tool bar button sends, then what leaving it sends.
        QStatusTipEvent hover(QStringLiteral("Add to selected cells"));
        QApplication::sendEvent(editor, &hover);
        // An empty status tip, as a leaving hover sends, must give the tag line back rather than
        // clear it.
        QStatusTipEvent leave{QString()};
        QApplication::sendEvent(editor, &leave);
        QCOMPARE(editor->statusText(), line);
        QVERIFY(editor->findChild<QLabel*>("status_line")->isVisibleTo(editor));
    }

    void theAmountArrowsStepFromWhatWasTyped() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        auto* amount = editor->findChild<QLineEdit*>("numeric_data");
        amount->setFocus();
        amount->selectAll();
        // The typed 5 replaces the starting 2 because the text was selected first.
        QTest::keyClicks(amount, "5");
        auto* up = editor->findChild<QToolButton*>("numeric_up");
        auto* down = editor->findChild<QToolButton*>("numeric_down");
        QTest::mouseClick(up, Qt::LeftButton);
        // From the typed 5, one up gives 7 and two downs give 3; from 999.5 one up gives 1000, not
        // 1001.5.
        QCOMPARE(amount->text(), QStringLiteral("7"));
        QTest::mouseClick(down, Qt::LeftButton);
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(amount->text(), QStringLiteral("3"));
        amount->selectAll();
        QTest::keyClicks(amount, "999.5");
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(amount->text(), QStringLiteral("1000"));
    }

    void definitionSaveAsOffersTheDefinitionFilter() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        QAction* saveAs = nullptr;
        // The action is looked for in the Definitions menu of the menu bar first, then anywhere
        // under the editor.
        for (QAction* top : editor->menuBar()->actions())
            if (top->menu() && top->text() == QLatin1String("Definitions"))
                saveAs = top->menu()->findChild<QAction*>("DefinitionSaveAs1");
        if (!saveAs)
            saveAs = editor->findChild<QAction*>("DefinitionSaveAs1");
        QVERIFY(saveAs);
        m_app->dialogs.saveFileAnswers = {home("definitions/copy")};
        saveAs->trigger();
        const auto calls = m_app->dialogs.callsOf("save");
        QCOMPARE(calls.size(), 1);
        // The save dialog gets both filters, with index 1, the definition filter, preselected.
        QCOMPARE(calls[0].text, QStringLiteral("EEC Binary File|*.BIN|Definition File|*.DEF"));
        QCOMPARE(calls[0].selectedFilter, 1);
        // The answer "copy" has no extension, and the file written is copy.DEF.
        QVERIFY(QFile::exists(home("definitions/copy.DEF")));
    }

    void thisTagToLevelActsOnTheTagSelectedInTheTree() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        QTreeWidget* tree = editor->tree();
        const DefFile& def = editor->document().definition();
        // The row index of the tag in the definition grid, used below to read its LEVEL cell.
        const int row = def.FindTagByName("spark_base_table");
        tree->setCurrentItem(
            tree->findItems("spark_base_table", Qt::MatchExactly | Qt::MatchRecursive).first());
        // A category node selected: no tag is "this tag", whatever the grid shows.
        tree->setCurrentItem(tree->topLevelItem(0));
        // A copy of the whole definition grid, to prove the action changed nothing while a
        // category was selected.
        const TextGrid before = def.cells();
        editor->findChild<QAction*>("this_tag_level_3")->trigger();
        QVERIFY(def.cells() == before);
        tree->setCurrentItem(
            tree->findItems("spark_base_table", Qt::MatchExactly | Qt::MatchRecursive).first());
        editor->findChild<QAction*>("this_tag_level_3")->trigger();
        // With the tag selected in the tree, its LEVEL cell becomes "3".
        QCOMPARE(def.cell(row, colLEVEL), std::string("3"));
    }

    void blockSizeMessagesShowInTheMessageLabel() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("spark_base_table");
        QFile block(home("short.blk"));
        QVERIFY(block.open(QIODevice::WriteOnly));
        // Ten bytes of 0x04, fewer than the spark table spans.
        block.write(QByteArray(10, char(4)));
        block.close();
        m_app->dialogs.openAnswers = {home("short.blk")};
        editor->findChild<QAction*>("load_block_button")->trigger();
        QVERIFY2(editor->messageText().startsWith(
                     "You are reading in a data block smaller than the field you"),
                 qPrintable(editor->messageText()));
        // The short block produces two device messages, the first of which is shown in the message
        // label.
        QCOMPARE(editor->deviceMessages().size(), 2);
    }

    // A bin that is not all its own says so where the editor's messages go: an empty file,
    // opened through File > Open and linked to a definition as a person does, shows only
    // erased padding.
    void anEmptyBinSaysEveryValueComesFromPadding() {
        QFile empty(home("bins/empty.bin"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // Choice 0 accepts linking a definition; the open answers are taken in order, the bin
        // first and then A9L.def.
        m_app->dialogs.chooseAnswers = {0}; // OK: link a definition
        m_app->dialogs.openAnswers = {home("bins/empty.bin"), home("definitions/A9L.def")};
        // "Edit3" is the object name of the File menu's open action.
        QAction* open = test::menuAction(m_main.get(), QStringLiteral("File"), "Edit3");
        QVERIFY(open);
        open->trigger();
        DataEditorWindow* editor = m_main->lastDataEditor();
        QVERIFY(editor);
        QVERIFY2(editor->messageText().contains(QStringLiteral(
                     "the file holds 0 bytes: every value shown comes from padding")),
                 qPrintable(editor->messageText()));
    }

    void aWholeBinOpensWithoutAPaddingWarning() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        QVERIFY(editor);
        QVERIFY2(!editor->messageText().contains(QStringLiteral("padding")) &&
                     !editor->messageText().contains(QStringLiteral("not recognised")),
                 qPrintable(editor->messageText()));
    }

    void aTagNamedInWindowsAnsiCanBeSelected() {
        const QString def = home("definitions/A9L.def");
        // Owner read and write are set so SaveDefFile can rewrite the copied definition.
        QFile::setPermissions(def, QFile::ReadOwner | QFile::WriteOwner);
        auto read = readDefinitionFile(def.toStdString());
        QVERIFY(read.ok());
        std::vector<std::string> row(kDefColumnCount);
        // The literal is split because a single "\xB0f" would be read as one hex escape taking the
        // f as well.
        row[colNAME] = "ect_\xB0"
                       "f";
        row[colADDR] = "6C04";
        row[colSIZE] = "2";
        row[colROWS] = "1";
        row[colCOLS] = "1";
        row[colROW_UNITS] = "\xB0"
                            "F";
        row[colTYPE] = "Scalar";
        row[colXMULT] = "1.8";
        read->cells().appendRow(row);
        QVERIFY(SaveDefFile(*read, def.toStdString()).ok());
        DataEditorWindow* editor = open("eec4_a9l.bin");
        // The raw byte 0xB0 in the definition shows in the tree as U+00B0.
        const auto found = editor->tree()->findItems(QStringLiteral("ect_\u00B0f"),
                                                     Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        editor->tree()->setCurrentItem(found.first());
        // The tag's own name keeps the raw byte, not the converted text.
        QCOMPARE(editor->currentTag().name, std::string("ect_\xB0"
                                                        "f"));
        QVERIFY(editor->statusText().startsWith(QStringLiteral("  ect_\u00B0f  addr=6C04")));
    }

    void aNewDefinitionWindowOutlivesTheDataEditorItCameFrom() {
        QPointer<DataEditorWindow> editor = open("eec4_a9l.bin");
        // The new definition window is opened from the data editor's definition editor, and
        // another New is opened from it in turn.
        QPointer<DefinitionEditorWindow> fresh = editor->showDefinitionEditor(false)->openNew();
        QVERIFY(fresh);
        // A New opened from that New belongs to the main window too.
        QPointer<DefinitionEditorWindow> second = fresh->openNew();
        QVERIFY(second);
        m_app->dialogs.saveAnswers = {Dialogs::SaveChoice::Discard};
        // Closing all editors with Discard removes the data editor while both definition windows
        // stay open.
        QVERIFY(m_main->closeAll());
        QTRY_VERIFY(editor.isNull());
        QVERIFY(fresh && second);

        // Its rows are saved as typed, and the save reopens the editors showing the file.
        const QString def = home("definitions/A9L.def");
        QVERIFY(fresh->loadDefinition(def));
        open("eec4_a9l.bin");
        QPointer<DataEditorWindow> showing = m_main->lastDataEditor();
        fresh->show();
        fresh->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fresh));
        QWidget* cell =
            test::typeIntoCell(fresh->tagGrid(), 1, colROW_UNITS, QStringLiteral("kelvin"));
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_S, Qt::ControlModifier);
        auto saved = readDefinitionFile(def.toStdString());
        QVERIFY(saved.ok());
        QCOMPARE(saved->cell(1, colROW_UNITS), std::string("kelvin"));
        // The data editor that showed A9L.def goes away after the save, and a reopened one takes
        // its place, so the count stays 1.
        QTRY_VERIFY(showing.isNull());
        QCOMPARE(m_main->dataEditors().size(), 1);
        // They close with the main window.
        QVERIFY(m_main->close());
        // The definition windows opened with New still close with the main window.
        QTRY_VERIFY(fresh.isNull() && second.isNull());
    }

    void linkingANormalizerRefreshesThisTreeAndReopensTheOthers() {
        // Two data editors on the same bin, so both show A9L.def.
        QPointer<DataEditorWindow> other = open("eec4_a9l.bin");
        QPointer<DataEditorWindow> editor = open("eec4_a9l.bin");
        editor->showTag("x_spark_rpm");
        auto* popup = editor->findChild<QMenu*>("grid_popup");
        QVERIFY(popup);
        QAction* link = nullptr;
        for (QAction* action : popup->actions())
            if (action->text() == QLatin1String("Link this x_normalizer to a table"))
                link = action;
        QVERIFY(link && link->menu());
        QAction* table = nullptr;
        for (QAction* action : link->menu()->actions())
            if (action->text() == QLatin1String("fuel_open_loop_table"))
                table = action;
        QVERIFY(table);
        // Choosing the table writes the link into the definition file at once.
        table->trigger();
        // Saved, and this window's tree shows the new normalizer under the table.
        auto saved = readDefinitionFile(home("definitions/A9L.def").toStdString());
        QVERIFY(saved.ok());
        // The table's ROW_LABEL cell in the saved file now holds "7430".
        QCOMPARE(saved->cell(saved->FindTagByName("fuel_open_loop_table"), colROW_LABEL),
                 std::string("7430"));
        const auto item = editor->tree()->findItems("fuel_open_loop_table",
                                                    Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(item.size(), 1);
        QVERIFY(childTexts(item.first()).contains("x_spark_rpm"));
        QCOMPARE(QString::fromStdString(editor->currentTag().name), QStringLiteral("x_spark_rpm"));
        // The other window showing the definition is opened again from the file.
        QTRY_VERIFY(other.isNull());
        QVERIFY(!editor.isNull());
        QCOMPARE(m_main->dataEditors().size(), 2);
    }

    void savingTheDefinitionReopensTheEditorsThatShowIt() {
        QPointer<DataEditorWindow> editor = open("eec4_a9l.bin");
        QPointer<DataEditorWindow> other = open("eec5_two_bank.bin");
        editor->showTag("rev_limiter_rpm");
        select(editor, 0, 0, 0, 0);
        // An unsaved edit, so reopening this editor has to ask first.
        editor->findChild<QAction*>("add_button")->trigger();
        DefinitionEditorWindow* defEditor = editor->showDefinitionEditor(false);
        QCOMPARE(defEditor->windowTitle(), home("definitions/A9L.def"));
        // The tag rows are shared: a rename in the editor is the data editor's too.
        defEditor->definition().cells().setCell(1, colNAME, "x_fuel_ect_renamed");
        QCOMPARE(editor->document().definition().cell(1, colNAME),
                 std::string("x_fuel_ect_renamed"));

        m_app->dialogs.saveAnswers = {Dialogs::SaveChoice::Discard};
        QVERIFY(defEditor->save());
        QTRY_VERIFY(editor.isNull());
        // Exactly one save prompt, answered Discard, for the editor with the edit.
        QCOMPARE(m_app->dialogs.callsOf("askSave").size(), 1);
        QVERIFY(!other.isNull()); // another definition: left alone
        QCOMPARE(m_main->dataEditors().size(), 2);
        // The reopened editor opens the same bin and has the renamed tag in its tree.
        DataEditorWindow* reopened = m_main->lastDataEditor();
        QCOMPARE(reopened->binPath(), home("bins/eec4_a9l.bin"));
        QVERIFY(!reopened->tree()
                     ->findItems("x_fuel_ect_renamed", Qt::MatchExactly | Qt::MatchRecursive)
                     .isEmpty());
    }

    void cancelKeepsAnEditorThatTheDefinitionSaveWouldReopen() {
        QPointer<DataEditorWindow> editor = open("eec4_a9l.bin");
        editor->showTag("rev_limiter_rpm");
        select(editor, 0, 0, 0, 0);
        editor->findChild<QAction*>("add_button")->trigger();
        m_app->dialogs.saveAnswers = {Dialogs::SaveChoice::Cancel};
        // The definition save itself still succeeds when the prompt is cancelled.
        QVERIFY(editor->showDefinitionEditor(true)->save());
        QTRY_COMPARE(m_app->dialogs.callsOf("askSave").size(), 1);
        QVERIFY(!editor.isNull());
        // With Cancel the editor is neither closed nor reopened, and it keeps its unsaved edit.
        QVERIFY(editor->hasUnsavedChanges());
    }
};

QTEST_MAIN(DataEditorTest)
#include "DataEditorTest.moc"
