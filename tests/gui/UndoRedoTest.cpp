// Undo and redo in the data editor as a tuner uses them: cells typed into two tags and a
// percentage command by its key, taken back step by step with Edit → Undo and Ctrl+Z to the
// bytes as opened (checksum word included), brought back with Ctrl+Y, Ctrl+Shift+Z and
// Edit → Redo; each step shows its own tag; Undo Tag and Undo All are steps too, and so are
// bytes another window hands in; a new edit ends redo; the tool tips name the keys; the hex
// editor keeps its text undo.

#include "dataeditor/DataEditorWindow.h"
#include "hexeditor/HexEditorWindow.h"
#include "main/MainWindow.h"
#include "support/ExampleEditors.h"
#include "support/MenuAction.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"
#include "widgets/GridView.h"

#include "defs/DefFile.h"
#include "image/Checksum.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace calvane;
using calvane::test::menuAction;
using calvane::test::typeIntoCell;

namespace {

// Volts per count of a 10-bit converter on 5 V.
constexpr const char* kVolts = "0.0048875855327468230694037145650049";
constexpr std::uint32_t kVoltsAddr = 0x6C08; // 2 × 3 unsigned words
constexpr std::uint32_t kTrimAddr = 0x6D00;  // 2 × 4 signed words in hundredths
constexpr std::uint32_t kCorrection = 0x000A;
const QString kVoltsTag = QStringLiteral("maf_sensor_volts"); // under AirFlow
const QString kTrimTag = QStringLiteral("fuel_trim_table");   // under Fuel

// The example's strategy definition, replaced by two tables with real multipliers.
bool writeDefinition(const QString& path) {
    const std::vector<std::vector<std::string>> rows = {
        {"maf_sensor_volts", "6C08", "2", "0", "0", "0", "0", "2", "3", "", "", "", "", "", "",
         "Table", kVolts, "1", "1"},
        {"fuel_trim_table", "6D00", "2", "1", "0", "0", "0", "2", "4", "", "", "", "", "", "",
         "Table", "0.01", "1", "1"},
    };
    DefFile def;
    def.cells().resize(1, kDefColumnCount);
    for (const auto& row : rows)
        def.cells().appendRow(row);
    return SaveDefFile(def, path.toStdString()).ok();
}

std::uint16_t wordAt(const Bytes& bytes, std::uint32_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

} // namespace

class UndoRedoTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ExampleEditors> m_frame;
    DataEditorWindow* m_editor = nullptr;
    Bytes m_opened;

    QString home(const QString& name) const { return m_frame->home(name); }
    MainWindow* main() const { return m_frame->main.get(); }
    Bytes image() const {
        const auto bytes = m_editor->document().image().imageBytes();
        return Bytes(bytes.begin(), bytes.end());
    }
    QString checksumText() const {
        auto* label = m_editor->findChild<QLabel*>("checksum_label");
        return label ? label->text() : QStringLiteral("<no checksum_label>");
    }
    QString treeTag() const {
        QTreeWidgetItem* item = m_editor->tree()->currentItem();
        return item ? item->text(0) : QString();
    }
    // Clicks the tag in the tree, as a person selects it.
    bool select(const QString& tag) {
        const auto found = m_editor->tree()->findItems(tag, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return false;
        m_editor->tree()->setCurrentItem(found.first());
        return fromCurrent() == tag;
    }
    QString fromCurrent() const { return QString::fromStdString(m_editor->currentTag().name); }
    // Types into the data cell (row, col) of the tag shown and presses Return.
    bool type(int row, int col, const QString& text) {
        QWidget* cell = typeIntoCell(m_editor->gridView(), row + 1, col + 1, text);
        if (!cell)
            return false;
        QTest::keyClick(cell, Qt::Key_Return);
        return true;
    }
    void typeAmount(const QString& text) {
        auto* amount = m_editor->findChild<QLineEdit*>("numeric_data");
        QVERIFY(amount);
        amount->setFocus();
        QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(amount, text);
    }
    // Selects data cells (row, first) to (row, last) with the keyboard.
    void selectRow(int row, int first, int last) {
        GridView* view = m_editor->gridView();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row + 1, first + 1));
        for (int col = first; col < last; ++col)
            QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    }
    QAction* editItem(const char* name) const {
        return menuAction(main(), QStringLiteral("Edit"), name);
    }
    // Keys go to the grid, where the focus is after the edits.
    void keys(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(m_editor->gridView(), key, modifiers);
    }
    // Three typed cells in two tags and +10 % on two cells: the image after each step.
    std::vector<Bytes> editFourSteps() {
        std::vector<Bytes> states{m_opened};
        if (!select(kVoltsTag) || !type(0, 0, "2.5"))
            return {};
        states.push_back(image());
        if (!type(0, 1, "1.2"))
            return {};
        states.push_back(image());
        if (!select(kTrimTag) || !type(0, 0, "-0.37"))
            return {};
        states.push_back(image());
        typeAmount("10");
        selectRow(0, 0, 1);
        keys(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier); // Add percentage
        states.push_back(image());
        return states;
    }

private slots:
    void init() {
        m_frame = std::make_unique<test::ExampleEditors>();
        QVERIFY(m_frame->app.dir.isValid());
        QVERIFY(writeDefinition(home("definitions/A9L.def")));
        // A stock-like bin: its correction word sums the ROM to 0. Balanced, the word no
        // longer names the strategy, so the user links the definition.
        auto balanced = fixChecksumInFile(test::ExampleEditors::example("eec4_a9l.bin"),
                                          {ChecksumKind::EecIv, 0x9FFF}, "eec4_a9l.bin");
        QVERIFY(balanced.ok());
        m_frame->app.dialogs.chooseAnswers = {0}; // OK: link a definition
        m_frame->app.dialogs.openAnswers = {home("definitions/A9L.def")};
        m_editor = m_frame->open("eec4_a9l.bin", *balanced);
        QVERIFY(m_editor);
        main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main()));
        m_opened = image();
        QCOMPARE(checksumText(), QStringLiteral("checksum OK (2000\u20139FFF)"));
    }
    void cleanup() {
        m_editor = nullptr;
        m_frame.reset();
    }

    void typedCellsAndAPercentUndoAndRedoToTheExactBytes() {
        QVERIFY(!editItem("Undo1")->isEnabled());
        const std::vector<Bytes> states = editFourSteps();
        QCOMPARE(states.size(), std::size_t(5));
        for (std::size_t i = 1; i < states.size(); ++i)
            QVERIFY2(states[i] != states[i - 1], qPrintable(QString("step %1").arg(i)));
        // 2.5 V is 511.5 counts, stored truncated; -0.37 is -37 hundredths, and 10 % more of
        // it is -40.7, stored as -40.
        QCOMPARE(wordAt(states[1], kVoltsAddr), std::uint16_t(511));
        QCOMPARE(wordAt(states[3], kTrimAddr), std::uint16_t(-37));
        QCOMPARE(wordAt(states[4], kTrimAddr), std::uint16_t(-40));
        // Each edit set the correction word again.
        QVERIFY(wordAt(states[1], kCorrection) != wordAt(m_opened, kCorrection));
        QCOMPARE(checksumText(), QStringLiteral("checksum OK (2000\u20139FFF)"));
        QVERIFY(m_editor->isWindowModified());
        QVERIFY(editItem("Undo1")->isEnabled());
        QVERIFY(!editItem("Redo1")->isEnabled());

        // Two undos through the menu bar, two with Ctrl+Z.
        editItem("Undo1")->trigger();
        QVERIFY(image() == states[3]);
        QCOMPARE(fromCurrent(), kTrimTag);
        editItem("Undo1")->trigger();
        QVERIFY(image() == states[2]);
        QCOMPARE(fromCurrent(), kTrimTag);
        keys(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(image() == states[1]);
        // The step was made in the other tag: that tag is shown and selected again.
        QCOMPARE(fromCurrent(), kVoltsTag);
        QCOMPARE(treeTag(), kVoltsTag);
        keys(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(image() == m_opened);
        QCOMPARE(checksumText(), QStringLiteral("checksum OK (2000\u20139FFF)"));
        QVERIFY(!m_editor->isWindowModified());
        QVERIFY(!editItem("Undo1")->isEnabled());
        keys(Qt::Key_Z, Qt::ControlModifier); // nothing left: nothing changes
        QVERIFY(image() == m_opened);

        // Redo with each of its keys and the menu bar.
        QVERIFY(editItem("Redo1")->isEnabled());
        keys(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(image() == states[1]);
        keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(image() == states[2]);
        keys(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(image() == states[3]);
        QCOMPARE(fromCurrent(), kTrimTag);
        editItem("Redo1")->trigger();
        QVERIFY(image() == states[4]);
        QVERIFY(!editItem("Redo1")->isEnabled());
        QVERIFY(m_editor->isWindowModified());
        QCOMPARE(checksumText(), QStringLiteral("checksum OK (2000\u20139FFF)"));
        // What is saved is what was redone.
        menuAction(main(), QStringLiteral("File"), "Save1")->trigger();
        QVERIFY(test::fileBytes(home("bins/eec4_a9l.bin")) == states[4]);
    }

    void aNewEditEndsRedo() {
        const std::vector<Bytes> states = editFourSteps();
        QCOMPARE(states.size(), std::size_t(5));
        keys(Qt::Key_Z, Qt::ControlModifier);
        keys(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(image() == states[2]);
        QVERIFY(type(1, 3, "0.5"));
        const Bytes edited = image();
        QCOMPARE(wordAt(edited, kTrimAddr + 14), std::uint16_t(50));
        QVERIFY(!editItem("Redo1")->isEnabled());
        keys(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(image() == edited);
        keys(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(image() == states[2]);
    }

    void aCellLeftWithTabIsUndoneToo() {
        QVERIFY(select(kVoltsTag));
        const std::string shown = m_editor->grid().cell(1, 1);
        // Escape takes a typed text back in the grid alone: nothing is left to undo.
        QWidget* typed = typeIntoCell(m_editor->gridView(), 1, 1, "3");
        QVERIFY(typed);
        QTest::keyClick(typed, Qt::Key_Tab);
        QVERIFY(editItem("Undo1")->isEnabled());
        keys(Qt::Key_Escape, Qt::NoModifier);
        QCOMPARE(m_editor->grid().cell(1, 1), shown);
        QVERIFY(!editItem("Undo1")->isEnabled());

        QWidget* cell = typeIntoCell(m_editor->gridView(), 1, 1, "3");
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_Tab); // in the grid, not yet in the image
        QVERIFY(image() == m_opened);
        QVERIFY(editItem("Undo1")->isEnabled());
        keys(Qt::Key_Z, Qt::ControlModifier); // stored as a step, then taken back
        QVERIFY(image() == m_opened);
        QCOMPARE(m_editor->grid().cell(1, 1), shown);
        keys(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(wordAt(image(), kVoltsAddr), std::uint16_t(613)); // 3 V: 613.8 counts
    }

    void undoTagAndUndoAllAreStepsOfTheirOwn() {
        const std::vector<Bytes> states = editFourSteps();
        QCOMPARE(states.size(), std::size_t(5));
        m_editor->findChild<QAction*>("undo_all_button")->trigger();
        QVERIFY(image() == m_opened);
        keys(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(image() == states[4]);

        // Undo Tag on the volts table by its key: only its bytes go back.
        QVERIFY(select(kVoltsTag));
        keys(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
        const Bytes volts = image();
        QVERIFY(std::equal(volts.begin() + kVoltsAddr, volts.begin() + kVoltsAddr + 12,
                           m_opened.begin() + kVoltsAddr));
        QCOMPARE(wordAt(volts, kTrimAddr), std::uint16_t(-40));
        editItem("Undo1")->trigger();
        QVERIFY(image() == states[4]);
        QCOMPARE(fromCurrent(), kVoltsTag);
    }

    // What another window hands in (the MAF editor's table, bytes copied from another bin).
    void bytesHandedInAreOneStepShownInTheirTag() {
        QVERIFY(select(kVoltsTag));
        const Bytes trim = {0x10, 0x00, 0xF0, 0xFF};
        QVERIFY(m_editor->writeBytes(kTrimAddr, trim, kTrimTag.toStdString(), "The trim").ok());
        QCOMPARE(fromCurrent(), kTrimTag);
        QCOMPARE(treeTag(), kTrimTag);
        QCOMPARE(m_editor->grid().cell(1, 2), std::string("-0.159999996423721"));
        const Bytes written = image();
        QVERIFY(std::equal(trim.begin(), trim.end(), written.begin() + kTrimAddr));
        QCOMPARE(checksumText(), QStringLiteral("checksum OK (2000\u20139FFF)"));

        // A range past the end of the image is refused, naming it; nothing changes.
        const Status refused =
            m_editor->writeBytes(0xDFFE, trim, kVoltsTag.toStdString(), "The trim");
        QCOMPARE(QString::fromStdString(refused.message()),
                 QStringLiteral("The trim at DFFE does not fit inside the image of 57344 bytes."));
        QVERIFY(image() == written);

        QVERIFY(select(kVoltsTag));
        keys(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(image() == m_opened);
        QCOMPARE(fromCurrent(), kTrimTag);
    }

    void toolTipsNameTheKeys_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tip");
        QTest::newRow("undo tag") << "undo_tag_button"
                                  << "Undo all changes to this parameter only since file was "
                                     "opened. (Ctrl+Alt+Z)";
        QTest::newRow("undo all") << "undo_all_button"
                                  << "Undo all changes since the editor file was opened "
                                     "(Ctrl+Alt+Shift+Z)";
        QTest::newRow("add") << "add_button"
                             << "Add to selected cells (Ctrl+Up)";
        QTest::newRow("subtract") << "subtract_button"
                                  << "Subtract from selected cells (Ctrl+Down)";
        QTest::newRow("add %") << "add_percent_button"
                               << "Add percentage to selected cells (Ctrl+Shift+Up)";
        QTest::newRow("subtract %") << "subtract_percent_button"
                                    << "Subtract percentage from selected cells (Ctrl+Shift+Down)";
        QTest::newRow("fill") << "fill_button"
                              << "Fill all selected cells with the value in the edit box (Ctrl+E)";
        QTest::newRow("smooth across")
            << "smooth_across_button"
            << "Smooth data horizontally between the selected endpoints.  Uses Linear "
               "interpolation (Ctrl+Shift+H)";
        QTest::newRow("smooth down")
            << "smooth_down_button"
            << "Smooth data vertically between the selected endpoints.  Use Linear "
               "interpolation (Ctrl+Shift+V)";
        QTest::newRow("load block") << "load_block_button"
                                    << "Retrieve a saved data block from this file or another.  "
                                       "Size is internally monitored (Ctrl+B)";
    }
    void toolTipsNameTheKeys() {
        QFETCH(QString, button);
        QFETCH(QString, tip);
        auto* action = m_editor->findChild<QAction*>(button);
        QVERIFY(action);
        QCOMPARE(action->toolTip(), tip);
    }

    void eachToolBarKeyRunsItsCommand_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("raw"); // the first trim cell afterwards, from 0.5 typed
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("add 2") << int(Qt::Key_Up) << ctrl << 250;
        QTest::newRow("subtract 2") << int(Qt::Key_Down) << ctrl << -150;
        QTest::newRow("fill 2") << int(Qt::Key_E) << ctrl << 200;
        QTest::newRow("add 2 %") << int(Qt::Key_Up) << ctrlShift << 51;
        QTest::newRow("subtract 2 %") << int(Qt::Key_Down) << ctrlShift << 49;
    }
    void eachToolBarKeyRunsItsCommand() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, raw);
        QVERIFY(select(kTrimTag));
        QVERIFY(type(0, 0, "0.5"));
        const Bytes typed = image();
        selectRow(0, 0, 0);
        keys(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(wordAt(image(), kTrimAddr), std::uint16_t(raw));
        keys(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(image() == typed);
    }

    void twoEditorsKeepTheirOwnSteps() {
        QVERIFY(select(kVoltsTag));
        QVERIFY(type(0, 0, "1"));
        const Bytes first = image();
        DataEditorWindow* firstEditor = m_editor;
        // The same bin again, in a window of its own (the tag popup's Refresh).
        m_frame->app.dialogs.chooseAnswers = {0}; // OK: link a definition
        m_frame->app.dialogs.openAnswers = {home("definitions/A9L.def")};
        main()->DirectOpenVexo(home("bins/eec4_a9l.bin"));
        m_editor = main()->lastDataEditor();
        QVERIFY(m_editor != firstEditor);
        main()->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(m_editor->parentWidget()));
        QVERIFY(select(kVoltsTag));
        QVERIFY(type(0, 0, "4"));
        keys(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(image() == m_opened);
        QVERIFY(!editItem("Undo1")->isEnabled());
        const auto held = firstEditor->document().image().imageBytes();
        QVERIFY(Bytes(held.begin(), held.end()) == first);
        // The Edit menu follows the active window.
        main()->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(firstEditor->parentWidget()));
        QVERIFY(editItem("Undo1")->isEnabled());
    }

    void theHexEditorKeepsItsTextUndo() {
        main()->CreateMDIBinaryChild(home("bins/eec4_a9l.bin"));
        HexEditorWindow* hex = main()->activeHexEditor();
        QVERIFY(hex);
        hex->showText(QStringLiteral("alpha"), home("r.txt"));
        QPlainTextEdit* text = hex->textView();
        const QString before = text->toPlainText();
        text->setFocus();
        QTest::keyClicks(text, "note");
        QVERIFY(text->toPlainText() != before);
        QVERIFY(editItem("Undo1")->isEnabled());
        editItem("Undo1")->trigger();
        QCOMPARE(text->toPlainText(), before);
        editItem("Redo1")->trigger();
        QVERIFY(text->toPlainText() != before);
    }
};

QTEST_MAIN(UndoRedoTest)
#include "UndoRedoTest.moc"
