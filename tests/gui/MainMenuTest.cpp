// The main window's menus as a person uses them: File > Setup, Binary > Explorer and
// Binary > Hex Editor with and without a data editor in front, Hardware > Datalogging.

#include "support/ExampleEditors.h"
#include "support/MenuAction.h"

#include "datalog/DatalogWindow.h"
#include "explorer/ExplorerWindow.h"
#include "hexeditor/HexEditorWindow.h"
#include "setup/SetupWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace calvane;
using calvane::test::ExampleEditors;
using calvane::test::menuAction;

namespace {

// Name of the example bin that ExampleEditors supplies. Tests that need the bin on disk write it
// under bins/ with this name, and the explorer and hex editor titles are checked against that
// path.
const QString kBin = QStringLiteral("eec4_a9l.bin");

// Reads one cell of the explorer's table as text. It gives an empty string when no child table
// named "table" exists, so a missing table shows up as a failed comparison. Row 1 column 0 holds
// the row's address and the columns after it hold values.
QString cell(ExplorerWindow* explorer, int row, int col) {
    auto* table = explorer->findChild<QTableView*>(QStringLiteral("table"));
    return table ? table->model()->index(row, col).data().toString() : QString();
}

// The address the explorer settled on, as its combo box shows it.
QString addressText(ExplorerWindow* explorer) {
    return explorer->findChild<QComboBox*>(QStringLiteral("address"))->currentText();
}

} // namespace

class MainMenuTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init and dropped in cleanup, so every test starts with a new main window, a new
    // scripted dialog queue and its own home folder.
    std::unique_ptr<ExampleEditors> m_editors;

    MainWindow* main() const { return m_editors->main.get(); }
    QString home(const QString& name) const { return m_editors->home(name); }
    test::ScriptedDialogs& dialogs() const { return m_editors->app.dialogs; }
    // The item as a person finds it in the menu bar, triggered; false when it is missing or
    // disabled.
    bool choose(const QString& menu, const char* item) const {
        QAction* action = menuAction(main(), menu, item);
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }
    // Puts the example bytes at bins/<kBin> under the home folder, for tests that open the bin
    // through a file dialog rather than through an open editor.
    QString exampleInBins() const {
        const QString path = home("bins/" + kBin);
        test::writeFile(path, ExampleEditors::example(kBin));
        return path;
    }
    // Opens the example bin in a data editor moved to the given tag. The tests treat a null result
    // as failure.
    DataEditorWindow* openWithTag(const QString& tag) { return m_editors->openAtTag(kBin, tag); }

private slots:
    void init() { m_editors = std::make_unique<ExampleEditors>(); }
    void cleanup() { m_editors.reset(); }

    // The window is found among the main window's children, and Cancel only hides it. Choosing
    // Setup again therefore finds a single SetupWindow with the typed 2 still in the box.
    void setupShowsTheOneSetupWindow() {
        QVERIFY(choose("File", "Setup1"));
        auto* setup = main()->findChild<SetupWindow*>();
        QVERIFY(setup);
        QVERIFY(QTest::qWaitForWindowExposed(setup));
        QCOMPARE(setup->windowTitle(), QStringLiteral("Setup"));
        // Hidden with CANCEL and shown again: the same window, what was typed still there.
        auto* maxHist = setup->findChild<QLineEdit*>(QStringLiteral("maxhist"));
        QVERIFY(maxHist);
        maxHist->selectAll();
        QTest::keyClicks(maxHist, QStringLiteral("2"));
        QTest::mouseClick(setup->findChild<QPushButton*>(QStringLiteral("cancel_button")),
                          Qt::LeftButton);
        QVERIFY(!setup->isVisible());
        QVERIFY(choose("File", "Setup1"));
        QVERIFY(setup->isVisible());
        QCOMPARE(main()->findChildren<SetupWindow*>().size(), 1);
        QCOMPARE(maxHist->text(), QStringLiteral("2"));
    }

    // The box's text is the live history length, stored or not.
    void setupHistoryLengthLimitsTheRecentFiles() {
        QVERIFY(choose("File", "Setup1"));
        auto* maxHist = main()->setupWindow()->findChild<QLineEdit*>(QStringLiteral("maxhist"));
        maxHist->selectAll();
        QTest::keyClicks(maxHist, QStringLiteral("2"));
        const Bytes bin = ExampleEditors::example(kBin);
        // Each pass queues one answer for the open dialog that Edit3 shows, so the three choices
        // open a.bin, b.bin and c.bin in turn. With a limit of 2, only the two newest remain,
        // newest first.
        for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
            test::writeFile(home(name), bin);
            dialogs().openAnswers = {home(name)};
            QVERIFY(choose("File", "Edit3"));
        }
        QCOMPARE(main()->dataEditors().size(), 3);
        QCOMPARE(
            main()->history().entries(),
            (std::vector<std::string>{home("c.bin").toStdString(), home("b.bin").toStdString()}));
    }

    void explorerShowsTheActiveEditorsTag() {
        DataEditorWindow* editor = openWithTag(QStringLiteral("spark_ect_adder"));
        QVERIFY(editor);
        // Explorer takes its bin and address from the active data editor, so that editor must be
        // in front first.
        QCOMPARE(main()->activeDataEditor(), editor);
        QVERIFY(choose("Binary", "Explorer1"));
        ExplorerWindow* explorer = main()->sharedExplorer();
        QVERIFY(QTest::qWaitForWindowExposed(explorer));
        QCOMPARE(explorer->windowTitle(), home("bins/" + kBin));
        // 007500 is the tag's address as the editor holds it, in six digits. An explorer opened on
        // a bare bin shows four digits (7160 in a test below).
        QCOMPARE(addressText(explorer), QStringLiteral("007500"));
        // Signed words, Y with binary point 2: 00F0 FFF8 is 240 and -8 / 4.
        QCOMPARE(cell(explorer, 1, 0), QStringLiteral("7500"));
        QCOMPARE(cell(explorer, 1, 1), QStringLiteral("240"));
        QCOMPARE(cell(explorer, 1, 2), QStringLiteral("-2"));
        // No open dialog was recorded: with an editor in front, the bin path comes from that
        // editor.
        QVERIFY(dialogs().callsOf("open").isEmpty());
        // Chosen again, the same window.
        QVERIFY(choose("Binary", "Explorer1"));
        QCOMPARE(main()->sharedExplorer(), explorer);
        QCOMPARE(main()->findChildren<ExplorerWindow*>().size(), 1);
    }

    // The explorer shows the image as the editor holds it, not the file as it is now.
    void explorerReadsTheEditorsImageNotTheFile() {
        DataEditorWindow* editor = openWithTag(QStringLiteral("spark_ect_adder"));
        QVERIFY(editor);
        // After the editor has loaded the bin, the word at 0x7500 is replaced on disk by 0x11
        // 0x00. Rereading the file would change the cell, so 240 shows the editor's image was
        // used.
        test::writeFile(home("bins/" + kBin),
                        test::planted(ExampleEditors::example(kBin), 0x7500, {0x11, 0x00}));
        QVERIFY(choose("Binary", "Explorer1"));
        QCOMPARE(cell(main()->sharedExplorer(), 1, 1), QStringLiteral("240"));
    }

    void explorerWithoutAnEditorAsksForABin() {
        const QString path = exampleInBins();
        // Cancel: nothing shown.
        dialogs().openAnswers = {QString()};
        QVERIFY(choose("Binary", "Explorer1"));
        // Either no explorer was ever built, or the shared one stays hidden; both count as nothing
        // shown.
        QVERIFY(main()->findChildren<ExplorerWindow*>().isEmpty() ||
                !main()->sharedExplorer()->isVisible());

        // A hex editor in front is no data editor: the bin is asked for.
        main()->CreateMDIBinaryChild(path);
        dialogs().openAnswers = {path};
        QVERIFY(choose("Binary", "Explorer1"));
        const auto asked = dialogs().callsOf("open");
        // Two open dialogs in all: the cancelled one above and this one, which carries the
        // explorer's caption and starts in the bins folder.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].caption, QStringLiteral("Binary Explorer"));
        QCOMPARE(asked[1].folder, home("bins"));
        ExplorerWindow* explorer = main()->sharedExplorer();
        QVERIFY(QTest::qWaitForWindowExposed(explorer));
        QCOMPARE(explorer->windowTitle(), path);
        // Its own first address, one unsigned byte a cell, read from the file.
        const Bytes bytes = ExampleEditors::example(kBin);
        QCOMPARE(addressText(explorer), QStringLiteral("7160"));
        QCOMPARE(cell(explorer, 1, 0), QStringLiteral("7160"));
        // Values are compared with bytes taken straight from the example at 0x7160 and 0x7161, one
        // unsigned byte per cell.
        QCOMPARE(cell(explorer, 1, 1), QString::number(bytes[0x7160]));
        QCOMPARE(cell(explorer, 1, 2), QString::number(bytes[0x7161]));
    }

    void explorerOnAMissingBinSaysSo() {
        dialogs().openAnswers = {home("bins/gone.bin")};
        QVERIFY(choose("Binary", "Explorer1"));
        const auto messages = dialogs().callsOf("message");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.contains("gone.bin"), qPrintable(messages[0].text));
        // The shared explorer exists after the attempt but is not visible. The only feedback is
        // one message naming the file.
        QVERIFY(!main()->sharedExplorer()->isVisible());
    }

    void hexEditorOpensOnTheActiveEditorsBin() {
        // Opened plainly, without moving to a tag; Hex Editor needs only the bin behind the active
        // editor.
        DataEditorWindow* editor = m_editors->open(kBin);
        QVERIFY(editor);
        QVERIFY(choose("Binary", "HexEditor1"));
        QCOMPARE(main()->hexEditors().size(), 1);
        HexEditorWindow* hex = main()->hexEditors().first();
        QCOMPARE(hex->windowTitle(), home("bins/" + kBin));
        QCOMPARE(main()->activeHexEditor(), hex);
        QVERIFY(dialogs().callsOf("open").isEmpty());
    }

    void hexEditorWithoutAnEditorAsksForABin() {
        const QString path = exampleInBins();
        dialogs().openAnswers = {QString()};
        QVERIFY(choose("Binary", "HexEditor1"));
        // A cancelled dialog leaves no hex editor behind.
        QVERIFY(main()->hexEditors().isEmpty());

        dialogs().openAnswers = {path};
        QVERIFY(choose("Binary", "HexEditor1"));
        const auto asked = dialogs().callsOf("open");
        // The first, cancelled dialog counts too, so the second record is the one with the Hex
        // Editor caption.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].caption, QStringLiteral("Hex Editor"));
        QCOMPARE(main()->hexEditors().size(), 1);
        QCOMPARE(main()->hexEditors().first()->windowTitle(), path);
    }

    void datalogShowsTheOneDatalogWindow() {
        QVERIFY(choose("Hardware", "Datalogging1"));
        auto* datalog = main()->findChild<DatalogWindow*>();
        QVERIFY(datalog);
        QVERIFY(QTest::qWaitForWindowExposed(datalog));
        QCOMPARE(datalog->windowTitle(), QStringLiteral("OBD-II DATALOG VIEW"));
        // Closed, not destroyed: choosing Datalogging again shows the same window, and the main
        // window still owns just one.
        datalog->close();
        QVERIFY(choose("Hardware", "Datalogging1"));
        QVERIFY(datalog->isVisible());
        QCOMPARE(main()->findChildren<DatalogWindow*>().size(), 1);
    }
};

QTEST_MAIN(MainMenuTest)
#include "MainMenuTest.moc"
