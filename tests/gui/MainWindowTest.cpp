/*
 * Drives MainWindow end to end over a TestApp that has scripted dialogs and a temporary home
 * folder. Each test puts bins, definitions, the link list eec_def.cfg or menu_history.txt into
 * that folder and queues answers for the dialogs it expects. It then calls a window slot or
 * triggers a menu action. The checks read back what the window left behind: recorded dialog calls,
 * data editor captions and info text, the link list reloaded from disk, the recent-file history
 * and the files written on save. init builds a fresh TestApp per test, and cleanup releases the
 * window before the app whose context it was built on.
 */
#include "main/MainWindow.h"
#include "dataeditor/DataEditorWindow.h"
#include "gui/AppContext.h"
#include "hexeditor/HexEditorWindow.h"
#include "support/FakeServices.h"
#include "support/MenuAction.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"
#include "widgets/GridView.h"

#include "defs/DefFile.h"
#include "defs/LinkList.h"
#include "settings/MemorySettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace calvane;
using calvane::test::menuAction;
using calvane::test::typeIntoCell;

namespace {

// The bundled examples under the source tree; CALVANE_SOURCE_DIR must be defined by the build as a
// string literal for this line to compile.
const QString kExamples = QStringLiteral(CALVANE_SOURCE_DIR "/examples");

// Returns a bank of 0xE000 bytes (57344), all 0xFF, the size the editors report as "57344 / E000
// bytes". With false nothing else is set, and the tests use that where the bin has to be linked by
// hand. With true, four bytes are written at the offsets below.
QByteArray singleBank(bool a9l) {
    QByteArray bank(0xE000, char(0xFF));
    if (a9l) {
        bank[2] = char(0x22); // marker 0x0622
        bank[3] = char(0x06);
        bank[10] = char(0xDE); // key 0xECDE: "A9L"
        bank[11] = char(0xEC);
    }
    return bank;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Saves a definition with one row: the tag name in the NAME column and address 0100. Tests read
// the name back from an open editor to tell which definition it loaded.
void writeDefinition(const QString& path, const char* tagName) {
    DefFile def;
    def.cells().setCell(1, colNAME, tagName);
    def.cells().setCell(1, colADDR, "0100");
    QVERIFY(SaveDefFile(def, path.toStdString()).ok());
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestApp> m_app;
    std::unique_ptr<MainWindow> m_window;

    // Every file the tests touch lives in the TestApp's temporary folder, which is new for each
    // test.
    QString home(const QString& name) const { return m_app->dir.filePath(name); }
    // The link list the window reads and writes; tests seed it beforehand or reload it afterwards
    // to see what the window stored.
    QString linkFile() const { return home("eec_def.cfg"); }

    // Built on the app's context, so it uses the scripted dialogs and the home folder. Tests seed
    // files such as the history before calling this.
    void startWindow() {
        m_window = std::make_unique<MainWindow>(m_app->context);
        m_window->show();
    }
    // Loaded fresh from disk on each call, so it reflects what the window has saved.
    DefLinkList links() const {
        DefLinkList list;
        list.LoadLinkList(linkFile().toStdString());
        return list;
    }
    // Titles of the open data editors, which the tests expect to be the full bin path; two windows
    // on one bin give the path twice.
    QStringList captions() const {
        QStringList out;
        for (DataEditorWindow* e : m_window->dataEditors())
            out << e->windowTitle();
        return out;
    }
    QStringList history() const {
        QStringList out;
        for (const auto& e : m_window->history().entries())
            out << QString::fromStdString(e);
        return out;
    }
    // The bundled A9L bin and its definition, the bin copied to `bin` under the home folder.
    void placeExample(const QString& bin) {
        QVERIFY(QDir().mkpath(QFileInfo(home(bin)).absolutePath()));
        QVERIFY(QFile::copy(kExamples + "/bins/eec4_a9l.bin", home(bin)));
        QVERIFY(QFile::copy(kExamples + "/definitions/A9L.def", home("definitions/A9L.def")));
        // The copied definition is set to owner read/write, whatever permissions the bundled file
        // had.
        QFile::setPermissions(home("definitions/A9L.def"), QFile::ReadOwner | QFile::WriteOwner);
    }
    // Key clicks and Edit menu commands reach the focused widget only once the window is active,
    // so this waits until it is.
    void activate() {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    // A missing action fails the test, reported with the item's object name.
    void triggerMenu(const QString& menu, const char* item) {
        QAction* action = menuAction(m_window.get(), menu, item);
        QVERIFY2(action, item);
        action->trigger();
    }
    // In creation order, so the list lines up index by index with the rectangles from thirds().
    QList<QRect> frames() const {
        QList<QRect> out;
        for (QMdiSubWindow* sub : m_window->mdiArea()->subWindowList(QMdiArea::CreationOrder))
            out << sub->geometry();
        return out;
    }
    // Three strips over `area`, one above another or side by side; the last one takes what
    // does not divide evenly.
    static QList<QRect> thirds(const QRect& area, bool sideBySide) {
        const int length = sideBySide ? area.width() : area.height();
        QList<QRect> out;
        for (int k = 0; k < 3; ++k) {
            const int from = k * (length / 3);
            const int size = k == 2 ? length - from : length / 3;
            out << (sideBySide ? QRect(from, 0, size, area.height())
                               : QRect(0, from, area.width(), size));
        }
        return out;
    }
    // Fails, listing them, when the scripted dialogs recorded any unexpected calls.
    void noUnexpectedDialogs() {
        QVERIFY2(m_app->dialogs.unexpected.isEmpty(),
                 qPrintable(m_app->dialogs.unexpected.join(", ")));
    }

private slots:
    void init() {
        m_app = std::make_unique<test::TestApp>();
        QVERIFY(m_app->dir.isValid());
    }
    void cleanup() {
        // The window goes first; it was created from m_app->context.
        m_window.reset();
        m_app.reset();
    }

    // Edit3Click(true) offers the filter "Binary Files |*.BIN", while Edit3Click(false) in the
    // next test offers "Binary Files|*.BIN|All Files|*.*". Here the A9L bank finds
    // definitions/A9L.def without any link. Opening it writes the link and adds the bin to the
    // history.
    void opensByStrategyNameAndLinksTheBin() {
        writeDefinition(home("definitions/A9L.def"), "idle_rpm");
        writeFile(home("car.bin"), singleBank(true));
        startWindow();
        m_app->dialogs.openAnswers = {home("car.bin")};
        m_window->Edit3Click(true);
        noUnexpectedDialogs();
        const auto open = m_app->dialogs.callsOf("open");
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0].text, QStringLiteral("Binary Files |*.BIN"));
        QCOMPARE(open[0].fileName, QStringLiteral("*.BIN"));
        QCOMPARE(captions(), QStringList{home("car.bin")});
        DataEditorWindow* editor = m_window->lastDataEditor();
        QVERIFY(editor);
        // 57344 is singleBank's 0xE000 bytes; the file and definition names show upper-cased.
        QCOMPARE(editor->infoText(), QStringLiteral("CAR.BIN [A9L.DEF] 57344 / E000 bytes"));
        QCOMPARE(QString::fromStdString(links().FindLinkedDef(home("car.bin").toStdString())),
                 home("definitions/A9L.def"));
        QCOMPARE(history(), QStringList{home("car.bin")});
    }

    void opensThroughTheLinkListAndTwoRowsGiveTwoWindows() {
        writeFile(home("odd.bin"), singleBank(false));
        writeDefinition(home("one.def"), "first");
        writeDefinition(home("two.def"), "second");
        {
            DefLinkList list;
            QVERIFY(list.LoadLinkList(linkFile().toStdString()).ok());
            list.addLinkRow(home("odd.bin").toStdString(), home("one.def").toStdString());
            // The second row names the same file in upper case. Both rows match odd.bin, so two
            // editors open.
            list.addLinkRow(home("ODD.BIN").toStdString(), home("two.def").toStdString());
            QVERIFY(list.SaveLinkList().ok());
        }
        startWindow();
        m_app->dialogs.openAnswers = {home("odd.bin")};
        m_window->Edit3Click(false);
        noUnexpectedDialogs();
        QCOMPARE(m_app->dialogs.callsOf("open")[0].text,
                 QStringLiteral("Binary Files|*.BIN|All Files|*.*"));
        QCOMPARE(captions(), (QStringList{home("odd.bin"), home("odd.bin")}));
        // The link list is the single authority: both windows use the last row's definition.
        for (DataEditorWindow* editor : m_window->dataEditors())
            QCOMPARE(editor->document().definition().cell(1, colNAME), std::string("second"));
        // Two windows, but the bin is listed once in the history.
        QCOMPARE(history(), QStringList{home("odd.bin")});
    }

    void notLinkedBinIsLinkedThroughTheDialog() {
        writeFile(home("new.bin"), singleBank(false));
        writeDefinition(home("definitions/mine.def"), "mine");
        startWindow();
        // 0 is the index of OK in the choices checked below. The two open answers go first to the
        // bin dialog and then to the definition dialog.
        m_app->dialogs.chooseAnswers = {0}; // OK
        m_app->dialogs.openAnswers = {home("new.bin"), home("definitions/mine.def")};
        m_window->Edit3Click(true);
        noUnexpectedDialogs();
        const auto choose = m_app->dialogs.callsOf("choose");
        QCOMPARE(choose.size(), 1);
        QCOMPARE(choose[0].caption, "DEFINITION FILE NOT LINKED TO " + home("new.bin"));
        QCOMPARE(choose[0].text, "The program does not recognize which strategy to use for " +
                                     home("new.bin") + ". Please select a definition file");
        QCOMPARE(choose[0].choices, (QStringList{"OK", "Open without a definition", "Cancel"}));
        QCOMPARE(m_app->dialogs.callsOf("open")[1].text,
                 QStringLiteral("Definition Files|*.DEF;*.XDF"));
        QCOMPARE(captions(), QStringList{home("new.bin")});
        const DefLinkList list = links();
        // The link row stores the bin path lower-cased and the definition path as given.
        QCOMPARE(QString::fromStdString(list.table().cell(1, 0)), home("new.bin").toLower());
        QCOMPARE(QString::fromStdString(list.table().cell(1, 1)), home("definitions/mine.def"));
        // "NEW.BIN [MINE.DEF]" is 18 characters, so the expected 20 include two spaces and stop
        // before the byte count.
        QCOMPARE(m_window->lastDataEditor()->infoText().left(20),
                 QStringLiteral("NEW.BIN [MINE.DEF]  "));
    }

    void cancellingTheLinkDialogsOpensNothing() {
        writeFile(home("car.bin"), singleBank(true)); // A9L, but no A9L.def
        startWindow();
        m_app->dialogs.chooseAnswers = {2}; // Cancel
        m_app->dialogs.openAnswers = {home("car.bin")};
        m_window->Edit3Click(true);
        // For an A9L bin whose A9L.def cannot be found, the choice dialog names the definition it
        // needs instead of asking generically.
        QCOMPARE(m_app->dialogs.callsOf("choose")[0].text,
                 home("car.bin") + " must be linked to A9L.DEF before editing, but the program "
                                   "can not find this def file.");
        QVERIFY(captions().isEmpty());

        // OK, then Cancel in the definition dialog: no row is written.
        m_app->dialogs.chooseAnswers = {0};
        // The empty string cancels the definition dialog after OK.
        m_app->dialogs.openAnswers = {home("car.bin"), QString()};
        m_window->Edit3Click(true);
        noUnexpectedDialogs();
        QVERIFY(captions().isEmpty());
        // Neither cancel leaves a link row, an editor or a history entry.
        QVERIFY(!links().IsBinLinked(home("car.bin").toStdString()));
        QVERIFY(history().isEmpty());
    }

    void aFolderIsRefusedAsABin() {
        // A folder whose name ends in .bin must be reported as a folder, not opened.
        QVERIFY(QDir().mkpath(home("bins/not_a_bin.bin")));
        startWindow();
        m_app->dialogs.openAnswers = {home("bins/not_a_bin.bin")};
        m_window->Edit3Click(true);
        const auto messages = m_app->dialogs.callsOf("message");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.contains(QStringLiteral("folder")), qPrintable(messages[0].text));
        QVERIFY(captions().isEmpty());
        QVERIFY(history().isEmpty());
    }

    void aDamagedLinkListIsSetAsideAndTheBinOpens() {
        writeDefinition(home("definitions/A9L.def"), "idle_rpm");
        writeFile(home("car.bin"), singleBank(true));
        // Two damaged link lists in turn: an empty file and three bytes. Each is moved aside with
        // a message naming the .damaged file. The bin still opens, and its link is written to a
        // new list.
        for (const QByteArray& damaged : {QByteArray(), QByteArray("\x02\x00\x00", 3)}) {
            writeFile(linkFile(), damaged);
            startWindow();
            m_app->dialogs.openAnswers = {home("car.bin")};
            m_window->Edit3Click(true);
            const auto messages = m_app->dialogs.callsOf("message");
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages[0].text.contains(QStringLiteral("eec_def.cfg.damaged")),
                     qPrintable(messages[0].text));
            QCOMPARE(captions(), QStringList{home("car.bin")});
            QVERIFY(links().IsBinLinked(home("car.bin").toStdString()));
            // Cleared so the next pass counts only its own message. Discard answers any save
            // prompt that closing the window raises.
            m_app->dialogs.calls.clear();
            m_app->dialogs.saveAnswers = {Dialogs::SaveChoice::Discard};
            m_window.reset();
        }
        QFile kept(home("eec_def.cfg.damaged"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The first pass took eec_def.cfg.damaged, so the second was set aside as .damaged.1
        // rather than replacing it.
        QCOMPARE(kept.size(), 0); // the first one, kept as it was
        QVERIFY(QFile::exists(home("eec_def.cfg.damaged.1")));
    }

    void refusedDefinitionShowsTheIntegrityMessageAndClosesTheWindow() {
        writeFile(home("car.bin"), singleBank(false));
        // A definition file the window refuses; the test only needs it to fail to load.
        writeFile(home("bad.def"), QByteArray("\x01\x00\x00\x00\x12\x00\x00\x00", 8));
        {
            DefLinkList list;
            QVERIFY(list.LoadLinkList(linkFile().toStdString()).ok());
            QVERIFY(
                list.AddLink(home("car.bin").toStdString(), home("bad.def").toStdString()).ok());
        }
        startWindow();
        m_window->DirectOpenVexo(home("car.bin"));
        // The editor goes away after the call returns, so its removal is polled.
        QTRY_VERIFY(m_window->dataEditors().isEmpty());
        const auto messages = m_app->dialogs.callsOf("message");
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].caption.startsWith("DEFINITION FILE INTEGRITY ERROR--"));
        QVERIFY(messages[0].text.startsWith(home("bad.def")));
        QVERIFY(history().isEmpty());
    }

    void historyRules() {
        for (int i = 1; i <= 11; ++i)
            writeFile(home(QStringLiteral("b%1.bin").arg(i)), singleBank(false));
        startWindow();
        // Ten entries fill the list. The eleventh pushes out the oldest, b1. Re-adding b5 moves it
        // to the front without growing the list, so there are 10 entries and 10 actions
        // throughout.
        for (int i = 1; i <= 10; ++i)
            m_window->addToHistory(home(QStringLiteral("b%1.bin").arg(i)));
        QCOMPARE(m_window->recentFileActions().size(), 10);
        m_window->addToHistory(home("b11.bin"));
        QCOMPARE(history().size(), 10);
        QCOMPARE(history().first(), home("b11.bin"));
        QVERIFY(!history().contains(home("b1.bin")));
        QCOMPARE(m_window->recentFileActions().size(), 10);
        m_window->addToHistory(home("b5.bin"));
        QCOMPARE(history().first(), home("b5.bin"));
        QCOMPARE(history().size(), 10);
        QCOMPARE(m_window->recentFileActions().size(), 10);
        QCOMPARE(m_window->recentFileActions().first()->data().toString(), home("b5.bin"));
        // The menu lists its 8 fixed items, then the recent files.
        QCOMPARE(m_window->fileMenu()->actions().size(), 8 + 10);

        // Closing writes menu_history.txt newest first, one path a line, ending with END_OF_LIST.
        m_window->close();
        QFile file(home("menu_history.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith((home("b5.bin") + "\n" + home("b11.bin") + "\n").toUtf8()));
        QVERIFY(text.endsWith("\nEND_OF_LIST"));
    }

    void historyFileIsReadWithoutAmpersandsAndNotWrittenWhenEmpty() {
        writeFile(home("a&b.bin"), singleBank(false));
        writeFile(home("ab.bin"), singleBank(false));
        // The history file names &a&b.bin, which does not exist as written, and gone.bin, which
        // does not exist at all. Read back, the first comes out as ab.bin without its ampersands,
        // and the second is not listed.
        writeFile(home("menu_history.txt"),
                  (home("&a&b.bin") + "\n" + home("gone.bin") + "\nEND_OF_LIST").toUtf8());
        startWindow();
        QCOMPARE(history(), QStringList{home("ab.bin")});
        QCOMPARE(m_window->recentFileActions().size(), 1);
        m_window.reset();

        // With no history file at start and nothing added, closing must not create one.
        QVERIFY(QFile::remove(home("menu_history.txt")));
        startWindow();
        m_window->close();
        QVERIFY(!QFile::exists(home("menu_history.txt")));
    }

    // ---- Edit menu ---------------------------------------------------------------------------

    void editMenuClipboardCommandsActOnTheFocusedEditControl() {
        placeExample("bins/car.bin");
        startWindow();
        m_window->DirectOpenVexo(home("bins/car.bin"));
        DataEditorWindow* editor = m_window->lastDataEditor();
        QVERIFY(editor);
        activate();
        QClipboard* clipboard = QGuiApplication::clipboard();

        // A line edit: the amount box of the data editor's tool bar.
        auto* amount = editor->findChild<QLineEdit*>(QStringLiteral("numeric_data"));
        QVERIFY(amount);
        QTest::mouseClick(amount, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), amount);
        // Ctrl+A then typing replaces the box's contents with 12.5; the second Ctrl+A selects it
        // for Copy and Cut.
        QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(amount, QStringLiteral("12.5"));
        QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
        // Seeded with other text, so the comparison shows Copy wrote the clipboard.
        clipboard->setText(QStringLiteral("before"));
        triggerMenu("Edit", "Copy1");
        QCOMPARE(clipboard->text(), QStringLiteral("12.5"));
        QCOMPARE(amount->text(), QStringLiteral("12.5"));
        triggerMenu("Edit", "Cut1");
        QCOMPARE(amount->text(), QString());
        triggerMenu("Edit", "Paste1");
        // Cut left the box empty and the clipboard holding 12.5, so two pastes give 12.512.5.
        triggerMenu("Edit", "Paste1");
        QCOMPARE(amount->text(), QStringLiteral("12.512.5"));

        // A grid's cell editor.
        editor->showTag("spark_base_table");
        // typeIntoCell leaves the cell editor open with 20 in it. Ctrl+A selects that text, and
        // End then moves the cursor behind it so Paste appends.
        QWidget* cell = typeIntoCell(editor->gridView(), 1, 1, "20");
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        triggerMenu("Edit", "Copy1");
        QCOMPARE(clipboard->text(), QStringLiteral("20"));
        QTest::keyClick(cell, Qt::Key_End);
        triggerMenu("Edit", "Paste1");
        QCOMPARE(qobject_cast<QLineEdit*>(cell)->text(), QStringLiteral("2020"));
        // Escape closes the cell editor, and focus returns to the grid view.
        QTest::keyClick(cell, Qt::Key_Escape);

        // A control that edits no text is left alone: the grid itself copies nothing.
        QTRY_COMPARE(QApplication::focusWidget(), editor->gridView());
        clipboard->setText(QStringLiteral("kept"));
        triggerMenu("Edit", "Copy1");
        QCOMPARE(clipboard->text(), QStringLiteral("kept"));
        // Queued so that, if closing the window in cleanup asks about unsaved changes, the answer
        // is Discard.
        m_app->dialogs.saveAnswers = {Dialogs::SaveChoice::Discard};
    }

    void editMenuReachesTheTextViewAsItsKeysDo() {
        // The empty file only gives the hex editor a path; showText then fills its text view.
        writeFile(home("report.txt"), QByteArray());
        startWindow();
        m_window->CreateMDIBinaryChild(home("report.txt"));
        HexEditorWindow* hex = m_window->hexEditors().first();
        hex->showText(QStringLiteral("alpha\nbeta"), home("report.txt"));
        activate();
        QPlainTextEdit* text = hex->textView();
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), text);
        // The text view's clipboard keys go through the clipboard service; so does the menu.
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        triggerMenu("Edit", "Copy1");
        // This is m_app->clipboard, the app's clipboard service, not QGuiApplication's clipboard
        // used in the test above.
        QCOMPARE(m_app->clipboard.text(), QStringLiteral("alpha\nbeta"));
        // Ctrl+End puts the cursor after the last character, so Paste appends the copied text.
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        triggerMenu("Edit", "Paste1");
        QCOMPARE(text->toPlainText(), QStringLiteral("alpha\nbetaalpha\nbeta"));
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        // Emptied first, so the check after Cut shows Cut wrote to the service's clipboard.
        m_app->clipboard.setText(QString());
        triggerMenu("Edit", "Cut1");
        QCOMPARE(text->toPlainText(), QString());
        QCOMPARE(m_app->clipboard.text(), QStringLiteral("alpha\nbetaalpha\nbeta"));
        noUnexpectedDialogs();
    }

    // ---- Window menu -------------------------------------------------------------------------

    void tilingsAndArrangeAllEachDoTheirOwnArrangement() {
        // Three hex editors are opened on this one file; its content does not matter.
        writeFile(home("one.bin"), QByteArray(64, char(0x11)));
        startWindow();
        // Sized so the viewport is over 300 pixels each way, which the next check enforces.
        m_window->resize(1000, 760);
        for (int i = 0; i < 3; ++i)
            m_window->CreateMDIBinaryChild(home("one.bin"));
        QMdiArea* mdi = m_window->mdiArea();
        const QRect area = mdi->viewport()->rect();
        QVERIFY(area.width() > 300 && area.height() > 300);

        // One above another: full width, a third of the height each.
        triggerMenu("Window", "WindowTileHorizontal1");
        QCOMPARE(frames(), thirds(area, false));
        // Side by side: full height, a third of the width each.
        triggerMenu("Window", "WindowTileVertical1");
        const QList<QRect> columns = frames();
        QCOMPARE(columns, thirds(area, true));

        // Arrange All touches no window that is not minimized.
        triggerMenu("Window", "WindowArrangeAll1");
        QCOMPARE(frames(), columns);

        // It lines the icons up along the bottom, one that was moved away among them.
        triggerMenu("Window", "WindowMinimizeAll1");
        // After Minimize All, all three are icons.
        QList<QMdiSubWindow*> subs = mdi->subWindowList(QMdiArea::CreationOrder);
        for (QMdiSubWindow* sub : subs)
            QVERIFY(sub->isMinimized());
        // Moved off the bottom row, so Arrange All has one icon to bring back.
        subs[1]->move(area.width() / 2, area.height() / 3);
        triggerMenu("Window", "WindowArrangeAll1");
        const QSize icon = subs[0]->size();
        // The three icons, in creation order, sit side by side on the bottom edge, with icon k
        // starting k icon widths from the left.
        QVERIFY(icon.width() > 0 && icon.width() * 3 <= area.width());
        for (int k = 0; k < 3; ++k)
            QCOMPARE(subs[k]->geometry(),
                     QRect(QPoint(k * icon.width(), area.height() - icon.height()), icon));

        // A tiling leaves the row of icons free.
        subs[2]->showNormal();
        triggerMenu("Window", "WindowTileVertical1");
        // The restored window gets the full width and the height down to the icon row, and the
        // icon subs[0] stays at the bottom left.
        QCOMPARE(subs[2]->geometry(), QRect(0, 0, area.width(), area.height() - icon.height()));
        QCOMPARE(subs[0]->geometry().topLeft(), QPoint(0, area.height() - icon.height()));
    }

    // ---- recent files ------------------------------------------------------------------------

    void recentFileWithAmpersandReopensAndOutlivesARestart() {
        placeExample("R&D/car.bin");
        const QString bin = home("R&D/car.bin");
        // The history file names the path with a single ampersand.
        writeFile(home("menu_history.txt"), (bin + "\nEND_OF_LIST").toUtf8());
        startWindow();
        QCOMPARE(history(), QStringList{bin});
        QAction* recent = menuAction(m_window.get(), "File", "recent_file_1");
        QVERIFY(recent);
        // The menu shows one '&' (doubled, as menu texts mark mnemonics with it).
        QCOMPARE(recent->text(), QString(bin).replace('&', QStringLiteral("&&")));
        recent->trigger();
        noUnexpectedDialogs();
        QCOMPARE(captions(), QStringList{bin});
        QCOMPARE(history(), QStringList{bin});

        m_window->close();
        m_window.reset();
        QFile file(home("menu_history.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Closing writes the path back unchanged, and a new window reads it again.
        QCOMPARE(file.readAll(), (bin + "\nEND_OF_LIST").toUtf8());
        file.close();
        startWindow();
        QCOMPARE(history(), QStringList{bin});
    }

    // Each row names a path under home and whether opening it from the command line must succeed;
    // only the example linked by strategy does.
    void commandLineBinIsListedOnlyWhenItOpened_data() {
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("opens");
        QTest::newRow("opens by strategy") << "bins/car.bin" << true;
        QTest::newRow("a folder") << "bins" << false;
        QTest::newRow("missing") << "bins/gone.bin" << false;
        QTest::newRow("not linked, linking cancelled") << "odd.bin" << false;
        QTest::newRow("linked to a damaged definition") << "bad.bin" << false;
    }
    void commandLineBinIsListedOnlyWhenItOpened() {
        QFETCH(QString, named);
        QFETCH(bool, opens);
        placeExample("bins/car.bin");
        writeFile(home("odd.bin"), singleBank(false));
        writeFile(home("bad.bin"), singleBank(false));
        writeFile(home("bad.def"), QByteArray("\x01\x00\x00\x00\x12\x00\x00\x00", 8));
        {
            DefLinkList list;
            QVERIFY(list.LoadLinkList(linkFile().toStdString()).ok());
            QVERIFY(
                list.AddLink(home("bad.bin").toStdString(), home("bad.def").toStdString()).ok());
        }
        startWindow();
        // Answers the link dialog that the unlinked odd.bin raises with Cancel.
        m_app->dialogs.chooseAnswers = {2}; // Cancel
        QCOMPARE(m_window->openFromCommandLine(home(named)), opens);
        if (opens) {
            QCOMPARE(captions(), QStringList{home(named)});
            QCOMPARE(history(), QStringList{home(named)});
        } else {
            // A refused definition closes its editor after the call returns, so the check is
            // polled.
            QTRY_VERIFY(m_window->dataEditors().isEmpty());
            QVERIFY(history().isEmpty());
            QCOMPARE(m_window->recentFileActions().size(), 0);
        }
    }

    void saveWritesIntoBinsAndSaveAsAddsTheExtension() {
        writeDefinition(home("definitions/A9L.def"), "idle_rpm");
        QByteArray chip(0x2000, char(0xFF));
        chip += singleBank(true); // a 64 KB chip image becomes a 56 KB image
        writeFile(home("chip.bin"), chip);
        startWindow();
        m_window->DirectOpenVexo(home("chip.bin"));
        DataEditorWindow* editor = m_window->lastDataEditor();
        QVERIFY(editor);
        // Saving acts on the active sub window, so the editor is put in front first.
        m_window->mdiArea()->setActiveSubWindow(m_window->mdiArea()->subWindowList().first());

        // Saving writes the 0xE000-byte image to bins/chip.bin and retitles the editor there. It
        // also writes the full 0x10000 bytes to tunes/chip_mtv.bin and links the new path,
        // lower-cased.
        m_window->saveActive();
        QCOMPARE(QFileInfo(home("bins/chip.bin")).size(), qint64(0xE000));
        QCOMPARE(editor->windowTitle(), home("bins/chip.bin"));
        QCOMPARE(editor->infoText(), QStringLiteral("CHIP.BIN [A9L.DEF] 57344 / E000 bytes"));
        QCOMPARE(QFileInfo(home("tunes/chip_mtv.bin")).size(), qint64(0x10000));
        QVERIFY(links().IsBinLinked(home("bins/chip.bin").toLower().toStdString()));

        // The answer has no extension; Save As adds .bin, and the new path heads the history and
        // keeps the A9L link.
        m_app->dialogs.saveFileAnswers = {home("renamed")};
        m_window->saveActiveAs();
        noUnexpectedDialogs();
        const auto save = m_app->dialogs.callsOf("save");
        QCOMPARE(save[0].text, QStringLiteral("Binary File|*.BIN"));
        QCOMPARE(save[0].folder, home("bins"));
        QCOMPARE(QFileInfo(home("renamed.bin")).size(), qint64(0xE000));
        QCOMPARE(editor->windowTitle(), home("renamed.bin"));
        QCOMPARE(history().first(), home("renamed.bin"));
        QCOMPARE(QString::fromStdString(links().FindLinkedDef(home("renamed.bin").toStdString())),
                 home("definitions/A9L.def"));
    }

    void failedSaveChangesNothing() {
        writeDefinition(home("definitions/A9L.def"), "idle_rpm");
        writeFile(home("car.bin"), singleBank(true));
        startWindow();
        m_window->DirectOpenVexo(home("car.bin"));
        DataEditorWindow* editor = m_window->lastDataEditor();
        QVERIFY(editor);
        const QString info = editor->infoText();
        // The folder does not exist, so the write fails.
        m_app->dialogs.saveFileAnswers = {home("missing/folder/x.bin")};
        // After the failure, the title, info text, link list and history stay as before, and one
        // message names the file.
        QVERIFY(!editor->saveAs());
        QCOMPARE(editor->windowTitle(), home("car.bin"));
        QCOMPARE(editor->infoText(), info);
        const auto messages = m_app->dialogs.callsOf("message");
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].text.contains("x.bin"));
        QVERIFY(!links().IsBinLinked(home("missing/folder/x.bin").toStdString()));
        QVERIFY(!history().contains(home("missing/folder/x.bin")));
    }

    void binaryMenuVisibility() {
        startWindow();
        QMenu* menu = m_window->binaryMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("MAF1"));
        // Visibility is read after aboutToShow, emitted here directly as if the menu were opening.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QStringList visible;
        for (QAction* a : menu->actions())
            if (a->isVisible())
                visible << a->text();
        QCOMPARE(visible, (QStringList{"Build Definition File", "Explorer", "Hex Editor",
                                       "Exchange Format (Reverse MSB and LSB)"}));
        auto* exchange = m_window->findChild<QAction*>("SwapLSBtoMSBieIntelToMotorolaFormat1");
        QVERIFY(exchange);
        QCOMPARE(exchange->statusTip(),
                 QStringLiteral("Use this to change edit mode from FORD to GM"));
        // These four must be enabled with no editor open.
        for (const char* item : {"Explorer1", "HexEditor1", "Setup1", "Datalogging1"})
            QVERIFY2(m_window->findChild<QAction*>(item)->isEnabled(), item);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Calvane v3.0"));
    }

    void exchangeFormatWritesTheSwappedCopy() {
        // Five bytes: each pair is swapped and the odd last byte stays, giving 02 01 04 03 05 in
        // x.bin_swap beside the source.
        writeFile(home("x.bin"), QByteArray("\x01\x02\x03\x04\x05", 5));
        startWindow();
        m_app->dialogs.openAnswers = {home("x.bin")};
        m_window->findChild<QAction*>("SwapLSBtoMSBieIntelToMotorolaFormat1")->trigger();
        QFile swapped(home("x.bin_swap"));
        QVERIFY(swapped.open(QIODevice::ReadOnly));
        QCOMPARE(swapped.readAll(), QByteArray("\x02\x01\x04\x03\x05", 5));
        QVERIFY(m_app->dialogs.callsOf("message").isEmpty());
    }

    void closeAllClosesEveryChild() {
        writeDefinition(home("definitions/A9L.def"), "idle_rpm");
        writeFile(home("car.bin"), singleBank(true));
        startWindow();
        for (int i = 0; i < 3; ++i)
            m_window->DirectOpenVexo(home("car.bin"));
        QCOMPARE(m_window->dataEditors().size(), 3);
        m_window->closeAll();
        // Sub windows go away after closeAll returns, so the count is polled.
        QTRY_COMPARE(m_window->mdiArea()->subWindowList().size(), 0);
    }

    void hexEditorWindowsOpenAndSaveThroughTheMainWindow() {
        writeDefinition(home("definitions/A9L.def"), "idle_rpm");
        writeFile(home("car.bin"), singleBank(true));
        startWindow();
        m_window->DirectOpenVexo(home("car.bin"));
        DataEditorWindow* editor = m_window->lastDataEditor();
        QVERIFY(editor);
        // The data editor's "Hex Editor" opens the bin byte by byte.
        editor->findChild<QAction*>("HexEditor1")->trigger();
        QCOMPARE(m_window->hexEditors().size(), 1);
        HexEditorWindow* hex = m_window->hexEditors().first();
        QCOMPARE(hex->windowTitle(), home("car.bin"));
        // The main window's title follows the new hex editor's bin path.
        QCOMPARE(m_window->windowTitle(), home("car.bin"));

        // The hex editor was created last. Putting it in front makes Save As act on it, writing
        // all 0xE000 bytes under the new name.
        m_window->mdiArea()->setActiveSubWindow(m_window->mdiArea()->subWindowList().last());
        QCOMPARE(m_window->activeHexEditor(), hex);
        m_app->dialogs.saveFileAnswers = {home("copy.bin")};
        m_window->saveActiveAs();
        QCOMPARE(QFileInfo(home("copy.bin")).size(), qint64(0xE000));
        QCOMPARE(hex->windowTitle(), home("copy.bin"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
