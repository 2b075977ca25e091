/*
 * Drives the definition editor window through Qt Test. Each slot gets a fresh test application
 * with faked dialogs, clipboard and settings store, all inside a temporary home folder. The slots
 * act on the window through named actions, keystrokes, delegates and direct calls. Helpers in the
 * anonymous namespace write definition files to disk, either as the raw container or through
 * SaveDefFile, and read them back so the window can be compared with the file. Dialog answers are
 * queued on the fake before the action that asks for them, and the recorded calls are then checked
 * for caption, filter, folder and count.
 */
#include "defeditor/DefinitionEditorWindow.h"
#include "defeditor/TagCellDelegate.h"
#include "defeditor/TagGridModel.h"
#include "gui/AppContext.h"
#include "support/FakeServices.h"
#include "support/MenuAction.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"
#include "widgets/GridView.h"

#include "defs/DefFile.h"
#include "defs/LinkList.h"
#include "defs/PlainContainer.h"
#include "settings/MemorySettingsStore.h"
#include "util/FileIO.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace calvane;

namespace {

using Tag = std::pair<const char*, const char*>; // NAME, ADDR

// Row 0 is not written here and names() also starts at row 1, so tag i goes to row i + 1. The grid
// is resized to tags.size() + 1 rows and kDefColumnCount columns, and only NAME and ADDR are
// filled. The pointers in each Tag must stay valid for the whole call.
void fillTags(DefFile& def, const std::vector<Tag>& tags) {
    TextGrid& grid = def.cells();
    grid.resize(static_cast<int>(tags.size()) + 1, kDefColumnCount);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        grid.setCell(static_cast<int>(i) + 1, colNAME, tags[i].first);
        grid.setCell(static_cast<int>(i) + 1, colADDR, tags[i].second);
    }
}

// Writes the bytes exactly as given, with no encoding step. A QVERIFY inside a helper records the
// failed open and returns from this helper only, so the calling test carries on.
void writeBytes(const QString& path, const Bytes& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// A definition in the plain container, as files from elsewhere arrive.
void writePlainDefinition(const QString& path, const std::vector<Tag>& tags) {
    DefFile def;
    fillTags(def, tags);
    // The cells go straight through encodeContainer and bypass SaveDefFile, so the file lacks the
    // prefix that isScrambled looks for; openLoadsAPlainDefinitionAndScramblesIt checks this
    // before opening.
    writeBytes(path, encodeContainer(def.cells()));
}

// Writes through SaveDefFile rather than the raw container, which gives the form that later loads
// treat as already scrambled.
void writeScrambledDefinition(const QString& path, const std::vector<Tag>& tags) {
    DefFile def;
    fillTags(def, tags);
    QVERIFY(SaveDefFile(def, path.toStdString()).ok());
}

// True only when the file opens and its first seven bytes are exactly "CALVANE". A missing or
// shorter file counts as not scrambled.
bool isScrambled(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(7) == "CALVANE";
}

// A failed load only logs a warning and returns the DefFile as LoadDefFile left it, so the
// caller's comparisons are what report the failure.
DefFile readDefinition(const QString& path) {
    DefFile def;
    const auto loaded = LoadDefFile(def, path.toStdString());
    if (!loaded)
        qWarning("%s", loaded.message().c_str());
    return def;
}

// Same pattern as readDefinition: on failure the message is logged and the list is returned as
// LoadLinkList left it.
DefLinkList readLinks(const QString& path) {
    DefLinkList links;
    const Status loaded = links.LoadLinkList(path.toStdString());
    if (!loaded)
        qWarning("%s", loaded.message().c_str());
    return links;
}

// Collects NAME from row 1 to the last row and skips title row 0. An emptied cell still adds an
// empty string, so a cleared tag row shows up as "" in the list.
QStringList names(const DefFile& def) {
    QStringList out;
    for (int r = 1; r < def.cells().rowCount(); ++r)
        out << QString::fromStdString(def.cell(r, colNAME));
    return out;
}

} // namespace

// Each private slot is one test and runs between init and cleanup. The private helpers all act on
// m_window, so most slots call startWindow or build a window first.
class DefinitionEditorTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init for every slot. It owns the temporary folder, the fake dialogs, clipboard
    // and settings store, and the context that each window is built from.
    std::unique_ptr<test::TestApp> m_app;
    // Null until startWindow or a test builds a window. cleanup resets it before m_app because the
    // window was constructed from m_app->context.
    std::unique_ptr<DefinitionEditorWindow> m_window;

    // Absolute path of name inside the test's temporary folder. Slashes in name address subfolders
    // such as definitions and bins.
    QString home(const QString& name) const { return m_app->dir.filePath(name); }
    // The link list path that a window uses when no DefinitionFileName setting is stored.
    // startsEmptyOnTopWithTheLinkListCreated shows that the file exists once a window has started.
    QString linkFile() const { return home("eec_def.cfg"); }

    // Assigning to m_window destroys any earlier window. A second call in one test, as in
    // deleteLinkEmptiesASingleLinkAndRemovesOneOfSeveral, therefore gets a window that reads the
    // link list afresh from disk.
    DefinitionEditorWindow& startWindow() {
        m_window = std::make_unique<DefinitionEditorWindow>(m_app->context);
        return *m_window;
    }
    // Types into the cell editor of (row, col) and presses Return, as a user edits a cell.
    static void typeCell(DefinitionEditorWindow* window, GridView* grid, int row, int col,
                         const QString& text) {
        // Key events go to the focused widget, so the window is shown and must become active
        // before typing. The QVERIFY calls here return from this helper only.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* editor = test::typeIntoCell(grid, row, col, text);
        QVERIFY(editor);
        // Return commits the editor's text to the model. cellEditsUndoAndRedo shows that each
        // commit adds one entry to the undo stack.
        QTest::keyClick(editor, Qt::Key_Return);
    }
    void setTags(const std::vector<Tag>& tags) {
        // Writes straight into the window's DefFile, so the model and the undo stack are bypassed.
        // refreshFromHolder then makes the grid show the new rows.
        fillTags(m_window->definition(), tags);
        m_window->refreshFromHolder();
    }
    std::string cell(int row, int col) const {
        // Reads the DefFile, not the model, so assertions see what a save would write. Row 0 holds
        // the column titles.
        return m_window->definition().cell(row, DefColumn(col));
    }
    // Model indexes use the same row numbers as the DefFile, including title row 0.
    QModelIndex index(int row, int col) const { return m_window->tagModel()->index(row, col); }
    void select(int top, int left, int bottom, int right) {
        QItemSelectionModel* model = m_window->tagGrid()->selectionModel();
        // The current index moves without touching the selection (NoUpdate), and then the
        // rectangle replaces any earlier selection. Commands that act at the current cell
        // therefore start at the top-left corner of the rectangle.
        model->setCurrentIndex(index(top, left), QItemSelectionModel::NoUpdate);
        model->select(QItemSelection(index(top, left), index(bottom, right)),
                      QItemSelectionModel::ClearAndSelect);
    }
    bool trigger(const char* name) {
        // Actions are looked up by object name among the window's children. A missing name logs a
        // warning and returns false, so QVERIFY(trigger(...)) fails instead of passing silently.
        auto* action = m_window->findChild<QAction*>(QString::fromLatin1(name));
        if (!action) {
            qWarning("no action %s", name);
            return false;
        }
        action->trigger();
        return true;
    }
    QString tabText(int page) const { return m_window->pages()->tabText(page); }
    // The fake dialog service lists every dialog that no queued answer covered, and the failure
    // text names them.
    void noUnexpectedDialogs() {
        QVERIFY2(m_app->dialogs.unexpected.isEmpty(),
                 qPrintable(m_app->dialogs.unexpected.join(", ")));
    }

private slots:
    void init() {
        // Each slot starts from a new application object with its own folder, so files and
        // settings written by one slot are not seen by the next.
        m_app = std::make_unique<test::TestApp>();
        QVERIFY(m_app->dir.isValid());
    }
    void cleanup() {
        // The window goes before the application because the window was built from m_app->context.
        m_window.reset();
        m_app.reset();
    }

    void startsEmptyOnTopWithTheLinkListCreated() {
        startWindow();
        // A window built without a holder uses the fixed title as its caption, stays on top and is
        // a top-level window.
        QCOMPARE(m_window->windowTitle(), QStringLiteral("DEFINITION FILE EDITOR"));
        QVERIFY(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(m_window->isWindow());
        QCOMPARE(tabText(0), QStringLiteral("Tags"));
        // R - 1: the blank link row of a fresh list counts.
        QCOMPARE(tabText(1), QStringLiteral("Link Files[1]"));
        // The link list file is on disk right after construction and holds a title row and one
        // blank row.
        QCOMPARE(readLinks(linkFile()).table().rowCount(), 2);
        // The title row plus one empty tag row.
        QCOMPARE(m_window->tagModel()->rowCount(), 2);
        // 289 is the width each link column gets when the store holds no GridBinWidth or
        // GridDefWidth; saveOfTheLinkPageWritesListAndSettingsThenCloses shows stored widths
        // taking over.
        QCOMPARE(m_window->linkGrid()->columnWidth(0), 289);
        QCOMPARE(m_window->linkGrid()->columnWidth(1), 289);
        // The step box starts at 1, and the progress bar stays hidden until a sort runs.
        QCOMPARE(m_window->stepBox()->currentText(), QStringLiteral("1"));
        QVERIFY(m_window->progressBar()->isHidden());
        m_window->showLinksPage();
        QCOMPARE(m_window->pages()->currentIndex(), 1);
        m_window->showTagsPage();
        QCOMPARE(m_window->pages()->currentIndex(), 0);
        noUnexpectedDialogs();
    }

    void cellEditsUndoAndRedo() {
        startWindow();
        TagGridModel* model = m_window->tagModel();
        // Two committed edits make two undo entries: the NAME edit first, then the ADDR edit on
        // top.
        typeCell(m_window.get(), m_window->tagGrid(), 1, colNAME, "alpha");
        typeCell(m_window.get(), m_window->tagGrid(), 1, colADDR, "1000");
        // The title row is the header: F2 on it opens no editor to type into.
        QVERIFY(!test::typeIntoCell(m_window->tagGrid(), 0, colNAME, "header"));
        // The title cell keeps "NAME", and the refused header edit adds no third entry.
        QCOMPARE(cell(0, colNAME), std::string("NAME"));
        QCOMPARE(m_window->undoStack()->count(), 2);

        // Undo pops the newest entry, the ADDR edit, and leaves NAME in place. The model's display
        // follows the DefFile.
        QVERIFY(trigger("EditUndo"));
        QCOMPARE(cell(1, colADDR), std::string());
        QCOMPARE(cell(1, colNAME), std::string("alpha"));
        QCOMPARE(model->data(index(1, colADDR), Qt::DisplayRole).toString(), QString());
        // The toolbar button steps the same history.
        auto* undoButton = m_window->findChild<QAction*>("undo_button");
        QVERIFY(undoButton);
        QCOMPARE(undoButton->toolTip(),
                 QStringLiteral("Undo last edit change; does not undo delete or cut actions"));
        // The button and the EditUndo action share one stack, so this pops the NAME edit.
        undoButton->trigger();
        QCOMPARE(cell(1, colNAME), std::string());

        // Redo replays the edits in their original order: NAME first, then ADDR.
        QVERIFY(trigger("EditRedo"));
        QCOMPARE(cell(1, colNAME), std::string("alpha"));
        QVERIFY(trigger("EditRedo"));
        QCOMPARE(cell(1, colADDR), std::string("1000"));

        // Rows that move take the history with them: positions in it no longer hold.
        m_window->sortByColumn(colNAME);
        QVERIFY(!m_window->undoStack()->canUndo());

        // Free-text columns get the ordinary line editor.
        QWidget* editor = m_window->tagGrid()->itemDelegate()->createEditor(
            m_window->tagGrid()->viewport(), QStyleOptionViewItem(), index(1, colNAME));
        // NAME gets a plain editor, not a combo box. The pick-list columns in
        // pickListEditorsStoreCodes get combo boxes.
        QVERIFY(editor);
        QVERIFY(!qobject_cast<QComboBox*>(editor));
        // The editor was created outside any editing session, so the test deletes it itself.
        delete editor;
    }

    // Each row gives a column, the text picked in its combo box, the code written into the cell,
    // and the full list of items the box must offer, in order. Size choices store the byte count.
    // Sign choices store 0 for Unsigned and 1 for Signed. TYPE stores the chosen text itself.
    void pickListEditorsStoreCodes_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("offered");
        const QStringList sizes{"1 Byte", "2 Bytes"};
        const QStringList signs{"Unsigned", "Signed"};
        QTest::newRow("size 1") << int(colSIZE) << "1 Byte"
                                << "1" << sizes;
        QTest::newRow("size 2") << int(colSIZE) << "2 Bytes"
                                << "2" << sizes;
        QTest::newRow("xsign unsigned") << int(colXSIGN) << "Unsigned"
                                        << "0" << signs;
        QTest::newRow("xsign signed") << int(colXSIGN) << "Signed"
                                      << "1" << signs;
        QTest::newRow("ysign signed") << int(colYSIGN) << "Signed"
                                      << "1" << signs;
        QTest::newRow("type") << int(colTYPE) << "Function"
                              << "Function" << QStringList{"Scalar", "Table", "Function"};
        // Label columns store the chosen tag's ADDR: x_0030_tp gets 2C30 from the setTags call in
        // the test. With those four tags, ROW_LABEL offers the two x_ names and COL_LABEL offers
        // the one y_ name.
        QTest::newRow("row label is an address")
            << int(colROW_LABEL) << "x_0030_tp"
            << "2C30" << QStringList{"x_0010_rpm", "x_0030_tp"};
        QTest::newRow("col label is an address") << int(colCOL_LABEL) << "y_0020_load"
                                                 << "2B20" << QStringList{"y_0020_load"};
    }
    void pickListEditorsStoreCodes() {
        QFETCH(int, column);
        QFETCH(QString, choice);
        QFETCH(QString, stored);
        QFETCH(QStringList, offered);
        startWindow();
        // Row 1 is the tag being edited. The other three rows supply the label choices and the
        // ADDR values those choices must store.
        setTags({{"table_a", "2000"},
                 {"x_0010_rpm", "2A10"},
                 {"y_0020_load", "2B20"},
                 {"x_0030_tp", "2C30"}});
        QAbstractItemDelegate* delegate = m_window->tagGrid()->itemDelegate();
        const QModelIndex target = index(1, column);

        // The delegate is called directly, so no view interaction is involved.
        QWidget* editor =
            delegate->createEditor(m_window->tagGrid()->viewport(), QStyleOptionViewItem(), target);
        auto* box = qobject_cast<QComboBox*>(editor);
        QVERIFY(box);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // The order of the items matters as well as their set.
        QCOMPARE(items, offered);
        // findText returns -1 when the choice is missing, and the next check catches that.
        box->setCurrentIndex(box->findText(choice));
        QVERIFY(box->currentIndex() >= 0);
        // setModelData writes through the model, so the change lands on the undo stack.
        delegate->setModelData(box, m_window->tagModel(), target);
        QCOMPARE(QString::fromStdString(cell(1, column)), stored);
        QVERIFY(m_window->undoStack()->canUndo());

        // Opening the editor again shows the choice that the stored code stands for.
        box->setCurrentIndex(-1);
        // setEditorData maps the stored code back to its item, for example "1" in XSIGN becomes
        // Signed.
        delegate->setEditorData(box, target);
        QCOMPARE(box->currentText(), choice);
        // No pick leaves the cell alone.
        box->setCurrentIndex(-1);
        delegate->setModelData(box, m_window->tagModel(), target);
        // Index -1 means nothing was picked, so the cell keeps its earlier code and is not
        // cleared.
        QCOMPARE(QString::fromStdString(cell(1, column)), stored);
        delete editor;
    }

    void openLoadsAPlainDefinitionAndScramblesIt() {
        const QString path = home("definitions/plain.def");
        // The file is written by encodeContainer, so it has no scramble prefix.
        writePlainDefinition(path, {{"one", "0100"}, {"two", "0200"}, {"three", "0300"}});
        QVERIFY(!isScrambled(path));
        startWindow();
        // Both signals are watched, to tell a load apart from a save.
        QSignalSpy loadedSpy(m_window.get(), &DefinitionEditorWindow::definitionLoaded);
        QSignalSpy savedSpy(m_window.get(), &DefinitionEditorWindow::definitionSaved);
        // The queued answer for the open dialog that FileOpen shows.
        m_app->dialogs.openAnswers = {path};
        QVERIFY(trigger("FileOpen"));
        noUnexpectedDialogs();
        QCOMPARE(loadedSpy.size(), 1);
        QCOMPARE(loadedSpy[0][0].toString(), path);
        // The load also rewrites the file (checked below), but that rewrite does not emit
        // definitionSaved.
        QCOMPARE(savedSpy.size(), 0);
        const auto open = m_app->dialogs.callsOf("open");
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0].text,
                 QStringLiteral("Calvane Def Files|*.DEF|QORV XML_RDT AND RDT Files|*.RDT"));
        // The dialog starts in the definitions folder under the home folder.
        QCOMPARE(open[0].folder, home("definitions"));
        // A plain definition loads without any message.
        QVERIFY(m_app->dialogs.callsOf("message").isEmpty());
        QCOMPARE(m_window->windowTitle(), path);
        // Tags[3] counts three tags, while the model has four rows including the title.
        QCOMPARE(tabText(0), QStringLiteral("Tags[3]"));
        QCOMPARE(names(m_window->definition()), (QStringList{"one", "two", "three"}));
        QCOMPARE(m_window->tagModel()->rowCount(), 4);
        QCOMPARE(m_window->lastLoadedPath(), path);
        // The load rewrote the file on disk in scrambled form, and reading it back gives the same
        // names.
        QVERIFY(isScrambled(path));
        QCOMPARE(names(readDefinition(path)), (QStringList{"one", "two", "three"}));
    }

    void openThatCorrectsNamesSavesAndReportsTheSave() {
        const QString path = home("definitions/names.def");
        // Stored with the misspelling "axel", already in scrambled form.
        writeScrambledDefinition(path, {{"rear_axel_ratio", "0100"}, {"plain", "0200"}});
        startWindow();
        QSignalSpy saved(m_window.get(), &DefinitionEditorWindow::definitionSaved);
        // The load corrects the name both in the window and in the file. Unlike the
        // plain-to-scrambled rewrite above, this rewrite emits definitionSaved with the file's
        // path.
        QVERIFY(m_window->loadDefinition(path));
        QCOMPARE(names(m_window->definition()), (QStringList{"rear_axle_ratio", "plain"}));
        QCOMPARE(names(readDefinition(path)), (QStringList{"rear_axle_ratio", "plain"}));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0][0].toString(), path);
    }

    void keyboardShortcutsReachTheCommands() {
        startWindow();
        setTags({{"a", "0100"}, {"b", "0200"}});
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTableView* grid = m_window->tagGrid();
        // Shortcuts are sent to the focused grid, as a user pressing keys in the table would.
        grid->setFocus();

        // Ctrl+A selects every cell of both tag rows, which is 2 × kDefColumnCount indexes, and
        // none in title row 0.
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 2 * kDefColumnCount);
        for (const QModelIndex& i : selected)
            QVERIFY(i.row() >= 1); // the title row is not a tag

        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // Copy writes tab-separated cells beginning with the first tag's NAME and ADDR; the rest
        // of the row follows.
        QVERIFY(m_app->clipboard.content.startsWith(QStringLiteral("a\t0100\t")));

        typeCell(m_window.get(), m_window->tagGrid(), 2, colNAME, "edited");
        QCOMPARE(cell(2, colNAME), std::string("edited"));
        // Ctrl+Z and Ctrl+Y reach the same undo stack as the menu actions.
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(2, colNAME), std::string("b"));
        QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(cell(2, colNAME), std::string("edited"));

        // With no file loaded, Ctrl+S asks for a name and the empty answer cancels it. The empty
        // open answer cancels Ctrl+O in the same way, and each shortcut shows exactly one dialog.
        m_app->dialogs.saveFileAnswers = {QString()};
        QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
        m_app->dialogs.openAnswers = {QString()};
        QTest::keyClick(grid, Qt::Key_O, Qt::ControlModifier);
        noUnexpectedDialogs();
        QCOMPARE(m_app->dialogs.callsOf("save").size(), 1);
        QCOMPARE(m_app->dialogs.callsOf("open").size(), 1);
    }

    void titlesStayAboveTheRowsWhenTheyScroll() {
        startWindow();
        std::vector<Tag> many;
        std::vector<std::string> keep;
        // All 200 strings are built before any c_str() is taken. Pushing into keep afterwards
        // could move the strings and leave the pointers in many dangling.
        for (int i = 0; i < 200; ++i)
            keep.push_back("tag" + std::to_string(i));
        for (const std::string& name : keep)
            many.push_back({name.c_str(), "0100"});
        setTags(many);
        // A window 400 pixels high shows only part of 201 rows, so scrolling is needed.
        m_window->resize(700, 400);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        for (QTableView* grid : {static_cast<QTableView*>(m_window->tagGrid()),
                                 static_cast<QTableView*>(m_window->linkGrid())}) {
            // In both grids row 0 holds the titles and is hidden, and the horizontal header shows
            // them instead.
            QVERIFY(grid->isRowHidden(0));
            QVERIFY(!grid->horizontalHeader()->isHidden());
        }
        QHeaderView* header = m_window->tagGrid()->horizontalHeader();
        // The header text for a column is its title, such as ROW_UNITS.
        QCOMPARE(header->model()->headerData(colROW_UNITS, Qt::Horizontal).toString(),
                 QStringLiteral("ROW_UNITS"));
        m_window->tagGrid()->scrollToBottom();
        // After scrolling, the first visible row is past row 100, yet the header still sits at the
        // top of the view, one frame width down.
        QVERIFY(m_window->tagGrid()->rowAt(0) > 100);
        QCOMPARE(header->geometry().top(), m_window->tagGrid()->frameWidth());
        // The link grid's header text comes from row 0 of the link table.
        QCOMPARE(m_window->linkGrid()->model()->headerData(0, Qt::Horizontal).toString(),
                 QString::fromStdString(m_window->links().table().cell(0, 0)));
    }

    void windows1252BytesRoundTripUnchanged() {
        const QString path = home("definitions/ansi.DEF");
        // "°" and "µ" as code page 1252 bytes, and 0x81, which the code page leaves unassigned.
        DefFile def;
        // Each literal is split so that the hex escape \xB0 ends before the letter after it.
        // Written as one literal, the escape would swallow a following hex digit such as f or F.
        fillTags(def, {{"ect_\xB0"
                        "f",
                        "0100"},
                       {"b", "0200"}});
        def.cells().setCell(1, colROW_UNITS,
                            "\xB0"
                            "F \xB5s \x81");
        // Saved directly with SaveDefFile, so the bytes on disk are exactly the ones above.
        QVERIFY(SaveDefFile(def, path.toStdString()).ok());
        startWindow();
        QVERIFY(m_window->loadDefinition(path));
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // For display, each byte becomes the Unicode code point of the same value, 0x81 included.
        QCOMPARE(m_window->tagModel()->data(index(1, colNAME), Qt::DisplayRole).toString(),
                 QStringLiteral("ect_\u00B0f"));
        QCOMPARE(m_window->tagModel()->data(index(1, colROW_UNITS), Qt::DisplayRole).toString(),
                 QStringLiteral("\u00B0F \u00B5s \u0081"));
        // An edit of another cell, typed, and Save: the untouched bytes are written as read.
        QWidget* editor =
            test::typeIntoCell(m_window->tagGrid(), 2, colROW_UNITS, QStringLiteral("\u00B0C"));
        // The new text for row 2 is typed and left uncommitted in its editor.
        QVERIFY(editor);
        // Ctrl+S goes to the open editor, and the edit in row 2 is committed and saved.
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        noUnexpectedDialogs();
        const DefFile saved = readDefinition(path);
        // Row 1's bytes come back unchanged, and the typed U+00B0 is stored as the single byte B0.
        QCOMPARE(saved.cell(1, colROW_UNITS), std::string("\xB0"
                                                          "F \xB5s \x81"));
        QCOMPARE(saved.cell(2, colROW_UNITS), std::string("\xB0"
                                                          "C"));
        QCOMPARE(saved.cell(1, colNAME), std::string("ect_\xB0"
                                                     "f"));
    }

    void saveWithACellEditorOpenSavesWhatWasTyped() {
        const QString path = home("definitions/typed.DEF");
        writeScrambledDefinition(path, {{"a", "0100"}, {"b", "0200"}});
        startWindow();
        QVERIFY(m_window->loadDefinition(path));
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        GridView* grid = m_window->tagGrid();
        // The editor is left open with its text not yet committed.
        QWidget* editor = test::typeIntoCell(grid, 2, colNAME, QStringLiteral("renamed_tag"));
        QVERIFY(editor);
        // Ctrl+S goes to the window's Save while the editor still holds the text.
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        noUnexpectedDialogs();
        // After the save, both the model and the file hold the typed text.
        QCOMPARE(cell(2, colNAME), std::string("renamed_tag"));
        QCOMPARE(names(readDefinition(path)), (QStringList{"a", "renamed_tag"}));
        // The save also closed the editor.
        QVERIFY(!grid->openEditor());
    }

    void openOfARefusedFileKeepsTheRowsAndSaysWhy() {
        const QString path = home("definitions/other.RDT");
        // A grid built as TextGrid(3, 18, 1, 0) is encoded under an .RDT name. The message checked
        // below names its 18 columns.
        writeBytes(path, encodeContainer(TextGrid(3, 18, 1, 0)));
        startWindow();
        setTags({{"kept", "0100"}});
        m_app->dialogs.openAnswers = {path};
        QVERIFY(trigger("FileOpen"));
        noUnexpectedDialogs();
        // The refused file leaves the existing tag in place.
        QCOMPARE(names(m_window->definition()), QStringList{"kept"});
        // Caption and counter are set as by any Open.
        QCOMPARE(m_window->windowTitle(), path);
        QCOMPARE(tabText(0), QStringLiteral("Tags[1]"));
        const auto messages = m_app->dialogs.callsOf("message");
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].text.contains(path));
        QVERIFY(messages[0].text.contains("18 columns"));
    }

    void saveWritesTheCaptionPathAndReportsTheLoadedPath() {
        const QString path = home("definitions/a.def");
        writeScrambledDefinition(path, {{"idle", "0100"}});
        startWindow();
        QSignalSpy saved(m_window.get(), &DefinitionEditorWindow::definitionSaved);
        QVERIFY(m_window->loadDefinition(path));
        // A committed edit, so the file on disk is now behind the window.
        typeCell(m_window.get(), m_window->tagGrid(), 1, colNAME, "idle_rpm");

        // The caption holds the loaded path, so FileSave writes there without showing a dialog.
        QVERIFY(trigger("FileSave"));
        QVERIFY(m_app->dialogs.calls.isEmpty());
        QVERIFY(isScrambled(path));
        QCOMPARE(names(readDefinition(path)), QStringList{"idle_rpm"});
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0][0].toString(), path);

        // The answer has no extension. Save As adds .DEF, and copy.DEF becomes the new caption.
        m_app->dialogs.saveFileAnswers = {home("copy")};
        QVERIFY(trigger("FileSaveAs"));
        noUnexpectedDialogs();
        const auto save = m_app->dialogs.callsOf("save");
        QCOMPARE(save.size(), 1);
        // The save dialog offers the loaded file's name in the loaded file's folder.
        QCOMPARE(save[0].text, QStringLiteral("Definition Files|*.DEF|All Files|*.*"));
        QCOMPARE(save[0].folder, home("definitions"));
        QCOMPARE(save[0].fileName, QStringLiteral("a.def"));
        QCOMPARE(m_window->windowTitle(), home("copy.DEF"));
        QVERIFY(isScrambled(home("copy.DEF")));
        QCOMPARE(names(readDefinition(home("copy.DEF"))), QStringList{"idle_rpm"});
        // The holder still last loaded a.def: that is what the editors to refresh show.
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved[1][0].toString(), path);
    }

    void saveBeforeAnyFileAsksForANameAndCancelWritesNothing() {
        startWindow();
        setTags({{"fresh", "0100"}});
        QSignalSpy saved(m_window.get(), &DefinitionEditorWindow::definitionSaved);
        // A snapshot of the definitions folder, to show that a cancelled save writes nothing.
        const QStringList before = QDir(home("definitions")).entryList(QDir::Files);

        // With no file loaded, both Save and Save As ask for a name, and each empty answer
        // cancels.
        m_app->dialogs.saveFileAnswers = {QString()};
        QVERIFY(trigger("FileSave"));
        m_app->dialogs.saveFileAnswers = {QString()};
        QVERIFY(trigger("FileSaveAs"));
        noUnexpectedDialogs();
        QCOMPARE(m_app->dialogs.callsOf("save").size(), 2);
        QCOMPARE(QDir(home("definitions")).entryList(QDir::Files), before);
        // A cancelled save does not fall back to a file named after the caption in the working
        // directory.
        QVERIFY(!QFile::exists(QDir::current().filePath("DEFINITION FILE EDITOR.DEF")));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("DEFINITION FILE EDITOR"));
        QCOMPARE(saved.size(), 0);

        // A save with a name sets the caption to that path and emits definitionSaved once.
        m_app->dialogs.saveFileAnswers = {home("definitions/fresh.def")};
        QVERIFY(trigger("FileSave"));
        noUnexpectedDialogs();
        QCOMPARE(m_window->windowTitle(), home("definitions/fresh.def"));
        QCOMPARE(names(readDefinition(home("definitions/fresh.def"))), QStringList{"fresh"});
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0][0].toString(), QString()); // nothing was loaded into this holder
    }

    void failedSaveNamesTheFile() {
        startWindow();
        QSignalSpy saved(m_window.get(), &DefinitionEditorWindow::definitionSaved);
        // The folders in this path don't exist, so the write fails.
        const QString target = home("no/such/folder/x.DEF");
        m_app->dialogs.saveFileAnswers = {target};
        // saveAs returns false and shows one message naming the target. It keeps the caption and
        // emits nothing.
        QVERIFY(!m_window->saveAs());
        const auto messages = m_app->dialogs.callsOf("message");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.contains(target), qPrintable(messages[0].text));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("DEFINITION FILE EDITOR"));
        QCOMPARE(saved.size(), 0);
    }

    // In decimal, 7FF is 2047, 0FF0 is 4080, 1000 is 4096, 9FFF is 40959 and A000 is 40960, so the
    // tags sort as e, a, b, c, d.
    void headerClickSortsByThatColumn_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("order");
        // ADDR compares as hexadecimal: 7FF before 0FF0 before 1000, 9FFF before A000.
        QTest::newRow("ADDR") << int(colADDR) << QStringList{"e", "a", "b", "c", "d"};
        QTest::newRow("NAME") << int(colNAME) << QStringList{"a", "b", "c", "d", "e"};
    }
    void headerClickSortsByThatColumn() {
        QFETCH(int, column);
        QFETCH(QStringList, order);
        startWindow();
        setTags({{"b", "1000"}, {"a", "0FF0"}, {"d", "A000"}, {"c", "9FFF"}, {"e", "7FF"}});
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTableView* grid = m_window->tagGrid();
        QHeaderView* header = grid->horizontalHeader();
        // Clicks the middle of the column's header section.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                   header->height() / 2));
        // The DefFile rows themselves are reordered, not just the view, and the title row stays at
        // row 0.
        QCOMPARE(names(m_window->definition()), order);
        QCOMPARE(cell(0, colADDR), std::string("ADDR"));
        QCOMPARE(m_window->tagModel()->data(index(1, colNAME), Qt::DisplayRole).toString(),
                 order.first());
    }

    void stepMovesTheSelectedAddresses_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("addr");
        QTest::addColumn<QString>("result");
        // The step text is read as hexadecimal: 0x2000 + 0x10 = 0x2010.
        QTest::newRow("up by hex 10") << "10" << true << "2000"
                                      << "2010";
        // 0xFFF000 + 0x10000 = 0x100F000, which is above 0xFFFFFF, so the address is left as it
        // was.
        QTest::newRow("up past FFFFFF stays") << "10000" << true << "FFF000"
                                              << "FFF000";
        // 0x0001 - 0x1 = 0, and the expected result keeps 0001, so a step down to zero is not
        // applied either.
        QTest::newRow("down to zero stays") << "1" << false << "0001"
                                            << "0001";
        // 0x12 - 1 = 0x11, which is written back with four digits as 0011.
        QTest::newRow("down pads to four digits") << "1" << false << "12"
                                                  << "0011";
        // 0x1A is 26, and 0x100 - 0x1A = 0xE6, which is padded to 00E6.
        QTest::newRow("typed step is hex") << "1A" << false << "0100"
                                           << "00E6";
    }
    void stepMovesTheSelectedAddresses() {
        QFETCH(QString, step);
        QFETCH(bool, up);
        QFETCH(QString, addr);
        QFETCH(QString, result);
        startWindow();
        const std::string a = addr.toStdString();
        // a holds the text that the ADDR pointers of both rows point into.
        setTags({{"first", a.c_str()}, {"second", a.c_str()}, {"untouched", "5000"}});
        m_window->stepBox()->setEditText(step);
        // The selection covers rows 1 and 2 from NAME to SIZE.
        select(1, colNAME, 2, colSIZE);
        QVERIFY(trigger(up ? "step_up_button" : "step_down_button"));
        // Both selected rows' addresses change, while row 3 lies outside the selection and keeps
        // 5000.
        QCOMPARE(QString::fromStdString(cell(1, colADDR)), result);
        QCOMPARE(QString::fromStdString(cell(2, colADDR)), result);
        QCOMPARE(cell(3, colADDR), std::string("5000"));
        QCOMPARE(m_window->tagModel()->data(index(2, colADDR), Qt::DisplayRole).toString(), result);
    }

    void removeRowCommands_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<QStringList>("left");
        // When the popup remove would take the only tag, it empties that tag's cells and keeps the
        // row; the menu command in the third row removes the row outright.
        QTest::newRow("popup empties a single tag")
            << "PopupRemoveSelectedRows" << QStringList{"only"} << 1 << 1 << QStringList{""};
        QTest::newRow("popup removes among several")
            << "PopupRemoveSelectedRows" << QStringList{"a", "b", "c"} << 2 << 3
            << QStringList{"a"};
        QTest::newRow("menu removes a single tag")
            << "EditRemoveSelectedRows" << QStringList{"only"} << 1 << 1 << QStringList{};
        QTest::newRow("menu removes the selection")
            << "EditRemoveSelectedRows" << QStringList{"a", "b", "c"} << 1 << 2 << QStringList{"c"};
        // An unselected removal keeps only the rows from top to bottom.
        QTest::newRow("menu removes the others")
            << "EditRemoveUnselectedRows" << QStringList{"a", "b", "c", "d"} << 2 << 3
            << QStringList{"b", "c"};
        QTest::newRow("popup removes the others")
            << "PopupRemoveUnselectedRows" << QStringList{"a", "b", "c"} << 3 << 3
            << QStringList{"c"};
    }
    void removeRowCommands() {
        QFETCH(QString, action);
        QFETCH(QStringList, tags);
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(QStringList, left);
        startWindow();
        // storage is filled completely before any c_str() is taken, so the pointers in rows stay
        // valid.
        std::vector<std::string> storage;
        for (const QString& t : tags)
            storage.push_back(t.toStdString());
        std::vector<Tag> rows;
        for (const std::string& s : storage)
            rows.push_back({s.c_str(), "0100"});
        setTags(rows);
        select(top, colNAME, bottom, colADDR);
        QVERIFY(trigger(action.toLatin1().constData()));
        QCOMPARE(names(m_window->definition()), left);
        // The model's row count follows the tag count plus the title row.
        QCOMPARE(m_window->tagModel()->rowCount(), int(left.size()) + 1);
        QCOMPARE(cell(0, colNAME), std::string("NAME"));
    }

    void clipboardCommandsAndSelectAll() {
        startWindow();
        setTags({{"a", "1000"}, {"b", "2000"}, {"c", "3000"}});
        select(1, colNAME, 1, colADDR);
        QVERIFY(trigger("EditCopy"));
        // Copy writes the cells separated by tabs, with CRLF after each row.
        QCOMPARE(m_app->clipboard.content, QStringLiteral("a\t1000\r\n"));

        select(3, colNAME, 3, colNAME);
        // Pasting into a one-cell selection writes the whole copied row, starting at the current
        // cell.
        QVERIFY(trigger("EditPaste"));
        QCOMPARE(cell(3, colNAME), std::string("a"));
        QCOMPARE(cell(3, colADDR), std::string("1000"));

        select(2, colNAME, 2, colADDR);
        // Cut copies the cells and then clears them. The row stays as an empty tag.
        QVERIFY(trigger("EditCut"));
        QCOMPARE(m_app->clipboard.content, QStringLiteral("b\t2000\r\n"));
        QCOMPARE(cell(2, colNAME), std::string());
        QCOMPARE(cell(2, colADDR), std::string());

        select(1, colNAME, 1, colNAME);
        // Insert Row at row 1 inserts the clipboard's row there and pushes the others down, so the
        // cut b/2000 row comes first.
        QVERIFY(trigger("EditInsertRow"));
        QCOMPARE(names(m_window->definition()), (QStringList{"b", "a", "", "a"}));
        QCOMPARE(cell(1, colADDR), std::string("2000"));
        QCOMPARE(m_window->tagModel()->rowCount(), 5);

        // Select All covers the four tag rows only.
        QVERIFY(trigger("EditSelectAll"));
        const QModelIndexList selected = m_window->tagGrid()->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 4 * kDefColumnCount);
        for (const QModelIndex& i : selected)
            QVERIFY(i.row() >= 1 && i.row() <= 4);
        // The clipboard commands leave the edit history alone.
        QVERIFY(!m_window->undoStack()->canUndo());
    }

    void autoSizeFitsTheWidestTextPlus15() {
        startWindow();
        setTags({{"a_rather_long_tag_name_for_the_width", "0100"}});
        QVERIFY(trigger("ToolsAutoSize"));
        QTableView* grid = m_window->tagGrid();
        // A fitted width is the text advance plus 15 pixels, measured in the grid font for data
        // cells and in bold for header titles.
        const QFontMetrics plain(grid->font());
        QFont boldFont = grid->font();
        boldFont.setBold(true);
        const QFontMetrics bold(boldFont);
        QCOMPARE(grid->columnWidth(colNAME),
                 plain.horizontalAdvance("a_rather_long_tag_name_for_the_width") + 15);
        // The header counts: an empty column is as wide as its title.
        QCOMPARE(grid->columnWidth(colROW_LABEL), bold.horizontalAdvance("ROW_LABEL") + 15);
    }

    void importAppendsTheTagsOfAnotherDefinition() {
        const QString path = home("definitions/more.def");
        writeScrambledDefinition(path, {{"x", "0100"}, {"y", "0200"}});
        startWindow();
        m_app->dialogs.openAnswers = {path};
        // The first import into a fresh window leaves just the imported tags; the blank starting
        // row is not kept.
        QVERIFY(trigger("ToolsImport"));
        noUnexpectedDialogs();
        QCOMPARE(names(m_window->definition()), (QStringList{"x", "y"}));
        m_app->dialogs.openAnswers = {path};
        QVERIFY(trigger("ToolsImport"));
        // The second import appends, so duplicates are kept: four tags and five model rows.
        QCOMPARE(names(m_window->definition()), (QStringList{"x", "y", "x", "y"}));
        QCOMPARE(m_window->tagModel()->rowCount(), 5);
        // Import does not change the caption.
        QCOMPARE(m_window->windowTitle(), QStringLiteral("DEFINITION FILE EDITOR"));

        // A missing file gives one message and leaves the rows as they were.
        m_app->dialogs.openAnswers = {home("definitions/missing.def")};
        QVERIFY(trigger("ToolsImport"));
        QCOMPARE(m_app->dialogs.callsOf("message").size(), 1);
        QCOMPARE(m_window->tagModel()->rowCount(), 5);
    }

    // An XDF as tuners pass them around: CPU addresses over a base offset, one scaling a
    // definition shows exactly (X/64) and one it cannot (an offset), which must arrive raw.
    void importOfAnXdfAppendsItsObjectsAndSaysWhatStayedRaw() {
        const QString path = home("definitions/a1c-like.xdf");
        QFile xdf(path);
        QVERIFY(xdf.open(QIODevice::WriteOnly));
        // Two constants: a 16-bit one scaled by X / 4 with units, and an 8-bit one with a linear
        // offset equation.
        xdf.write(R"(<XDFFORMAT version="1.60">
<XDFHEADER>
  <BASEOFFSET offset="8192" subtract="1" />
  <DEFAULTS datasizeinbits="8" sigdigits="2" outputtype="1" signed="0" lsbfirst="1" float="0" />
  <REGION type="0xFFFFFFFF" startaddress="0x0" size="0xE000" />
  <CATEGORY index="0x0" name="Limiters" />
</XDFHEADER>
<XDFCONSTANT uniqueid="0x10">
  <title>Rev Limit High</title>
  <CATEGORYMEM index="0" category="1" />
  <EMBEDDEDDATA mmedaddress="0x8A40" mmedelementsizebits="16" />
  <units>RPM</units>
  <MATH equation="X / 4"><VAR id="X" /></MATH>
</XDFCONSTANT>
<XDFCONSTANT uniqueid="0x11">
  <title>ECT Fan On</title>
  <EMBEDDEDDATA mmedaddress="0x8A42" mmedelementsizebits="8" />
  <MATH equation="X*1.8+32"><VAR id="X" /></MATH>
</XDFCONSTANT>
</XDFFORMAT>
)");
        xdf.close();
        startWindow();
        QAction* import = test::menuAction(m_window.get(), "Tools", "ToolsImport");
        QVERIFY(import);
        m_app->dialogs.openAnswers = {path};
        import->trigger();

        const auto open = m_app->dialogs.callsOf("open");
        QCOMPARE(open.size(), 1);
        // XDF files are offered in the same import dialog as definitions.
        QCOMPARE(open[0].text, QStringLiteral("Definition Files|*.DEF;*.XDF"));
        const DefFile& def = m_window->definition();
        // tagCount counts the two constants and leaves out the title row.
        QCOMPARE(def.tagCount(), 2);
        const TagDef limit = def.readTagFields(1);
        QVERIFY2(limit.name.find("rev_limit_high") != std::string::npos, limit.name.c_str());
        // BASEOFFSET 8192 with subtract="1" takes 0x2000 off each XDF address: 0x8A40 - 0x2000 =
        // 0x6A40.
        QCOMPARE(limit.addr, 0x6A40u);
        // 16 element bits become a SIZE of 2 bytes.
        QCOMPARE(limit.size, 2);
        // X / 4 is a division by 2^2, which the test expects to become xbp 2.
        QCOMPARE(limit.xbp, 2);
        // The units end up in one of the two unit fields, and the joined check accepts either one.
        QCOMPARE(limit.rowUnits + limit.colUnits, std::string("RPM"));
        const TagDef fan = def.readTagFields(2);
        // X*1.8+32 cannot be expressed as a power-of-two division. That row keeps raw values with
        // xbp 0, gets the _raw suffix, and appears in the message together with its equation.
        QCOMPARE(fan.name, std::string("ect_fan_on_raw"));
        // 0x8A42 - 0x2000 = 0x6A42.
        QCOMPARE(fan.addr, 0x6A42u);
        QCOMPARE(fan.xbp, 0);
        const auto messages = m_app->dialogs.callsOf("message");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.contains("ect_fan_on_raw") &&
                     messages[0].text.contains("X*1.8+32"),
                 qPrintable(messages[0].text));

        // Saved and read back from disk, the imported rows are the same.
        m_app->dialogs.saveFileAnswers = {home("definitions/a1c")};
        // The answer has no extension, so the file is written as a1c.DEF.
        QVERIFY(trigger("FileSaveAs"));
        const DefFile saved = readDefinition(home("definitions/a1c.DEF"));
        QCOMPARE(saved.tagCount(), 2);
        // Every cell of both rows matches after the round trip through disk.
        for (int row = 1; row <= 2; ++row)
            for (int col = 0; col < kDefColumnCount; ++col)
                QCOMPARE(saved.cell(row, DefColumn(col)), def.cell(row, DefColumn(col)));
    }

    // Two constants the XDF places on one byte import as they are, and the import says so even
    // when nothing else needs saying.
    void importOfAnXdfSaysWhichRowsShareBytes() {
        const QString path = home("definitions/shared.xdf");
        const std::string text = R"(<XDFFORMAT version="1.60">
<XDFHEADER>
  <BASEOFFSET offset="8192" subtract="1" />
  <REGION type="0xFFFFFFFF" startaddress="0x0" size="0xE000" />
</XDFHEADER>
<XDFCONSTANT uniqueid="0x10">
  <title>Idle Word</title>
  <EMBEDDEDDATA mmedaddress="0x8A40" mmedelementsizebits="16" />
</XDFCONSTANT>
<XDFCONSTANT uniqueid="0x11">
  <title>Idle High Byte</title>
  <EMBEDDEDDATA mmedaddress="0x8A41" mmedelementsizebits="8" />
</XDFCONSTANT>
</XDFFORMAT>
)";
        // Written with writeFileAtomic from the bytes of the text.
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        QVERIFY(writeFileAtomic(path.toStdString(), bytes).ok());
        startWindow();
        m_app->dialogs.openAnswers = {path};
        test::menuAction(m_window.get(), "Tools", "ToolsImport")->trigger();
        // Both overlapping constants are imported as they are.
        QCOMPARE(m_window->definition().tagCount(), 2);
        const auto messages = m_app->dialogs.callsOf("message");
        QCOMPARE(messages.size(), 1);
        // The 16-bit word at 0x6A40 covers 6A40 and 6A41. The byte at 0x8A41 - 0x2000 = 0x6A41
        // lands on the second of these, which is the byte the message names.
        QVERIFY2(messages[0].text.contains(
                     "overlap: idle_word and idle_high_byte share image byte 6A41"),
                 qPrintable(messages[0].text));
    }

    void importOfABinaryXdfIsRefusedAndChangesNothing() {
        const QString path = home("definitions/binary.xdf");
        QFile xdf(path);
        QVERIFY(xdf.open(QIODevice::WriteOnly));
        // The length 11 is passed so that the embedded zero bytes are written; a plain C string
        // would stop at the first one.
        xdf.write(QByteArray("\x01\x00\x00\x00XDF\x00\x10\x20", 11));
        xdf.close();
        startWindow();
        setTags({{"keep", "0100"}});
        m_app->dialogs.openAnswers = {path};
        test::menuAction(m_window.get(), "Tools", "ToolsImport")->trigger();
        const auto messages = m_app->dialogs.callsOf("message");
        QCOMPARE(messages.size(), 1);
        // The refusal asks for an XML save, and the existing tag is kept.
        QVERIFY2(messages[0].text.contains("save it as XML first"), qPrintable(messages[0].text));
        QCOMPARE(names(m_window->definition()), QStringList{"keep"});
    }

    void sortByNameShowsTheProgressBarOnlyWhileSorting() {
        startWindow();
        setTags({{"c", "1"}, {"a", "2"}, {"b", "3"}});
        // The progress bar is hidden again once the sort ends. Its maximum and final value both
        // equal the tag count, 3.
        m_window->sortTagsByName();
        QCOMPARE(names(m_window->definition()), (QStringList{"a", "b", "c"}));
        QVERIFY(m_window->progressBar()->isHidden());
        QCOMPARE(m_window->progressBar()->maximum(), 3);
        QCOMPARE(m_window->progressBar()->value(), 3);
    }

    void addLinkFillsTheFirstRowThenAppends() {
        startWindow();
        // The answers are used in order: the binary first, then the definition, with the
        // confirmation between them.
        m_app->dialogs.openAnswers = {home("bins/one.bin"), home("definitions/one.def")};
        m_app->dialogs.confirmAnswers = {true};
        QVERIFY(trigger("AddLink"));
        noUnexpectedDialogs();
        const auto open = m_app->dialogs.callsOf("open");
        QCOMPARE(open.size(), 2);
        QCOMPARE(open[0].text, QStringLiteral("EEC Binary Files|*.BIN|ALL Files|*.*"));
        // The binary is asked for from the bins folder, and the definition from the definitions
        // folder.
        QCOMPARE(open[0].folder, home("bins"));
        QCOMPARE(open[1].text, QStringLiteral("Definition Files|*.DEF"));
        QCOMPARE(open[1].folder, home("definitions"));
        const auto confirm = m_app->dialogs.callsOf("confirm");
        QCOMPARE(confirm.size(), 1);
        QCOMPARE(confirm[0].caption, QStringLiteral("LINK BINARY FILE TO DEFINITION FILE"));
        QCOMPARE(confirm[0].text,
                 "To link " + home("bins/one.bin") + " , press OK, then choose a definition file");
        DefLinkList onDisk = readLinks(linkFile());
        // The first link fills the blank row 1, so the list still has two rows.
        QCOMPARE(onDisk.table().rowCount(), 2);
        QCOMPARE(QString::fromStdString(onDisk.table().cell(1, 0)), home("bins/one.bin"));
        QCOMPARE(QString::fromStdString(onDisk.table().cell(1, 1)), home("definitions/one.def"));
        QCOMPARE(m_window->linkGrid()->model()->rowCount(), 2);

        m_app->dialogs.openAnswers = {home("bins/two.bin"), home("definitions/two.def")};
        m_app->dialogs.confirmAnswers = {true};
        QVERIFY(trigger("AddLink"));
        onDisk = readLinks(linkFile());
        // The second link is appended as row 2.
        QCOMPARE(onDisk.table().rowCount(), 3);
        QCOMPARE(QString::fromStdString(onDisk.table().cell(2, 0)), home("bins/two.bin"));
        QCOMPARE(m_window->linkGrid()->model()->rowCount(), 3);

        // Cancel at the question ends the command before the definition is asked for.
        m_app->dialogs.calls.clear();
        // The recorded calls were just cleared, so the counts below cover only this attempt.
        m_app->dialogs.openAnswers = {home("bins/three.bin")};
        m_app->dialogs.confirmAnswers = {false};
        QVERIFY(trigger("AddLink"));
        noUnexpectedDialogs();
        // Only the binary was asked for, and the list on disk is unchanged.
        QCOMPARE(m_app->dialogs.callsOf("open").size(), 1);
        QCOMPARE(readLinks(linkFile()).table().rowCount(), 3);
    }

    void deleteLinkEmptiesASingleLinkAndRemovesOneOfSeveral() {
        {
            // The list is prepared on disk before the window starts, and the window reads it when
            // it is constructed.
            DefLinkList list;
            QVERIFY(list.LoadLinkList(linkFile().toStdString()).ok());
            QVERIFY(list.AddLink("one.bin", "one.def").ok());
        }
        startWindow();
        QCOMPARE(tabText(1), QStringLiteral("Link Files[1]"));
        m_window->linkGrid()->setCurrentIndex(m_window->linkGrid()->model()->index(1, 0));
        // Deleting the only link empties its cells but keeps the row.
        QVERIFY(trigger("DeleteLink"));
        DefLinkList onDisk = readLinks(linkFile());
        QCOMPARE(onDisk.table().rowCount(), 2);
        QCOMPARE(onDisk.table().cell(1, 0), std::string());
        QCOMPARE(onDisk.table().cell(1, 1), std::string());

        {
            DefLinkList list;
            QVERIFY(list.LoadLinkList(linkFile().toStdString()).ok());
            QVERIFY(list.AddLink("one.bin", "one.def").ok());
            QVERIFY(list.AddLink("two.bin", "two.def").ok());
            QVERIFY(list.AddLink("three.bin", "three.def").ok());
        }
        // A new window reads the three-link list.
        startWindow();
        m_window->linkGrid()->setCurrentIndex(m_window->linkGrid()->model()->index(2, 0));
        // Deleting row 2 out of three removes that row.
        QVERIFY(trigger("DeleteLink"));
        onDisk = readLinks(linkFile());
        QCOMPARE(onDisk.table().rowCount(), 3);
        QCOMPARE(onDisk.table().cell(1, 0), std::string("one.bin"));
        QCOMPARE(onDisk.table().cell(2, 0), std::string("three.bin"));
        QCOMPARE(m_window->linkGrid()->model()->rowCount(), 3);
        noUnexpectedDialogs();
    }

    void deleteAllLinksRemovesTheFileAndCloses() {
        startWindow();
        m_window->show();
        // The link list was created when the window started.
        QVERIFY(QFile::exists(linkFile()));
        // With the file present, the command deletes it and hides the window.
        QVERIFY(trigger("DeleteAllLinks"));
        QVERIFY(!QFile::exists(linkFile()));
        QVERIFY(!m_window->isVisible());

        // Without the file there is nothing to do, and the window stays.
        m_window->show();
        // The second run finds no file, does nothing and leaves the window shown.
        QVERIFY(trigger("DeleteAllLinks"));
        QVERIFY(m_window->isVisible());
        QVERIFY(!QFile::exists(linkFile()));
        noUnexpectedDialogs();
    }

    void saveOfTheLinkPageWritesListAndSettingsThenCloses() {
        const QString other = home("other.cfg");
        // The settings point the link list at another file and set both link column widths.
        m_app->store.write(SettingsKey::Main, kBuildDefFilesSection, "DefinitionFileName",
                           other.toStdString());
        m_app->store.write(SettingsKey::Main, kBuildDefFilesSection, "GridBinWidth", "123");
        m_app->store.write(SettingsKey::Main, kBuildDefFilesSection, "GridDefWidth", "222");
        startWindow();
        m_window->show();
        QTableView* grid = m_window->linkGrid();
        // The stored widths replace the default 289.
        QCOMPARE(grid->columnWidth(0), 123);
        QCOMPARE(grid->columnWidth(1), 222);
        m_window->showLinksPage();
        // Typed into row 1 of the first link column.
        typeCell(m_window.get(), m_window->linkGrid(), 1, 0, home("x.bin"));
        grid->setColumnWidth(0, 300);
        grid->setColumnWidth(1, 250);

        // SaveLinks stores the link-list path setting and the current widths as decimal text,
        // writes the list, and closes the window.
        QVERIFY(trigger("SaveLinks"));
        noUnexpectedDialogs();
        QCOMPARE(m_app->store.read(SettingsKey::Main, kBuildDefFilesSection, "DefinitionFileName"),
                 std::optional<std::string>(linkFile().toStdString()));
        QCOMPARE(m_app->store.read(SettingsKey::Main, kBuildDefFilesSection, "GridBinWidth"),
                 std::optional<std::string>("300"));
        QCOMPARE(m_app->store.read(SettingsKey::Main, kBuildDefFilesSection, "GridDefWidth"),
                 std::optional<std::string>("250"));
        // The list goes to the file it was read from.
        QCOMPARE(QString::fromStdString(readLinks(other).table().cell(1, 0)), home("x.bin"));
        QVERIFY(!m_window->isVisible());
    }

    void failedLinkWritesNameTheFile() {
        const QString unreachable = home("no/such/folder/links.cfg");
        m_app->store.write(SettingsKey::Main, kBuildDefFilesSection, "DefinitionFileName",
                           unreachable.toStdString());
        startWindow();
        m_window->show();
        auto messages = m_app->dialogs.callsOf("message");
        QCOMPARE(messages.size(), 1); // the missing list could not be created
        QVERIFY2(messages[0].text.contains(unreachable), qPrintable(messages[0].text));

        // Each failed write adds one message naming the file, and the window stays open.
        QVERIFY(trigger("SaveLinks"));
        messages = m_app->dialogs.callsOf("message");
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[1].text.contains(unreachable));
        QVERIFY(m_window->isVisible());

        m_window->linkGrid()->setCurrentIndex(m_window->linkGrid()->model()->index(1, 0));
        // DeleteLink also writes the list, which gives a third message.
        QVERIFY(trigger("DeleteLink"));
        QCOMPARE(m_app->dialogs.callsOf("message").size(), 3);
    }

    void sharedHolderSeesEditsAtOnce() {
        const QString path = home("definitions/shared.def");
        writeScrambledDefinition(path, {{"one", "0100"}, {"two", "0200"}});
        // The holder and the links are owned by the test and passed in, and the window works on
        // them directly.
        DefFile holder;
        QVERIFY(LoadDefFile(holder, path.toStdString()).ok());
        DefLinkList links;
        QVERIFY(links.LoadLinkList(linkFile().toStdString()).ok());

        m_window = std::make_unique<DefinitionEditorWindow>(m_app->context, holder, links);
        // definition() returns the holder itself, not a copy.
        QCOMPARE(&m_window->definition(), &holder);
        QCOMPARE(tabText(0), QStringLiteral("Tags[2]"));
        // R - 1: the blank link row of a fresh list counts.
        QCOMPARE(tabText(1), QStringLiteral("Link Files[1]"));
        // The holder was loaded from a file: the caption names it, so Save writes there.
        QCOMPARE(m_window->windowTitle(), path);
        QCOMPARE(m_window->lastLoadedPath(), path);

        typeCell(m_window.get(), m_window->tagGrid(), 2, colNAME, "changed");
        // Typed edits reach the holder at once.
        QCOMPARE(holder.cell(2, colNAME), std::string("changed"));
        select(1, colNAME, 1, colNAME);
        // Row removal does too: one tag remains, and the edited tag is now at row 1.
        QVERIFY(trigger("EditRemoveSelectedRows"));
        QCOMPARE(holder.tagCount(), 1);
        QCOMPARE(holder.cell(1, colNAME), std::string("changed"));

        // The owner changes its holder and says so; the window shows it.
        holder.cells().setCell(1, colLEVEL, "4");
        m_window->refreshFromHolder();
        QCOMPARE(m_window->tagModel()->data(index(1, colLEVEL), Qt::DisplayRole).toString(),
                 QStringLiteral("4"));

        m_app->dialogs.openAnswers = {home("bins/s.bin"), path};
        m_app->dialogs.confirmAnswers = {true};
        // AddLink updates the links object that was passed in, not only the file.
        QVERIFY(trigger("AddLink"));
        QCOMPARE(QString::fromStdString(links.FindLinkedDef(home("bins/s.bin").toStdString())),
                 path);
        noUnexpectedDialogs();
    }

    void newOpensAnIndependentEmptyWindow() {
        startWindow();
        setTags({{"mine", "0100"}});
        // FileNew emits editorOpened with the new window as its argument.
        QSignalSpy opened(m_window.get(), &DefinitionEditorWindow::editorOpened);
        QVERIFY(trigger("FileNew"));
        QCOMPARE(opened.size(), 1);
        // The QPointer becomes null when that window is destroyed, and the end of the test relies
        // on this.
        QPointer<DefinitionEditorWindow> other = opened[0][0].value<DefinitionEditorWindow*>();
        QVERIFY(other);
        QVERIFY(other != m_window.get());
        QVERIFY(other->isVisible());
        QCOMPARE(other->windowTitle(), QStringLiteral("DEFINITION FILE EDITOR"));
        QCOMPARE(other->definition().cell(1, colNAME), std::string());
        // Edits in the new window don't reach the first window's definition.
        typeCell(other, other->tagGrid(), 1, colNAME, "theirs");
        QCOMPARE(other->definition().cell(1, colNAME), std::string("theirs"));
        QCOMPARE(cell(1, colNAME), std::string("mine"));
        auto* close = other->findChild<QAction*>("FileClose");
        QVERIFY(close);
        close->trigger();
        // QTRY_VERIFY keeps the event loop running until the close has destroyed the window, so a
        // deletion that happens after trigger returns is still seen.
        QTRY_VERIFY(other.isNull());
    }
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(DefinitionEditorTest)
#include "DefinitionEditorTest.moc"
