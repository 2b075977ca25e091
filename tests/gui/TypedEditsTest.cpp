// What a user types into a cell editor reaches the image, and what a user did not touch
// keeps its bytes: typed and Return, typed and saved with the editor still open, refused
// texts, and tags whose multiplier cannot be stored.

#include "dataeditor/DataEditorWindow.h"
#include "hexeditor/HexEditorWindow.h"
#include "main/MainWindow.h"
#include "support/FakeServices.h"
#include "support/MenuAction.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"
#include "widgets/GridView.h"

#include "defs/DefFile.h"
#include "image/BinImage.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>

#include <memory>

using namespace calvane;
using calvane::test::menuAction;
using calvane::test::typeIntoCell;

namespace {
// Examples are copied from here into the temporary home before each test, so the files in the
// source tree are only read.
const QString kExamples = QStringLiteral(CALVANE_SOURCE_DIR "/examples");

// Volts per count, over the bytes of spark_base_table: a real-world scaling on real bytes.
constexpr const char* kVolts = "0.0048875855327468230694037145650049";

// Reads the definition, pads the row to kDefColumnCount empty columns, appends it and saves over
// the same file. A QVERIFY failure here returns from this helper only. The row is taken by value,
// so the resize never touches the caller's list.
void appendTag(const QString& defPath, std::vector<std::string> row) {
    auto def = readDefinitionFile(defPath.toStdString());
    QVERIFY(def.ok());
    row.resize(kDefColumnCount);
    def->cells().appendRow(row);
    QVERIFY(SaveDefFile(*def, defPath.toStdString()).ok());
}

// Returns empty bytes when the file cannot be opened, so a comparison with an expected image then
// fails.
Bytes fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

// The first 56 KB of the working bytes: what a single-bank bin holds on disk.
Bytes imageOf(const Bytes& working) {
    return Bytes(working.begin(), working.begin() + 0xE000);
}
} // namespace

// init and cleanup run around every slot and build a new TestApp and MainWindow each time, so each
// test starts from fresh copies of the example bin and definition.
class TypedEditsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestApp> m_app;
    std::unique_ptr<MainWindow> m_main;
    // The working bytes right after opening: every expected image starts from a copy of them.
    Bytes m_opened;

    QString home(const QString& name) const { return m_app->dir.filePath(name); }

    // Copies the example bin into the home and opens it. It activates the main window so that key
    // shortcuts such as Ctrl+S reach its menus. A window that does not activate only gives a
    // warning here.
    DataEditorWindow* open() {
        const QString bin = home("bins/eec4_a9l.bin");
        QFile::copy(kExamples + "/bins/eec4_a9l.bin", bin);
        m_main->DirectOpenVexo(bin);
        DataEditorWindow* editor = m_main->lastDataEditor();
        m_opened = editor->document().image().working();
        m_main->activateWindow();
        if (!QTest::qWaitForWindowActive(m_main.get()))
            qWarning("main window not active");
        return editor;
    }
    Bytes working(DataEditorWindow* editor) const { return editor->document().image().working(); }

private slots:
    void init() {
        m_app = std::make_unique<test::TestApp>();
        QVERIFY(m_app->dir.isValid());
        const QString def = home("definitions/A9L.def");
        QVERIFY(QFile::copy(kExamples + "/definitions/A9L.def", def));
        // Makes the copied definition owner-writable, so appendTag can save over it.
        QFile::setPermissions(def, QFile::ReadOwner | QFile::WriteOwner);
        // Cells of 2 bytes in 3 rows of 4 columns over the spark table's bytes, scaled by kVolts.
        // The test below uses 2 × (row × 4 + column) as the byte offset of a cell.
        appendTag(def, {"volts_table", "7488", "2", "0", "0", "0", "0", "3", "4", "", "", "", "",
                        "", "", "Table", kVolts, "1", "1"});
        // A multiplier written as a name instead of a number;
        // aTagWithANamedMultiplierIsNeverWritten expects this tag to refuse every write.
        appendTag(def, {"maf_named", "7488", "1", "0", "0", "0", "0", "2", "2", "", "", "", "", "",
                        "", "Table", "96MAF", "1", "1"});
        m_main = std::make_unique<MainWindow>(m_app->context);
        m_main->show();
    }
    void cleanup() {
        // Discard answers every save prompt raised while modified windows close, so teardown never
        // blocks on a dialog.
        m_app->dialogs.saveAnswers =
            std::deque<Dialogs::SaveChoice>(20, Dialogs::SaveChoice::Discard);
        // The main window goes first: it was built on m_app->context.
        m_main.reset();
        m_app.reset();
    }

    void typedValueAndReturnReachTheImage() {
        DataEditorWindow* editor = open();
        editor->showTag("spark_base_table"); // signed bytes in half degrees
        const std::uint32_t addr = editor->currentTag().addr;
        QWidget* cell = typeIntoCell(editor->gridView(), 1, 1, "20");
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_Return);
        Bytes expected = m_opened;
        // 20 typed into grid cell (1, 1), the tag's first byte, is 40 half degrees.
        expected[addr] = 40;
        QVERIFY(working(editor) == expected);
        QCOMPARE(editor->grid().cell(1, 1), std::string("20"));
        QVERIFY(editor->isWindowModified());
        // Return both stores the text and closes the cell editor.
        QVERIFY(!editor->gridView()->openEditor());
    }

    void aRealScalingStoresOnlyTheTypedCell() {
        DataEditorWindow* editor = open();
        editor->showTag("volts_table");
        const std::uint32_t addr = editor->currentTag().addr;
        // Cell (1, 2) of the tag: 2.5 V is 511.5 counts, truncated to 511.
        QWidget* cell = typeIntoCell(editor->gridView(), 2, 3, "2.5");
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_Return);
        Bytes expected = m_opened;
        // Data row 1, column 2 of a 4-column table of 2-byte cells: 2 × (4 + 2) = 12 bytes past
        // the tag's start. It is stored low byte first.
        const std::uint32_t at = addr + 2 * (1 * 4 + 2);
        expected[at] = 511 & 0xFF;
        expected[at + 1] = 511 >> 8;
        QVERIFY(working(editor) == expected);

        // Return with nothing typed, and a tool bar command on another cell: every other
        // cell keeps its bytes.
        editor->gridView()->setFocus();
        QTest::keyClick(editor->gridView(), Qt::Key_Return);
        QVERIFY(working(editor) == expected);
        // Adding 0 to the first data cell must not rewrite any byte, including the 511 counts
        // stored above.
        editor->gridView()->setCurrentIndex(editor->gridView()->model()->index(1, 1));
        editor->findChild<QLineEdit*>("numeric_data")->setText("0");
        editor->findChild<QAction*>("add_button")->trigger();
        QVERIFY(working(editor) == expected);
    }

    void saveWithTheEditorOpenWritesWhatWasTyped() {
        DataEditorWindow* editor = open();
        editor->showTag("spark_base_table");
        const std::uint32_t addr = editor->currentTag().addr;
        QWidget* cell = typeIntoCell(editor->gridView(), 2, 3, "-7.5");
        QVERIFY(cell);
        // Ctrl+S reaches File > Save of the main window while the editor holds the text.
        QTest::keyClick(cell, Qt::Key_S, Qt::ControlModifier);
        Bytes expected = m_opened;
        // Grid (2, 3) is data row 1, column 2; rows are 12 bytes wide. -7.5 degrees is -15 half
        // degrees.
        expected[addr + 1 * 12 + 2] = static_cast<std::uint8_t>(-15);
        QVERIFY(working(editor) == expected);
        // A 56 KB bin is saved as its image, byte for byte.
        QCOMPARE(editor->document().image().imageLength(), 0xE000u);
        QVERIFY(fileBytes(home("bins/eec4_a9l.bin")) == imageOf(expected));
        // Saving clears the modified mark even though the text was still in an open editor.
        QVERIFY(!editor->isWindowModified());

        // Save As from the menu bar, again with an open editor.
        cell = typeIntoCell(editor->gridView(), 1, 1, "3");
        QVERIFY(cell);
        m_app->dialogs.saveFileAnswers = {home("bins/copy.bin")};
        QAction* saveAs = menuAction(m_main.get(), QStringLiteral("File"), "SaveAs1");
        QVERIFY(saveAs);
        saveAs->trigger();
        // 3 degrees typed into the first cell is 6 half degrees; the copy also keeps the -15 saved
        // before.
        expected[addr] = 6;
        QVERIFY(fileBytes(home("bins/copy.bin")) == imageOf(expected));
    }

    void textsThatAreNotNumbersAreRefused() {
        DataEditorWindow* editor = open();
        editor->showTag("spark_base_table");
        // A decimal comma with an exponent, and letters: both must be refused.
        for (const QString& text : {QStringLiteral("6,5e3"), QStringLiteral("abc")}) {
            QWidget* cell = typeIntoCell(editor->gridView(), 1, 1, text);
            QVERIFY(cell);
            QCOMPARE(qobject_cast<QLineEdit*>(cell)->text(), text); // nothing was dropped
            QTest::keyClick(cell, Qt::Key_Return);
            QVERIFY(working(editor) == m_opened);
            QVERIFY2(editor->messageText().contains(QStringLiteral("is not a number")),
                     qPrintable(editor->messageText()));
            // A command meets the same refusal and does not run.
            editor->findChild<QAction*>("fill_button")->trigger();
            QVERIFY(working(editor) == m_opened);
            // After a refusal the editor stays open with its text; Escape then drops it.
            QVERIFY(editor->gridView()->openEditor());
            QTest::keyClick(cell, Qt::Key_Escape);
            QVERIFY(!editor->gridView()->openEditor());
        }
        // The first cell still shows the value the bin was opened with.
        QCOMPARE(editor->grid().cell(1, 1), std::string("14"));
        QVERIFY(!editor->isWindowModified());
    }

    void aTagWithANamedMultiplierIsNeverWritten() {
        DataEditorWindow* editor = open();
        editor->showTag("maf_named");
        QVERIFY2(editor->messageText().contains(QStringLiteral("multiplier XMULT reads 0")),
                 qPrintable(editor->messageText()));
        // typeIntoCell returns null when the cell opens no editor.
        QVERIFY(!typeIntoCell(editor->gridView(), 1, 1, "5")); // no editor opens
        editor->gridView()->setCurrentIndex(editor->gridView()->model()->index(1, 1));
        // Each command, a paste and a block load all run against the refused tag; the image must
        // still equal the opened bytes afterwards.
        for (const char* button : {"add_button", "fill_button", "smooth_across_button"})
            editor->findChild<QAction*>(button)->trigger();
        m_app->clipboard.content = QStringLiteral("7 8 9");
        editor->pasteCells(false);
        m_app->dialogs.openAnswers = {kExamples + "/bins/eec4_a9l.bin"};
        editor->loadBlock();
        QVERIFY(working(editor) == m_opened);
        QVERIFY(editor->messageText().contains(QStringLiteral("fix the multiplier")));
        QVERIFY(!editor->isWindowModified());
        // Another tag can be edited again, and the note goes away.
        editor->showTag("spark_base_table");
        // Showing a tag with a numeric multiplier clears the refusal note.
        QVERIFY(editor->messageText().isEmpty());
    }

    void hexEditorSaveWithTheEditorOpenWritesTheTypedByte() {
        const QString bin = home("bins/raw.bin");
        // Each byte holds its own offset, so any byte written in the wrong place shows up.
        QByteArray original(64, '\0');
        for (int i = 0; i < original.size(); ++i)
            original[i] = char(i);
        QFile file(bin);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original);
        file.close();
        // The bin opens in the hex editor, where cells are typed in hex.
        m_main->CreateMDIBinaryChild(bin);
        HexEditorWindow* hex = m_main->activeHexEditor();
        QVERIFY(hex);
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QWidget* cell = typeIntoCell(hex->gridView(), 1, 3, "AB");
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_S, Qt::ControlModifier);
        Bytes expected(original.begin(), original.end());
        expected[2] = 0xAB; // row 1, column 3 is the file's third byte
        QVERIFY(fileBytes(bin) == expected);
        // Ctrl+S also closed the cell editor.
        QVERIFY(!hex->gridView()->openEditor());
    }
};

// Q_OBJECT is declared in this .cpp, so its moc output is included here.
QTEST_MAIN(TypedEditsTest)
#include "TypedEditsTest.moc"
