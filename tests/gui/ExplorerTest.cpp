// The Binary Explorer as a tuner uses it: opened from a data editor's tag and from a hex
// editor, the address typed, the spin buttons and cells clicked, the wheel turned, and the
// buttons that search, dump and write definition rows.

#include "support/ExampleEditors.h"

#include "defeditor/DefinitionEditorWindow.h"
#include "explorer/ExplorerWindow.h"
#include "hexeditor/HexEditorWindow.h"
#include "widgets/GridView.h"

#include "defs/DefFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using namespace calvane;
using calvane::test::ExampleEditors;

namespace {

const QString kBin = QStringLiteral("eec4_a9l.bin");

// Looks a child up by object name anywhere below `window`. On a miss it only warns and returns
// nullptr, so the name in the warning shows which control a failing test could not find.
template <typename T> T* control(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no control %s", name);
    return found;
}

// The explorer's grid is the QTableView named "table". Its row 0 holds the byte offsets of the
// columns and its column 0 the row addresses, as the tests below read them.
QTableView* table(ExplorerWindow* explorer) {
    return control<QTableView>(explorer, "table");
}

// Text of the display role at (row, col), read from the model rather than from what is painted, so
// it holds even while the window is not exposed.
QString cell(ExplorerWindow* explorer, int row, int col) {
    return table(explorer)->model()->index(row, col).data().toString();
}

// One grid row, address column first.
QStringList gridRow(ExplorerWindow* explorer, int row) {
    // Walks every column the model reports, so the list grows when the cols spin adds a column
    // (three entries in function mode, four after one more column).
    QStringList texts;
    for (int c = 0; c < table(explorer)->model()->columnCount(); ++c)
        texts << cell(explorer, row, c);
    return texts;
}

// The address box is an editable combo. Its current text is the start address, and the search
// buttons fill its item list with what they found.
QString addressText(ExplorerWindow* explorer) {
    return control<QComboBox>(explorer, "address")->currentText();
}

// Clears the line edit and types the address key by key. The explorer reloads on the typed text
// itself, so no Return is sent.
void typeAddress(ExplorerWindow* explorer, const QString& address) {
    QComboBox* box = control<QComboBox>(explorer, "address");
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(box->lineEdit(), address);
}

// selectAll makes the first typed key replace the old text. No Return follows, so a field that
// waits for LOAD, such as the multiplier, does not reload yet.
void typeInto(ExplorerWindow* explorer, const char* name, const QString& text) {
    QLineEdit* edit = control<QLineEdit>(explorer, name);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Asks the spin box's own style where its up or down arrow sits and clicks that spot, so the step
// goes through the same path as a mouse click.
void clickSpin(ExplorerWindow* explorer, const char* name, bool up) {
    QSpinBox* spin = control<QSpinBox>(explorer, name);
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_All;
    // Both steps are marked enabled so that the style lays out both arrows whatever the current
    // value is.
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect arrow = spin->style()->subControlRect(
        QStyle::CC_SpinBox, &option, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, spin);
    QTest::mouseClick(spin, Qt::LeftButton, {}, arrow.center());
}

// Clicks the QPushButton with that object name.
void click(ExplorerWindow* explorer, const char* button) {
    QTest::mouseClick(control<QPushButton>(explorer, button), Qt::LeftButton);
}

// Chooses a combo item by arrow keys so that the box's own index-change signals fire, just as they
// do when a user picks an item.
void chooseType(ExplorerWindow* explorer, const char* name, const QString& item) {
    QComboBox* box = control<QComboBox>(explorer, name);
    // Focus first, so that the key events go to this combo.
    box->setFocus();
    // The keyboard walks the closed list as a person's arrow keys do.
    while (box->currentText() != item && box->currentIndex() < box->count() - 1)
        QTest::keyClick(box, Qt::Key_Down);
    // The down walk stops on a match or at the last item, and the up walk then covers the items
    // above the start. When `item` is absent the box ends at index 0 and nothing is reported.
    while (box->currentText() != item && box->currentIndex() > 0)
        QTest::keyClick(box, Qt::Key_Up);
}

// Sends one wheel event with 120 units per notch, the standard size of one step, to the centre of
// the grid's viewport. A positive count turns the wheel up, which the tests show moves the address
// back.
void turnWheel(ExplorerWindow* explorer, int notches) {
    QWidget* viewport = table(explorer)->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

// Clicks the centre of the cell's rectangle in viewport coordinates. The cell has to be laid out
// on screen for that rectangle to be a real spot.
void clickCell(ExplorerWindow* explorer, int row, int col) {
    QTableView* view = table(explorer);
    const QRect rect = view->visualRect(view->model()->index(row, col));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Right-clicks `widget` at `where` and chooses the popup's item `caption` with the keyboard.
bool chooseFromPopup(QWidget* widget, const QPoint& where, const QString& caption) {
    // The context-menu event is sent straight to the widget. After it, the popup that is active is
    // taken as the one it opened.
    QContextMenuEvent click(QContextMenuEvent::Mouse, where, widget->mapToGlobal(where));
    QApplication::sendEvent(widget, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    for (QAction* action : menu->actions())
        if (action->text() == caption) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
    // The caption was not among the items: the popup is closed and false returned, so that no
    // stray menu stays open for the next step.
    menu->close();
    return false;
}

// The rows of a definition file as the program reads them back.
DefFile readBack(const QString& path) {
    // On a read failure it warns and returns an empty DefFile. The test then goes on and fails on
    // the counts or on row lookups instead of stopping here.
    auto def = readDefinitionFile(path.toStdString());
    if (!def)
        qWarning("%s", def.message().c_str());
    return def ? std::move(*def) : DefFile();
}

// Definition rows count from 1 up to tagCount. 0 means not found, which is why callers check row >
// 0.
int rowNamed(const DefFile& def, const std::string& name) {
    for (int r = 1; r <= def.tagCount(); ++r)
        if (def.cell(r, colNAME) == name)
            return r;
    return 0;
}

// Little-endian word, low byte first: word(7500) is 7500 = 0x1D4C, giving {0x4C, 0x1D}. This is
// the raw "1D4C" that lap.txt reports.
Bytes word(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
}

} // namespace

// Drives the explorer through its widgets only, with a fresh set of example editors for each test
// function.
class ExplorerTest : public QObject {
    Q_OBJECT

private:
    // Built in init and dropped in cleanup, so every test starts from its own home directory and
    // its own queue of dialog answers.
    std::unique_ptr<ExampleEditors> m_editors;

    QString home(const QString& name) const { return m_editors->home(name); }

    // The example bin opened in a data editor, its tag `tag` selected in the tree and the
    // explorer opened from the tag popup.
    ExplorerWindow* openFromTag(const QString& tag, const Bytes& onDisk = {}) {
        // `onDisk` gives the bytes the bin holds for this test, such as the planted words of the
        // range tests. Each failing step returns nullptr, and the caller's QVERIFY catches that.
        DataEditorWindow* editor = m_editors->openAtTag(kBin, tag, onDisk);
        if (!editor)
            return nullptr;
        if (!test::chooseFromTagPopup(editor, QStringLiteral("Open Address in Binary Explorer")))
            return nullptr;
        // The explorer opened from the tag popup is a child of the data editor, which is why it is
        // found with findChild.
        auto* explorer = editor->findChild<ExplorerWindow*>();
        if (explorer)
            explorer->activateWindow();
        return explorer;
    }

    // Scans the top-level windows for a visible definition editor whose title is exactly `path`.
    // The explorer's buttons open such editors as top-level windows.
    DefinitionEditorWindow* definitionEditorShowing(const QString& path) const {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* editor = qobject_cast<DefinitionEditorWindow*>(widget))
                if (editor->isVisible() && editor->windowTitle() == path)
                    return editor;
        return nullptr;
    }

private slots:
    void init() { m_editors = std::make_unique<ExampleEditors>(); }
    void cleanup() { m_editors.reset(); }

    void controlsAsTheWindowStarts() {
        // Built on its own with a callback that yields nullptr, so the controls are checked as the
        // window starts, before any bin is loaded.
        ExplorerWindow explorer(m_editors->app.context, [] { return nullptr; });
        QCOMPARE(explorer.objectName(), QStringLiteral("TForm7"));
        QCOMPARE(explorer.windowTitle(), QStringLiteral("BINARY EXPLORER"));
        QVERIFY(explorer.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(explorer.isWindow());

        QComboBox* address = control<QComboBox>(&explorer, "address");
        QCOMPARE(address->currentText(), QStringLiteral("7160"));
        QCOMPARE(address->maxVisibleItems(), 50);
        // The start value and the range of each spin box. The binary point spins run from -64 to
        // 64, while rows and cols reach 32767.
        const struct {
            const char* name;
            int value, minimum, maximum;
        } spins[] = {
            {"rows", 7, 0, 32767}, {"cols", 2, 0, 32767}, {"xbp", 0, -64, 64}, {"ybp", 0, -64, 64}};
        for (const auto& s : spins) {
            QSpinBox* spin = control<QSpinBox>(&explorer, s.name);
            QCOMPARE(spin->value(), s.value);
            QCOMPARE(spin->minimum(), s.minimum);
            QCOMPARE(spin->maximum(), s.maximum);
        }
        QComboBox* type = control<QComboBox>(&explorer, "data_type");
        QStringList types;
        for (int i = 0; i < type->count(); ++i)
            types << type->itemText(i);
        QCOMPARE(types, QStringList({"1 Signed Byte", "1 Unsigned Byte", "2 Signed Bytes",
                                     "2 Unsigned Bytes"}));
        QCOMPARE(type->currentText(), QStringLiteral("1 Unsigned Byte"));
        QCOMPARE(control<QComboBox>(&explorer, "data_type2")->currentText(),
                 QStringLiteral("Unsigned"));
        // l1..l4 start at "0", while dr1 and dr2, the data range of FIND RANGE, start empty.
        for (const char* name : {"l1", "l2", "l3", "l4"})
            QCOMPARE(control<QLineEdit>(&explorer, name)->text(), QStringLiteral("0"));
        QCOMPARE(control<QLineEdit>(&explorer, "multiplier")->text(), QStringLiteral("1"));
        QVERIFY(control<QLineEdit>(&explorer, "dr1")->text().isEmpty());
        QVERIFY(control<QLineEdit>(&explorer, "dr2")->text().isEmpty());
        QCOMPARE(control<QCheckBox>(&explorer, "xscaling")->text(), QStringLiteral("x scaling"));
        QCOMPARE(control<QCheckBox>(&explorer, "yscaling")->text(), QStringLiteral("y scaling"));
        QVERIFY(!control<QCheckBox>(&explorer, "xscaling")->isChecked());
        // The progress bar only appears while AUTO_DEF runs, as autoDefCancelled checks.
        QVERIFY(control<QProgressBar>(&explorer, "ProgressBar1")->isHidden());
        QCOMPARE(control<QSpinBox>(&explorer, "cols")->toolTip(),
                 QStringLiteral("Set to 2 for Functions and to activate Y: BP"));
        QStringList labels;
        // Collects the text of every label under the window, so the check below does not depend on
        // object names.
        for (QLabel* label : explorer.findChildren<QLabel*>())
            labels << label->text();
        for (const char* text : {"Data Range1", "Data Range2", "Addr Range", "BP"})
            QVERIFY2(labels.contains(QString::fromLatin1(text)), text);

        // Captions and tooltips are compared verbatim, and an empty hint means the button has no
        // tooltip at all.
        const struct {
            const char* name;
            const char* caption;
            const char* hint;
        } buttons[] = {
            {"load_button", "LOAD", "Reload Display"},
            {"cancel_button", "CANCEL", ""},
            {"locate_button", "LOCATE", "Load Address box with possible data addresses"},
            {"find_range_button", "FIND RANGE", ""},
            {"data_by_bp_button", "DATA BY BP?", ""},
            {"find_in_button", "FIND IN", "Look for the data block above in another binary file"},
            {"find_maf_button", "FIND MAF", ""},
            {"find_spark_button", "FIND SPARK", ""},
            {"find_fuel_button", "FIND FUEL", ""},
            {"dump2txt_button", "DUMP2TXT", "Dump current data to table.txt"},
            {"add_to_def_button", "ADD TO DEF", "Add this Data Address/Config to a DEF File"},
            {"add_to_def2_button", "ADD TO DEF", ""},
            {"update_def_button", "UPDATE_DEF", ""},
            {"auto_def_button", "AUTO_DEF",
             "DO NOT Use this function of the file opened is not already lilnked.  Future "
             "updates to address this."},
        };
        for (const auto& b : buttons) {
            QPushButton* button = control<QPushButton>(&explorer, b.name);
            QVERIFY2(button, b.name);
            QCOMPARE(button->text(), QString::fromLatin1(b.caption));
            QCOMPARE(button->toolTip(), QString::fromLatin1(b.hint));
        }
    }

    // The tag spark_ect_adder: signed words, Y with binary point 2, seven rows of a function.
    void openedFromTagShowsItsFunction() {
        ExplorerWindow* explorer = openFromTag(QStringLiteral("spark_ect_adder"));
        QVERIFY(explorer);
        QVERIFY(explorer->isVisible());
        QCOMPARE(explorer->windowTitle(), home("bins/" + kBin));
        // Opened from a tag, the address box shows six digits ("007500"), while the grid rows show
        // four.
        QCOMPARE(addressText(explorer), QStringLiteral("007500"));
        QCOMPARE(control<QComboBox>(explorer, "data_type")->currentText(),
                 QStringLiteral("2 Signed Bytes"));
        QCOMPARE(control<QComboBox>(explorer, "data_type2")->currentText(),
                 QStringLiteral("Signed"));
        QCOMPARE(control<QSpinBox>(explorer, "ybp")->value(), 2);
        QVERIFY(control<QSpinBox>(explorer, "ybp")->isVisible());
        QCOMPARE(control<QLabel>(explorer, "bp_label")->text(), QStringLiteral("X,Y BP"));
        // Header row: the byte offsets of X and Y within one function row of two words.
        QCOMPARE(gridRow(explorer, 0), QStringList({"", "0", "2"}));
        // 00F0 FFF8: 240 and -8 / 4; the last row EC FF 18 00: -20 and 24 / 4.
        QCOMPARE(gridRow(explorer, 1), QStringList({"7500", "240", "-2"}));
        // The fourth data row starts at 0x7500 + 3 * 4 = 0x750C. Its Y word, 6 raw, is 1.5 at
        // point 2.
        QCOMPARE(gridRow(explorer, 4), QStringList({"750C", "120", "1.5"}));
        // The seventh and last data row starts at 0x7500 + 6 * 4 = 0x7518.
        QCOMPARE(gridRow(explorer, 7), QStringList({"7518", "-20", "6"}));
        // Eight rows: the offset header plus the seven rows of the rows spin.
        QCOMPARE(table(explorer)->model()->rowCount(), 8);

        // The Y column unsigned: FFF8 is 65528 / 4.
        chooseType(explorer, "data_type2", QStringLiteral("Unsigned"));
        // Only the Y column's sign changes; X stays signed as the tag gave it.
        QCOMPARE(cell(explorer, 1, 2), QStringLiteral("16382"));
    }

    void typedAddressAndSpinButtonsReload() {
        // 0x0300 at 0x7160 among the example's words, and FFFF after it.
        const Bytes bytes =
            test::planted(ExampleEditors::example(kBin), 0x7160, {0x00, 0x03, 0xFF, 0xFF});
        // The planted bytes are little-endian: 00 03 reads as 0x0300 = 768 and FF FF as the signed
        // word -1.
        ExplorerWindow* explorer = openFromTag(QStringLiteral("spark_ect_adder"), bytes);
        QVERIFY(explorer);
        chooseType(explorer, "data_type", QStringLiteral("2 Unsigned Bytes"));
        chooseType(explorer, "data_type2", QStringLiteral("Signed"));
        typeAddress(explorer, QStringLiteral("7160"));
        // Typing the address reloads at once: X unsigned, Y signed with point 2.
        QCOMPARE(gridRow(explorer, 1), QStringList({"7160", "768", "-0.25"}));
        // Seven rows of four bytes: the last starts at 0x7160 + 6 * 4 = 0x7178.
        QCOMPARE(cell(explorer, 7, 0), QStringLiteral("7178"));

        // A binary point typed only changes the field; its spin buttons reload.
        QSpinBox* xbp = control<QSpinBox>(explorer, "xbp");
        xbp->selectAll();
        QTest::keyClicks(xbp, QStringLiteral("7"));
        // Typing into the spin field changes its value to 7 with no reload, so the cell still
        // shows 768 as at point 0.
        QCOMPARE(cell(explorer, 1, 1), QStringLiteral("768"));
        clickSpin(explorer, "xbp", true);
        QCOMPARE(xbp->value(), 8);
        // One step up from 7 gives point 8: 768 / 256 = 3.
        QCOMPARE(cell(explorer, 1, 1), QStringLiteral("3"));
        clickSpin(explorer, "ybp", false);
        // ybp from 2 down to 1: -1 / 2 = -0.5.
        QCOMPARE(cell(explorer, 1, 2), QStringLiteral("-0.5"));

        // The multiplier waits for LOAD.
        typeInto(explorer, "multiplier", QStringLiteral("0.5"));
        QCOMPARE(cell(explorer, 1, 1), QStringLiteral("3"));
        click(explorer, "load_button");
        // LOAD applies the multiplier to the scaled value: 3 * 0.5 = 1.5.
        QCOMPARE(cell(explorer, 1, 1), QStringLiteral("1.5"));

        // One more column leaves function mode: ybp goes, every cell uses xbp.
        clickSpin(explorer, "cols", true);
        // Four columns: the address plus three data columns.
        QCOMPARE(table(explorer)->model()->columnCount(), 4);
        QVERIFY(!control<QSpinBox>(explorer, "ybp")->isVisible());
        QCOMPARE(control<QLabel>(explorer, "bp_label")->text(), QStringLiteral("BP"));
        QCOMPARE(gridRow(explorer, 0), QStringList({"", "0", "2", "4"}));
        clickSpin(explorer, "rows", false);
        // One step down leaves six data rows plus the header.
        QCOMPARE(table(explorer)->model()->rowCount(), 7);
    }

    void yellowMarksTheMarkerValues() {
        ExplorerWindow* explorer = openFromTag(QStringLiteral("spark_ect_adder"));
        QVERIFY(explorer);
        QTableView* view = table(explorer);
        // Background colour of a cell, as the model's BackgroundRole returns it.
        const auto background = [view](int r, int c) {
            return view->model()->index(r, c).data(Qt::BackgroundRole).value<QColor>();
        };
        QCOMPARE(cell(explorer, 1, 2), QStringLiteral("-2"));
        // -2 at point 2 is not marked.
        QCOMPARE(background(1, 2), QColor(Qt::white));
        // FFF8 at point 3 is -1.
        clickSpin(explorer, "ybp", true);
        QCOMPARE(cell(explorer, 1, 2), QStringLiteral("-1"));
        QCOMPARE(background(1, 2), QColor(Qt::yellow));
        // Only the Y cell that became -1 turns yellow; the X cell of the same row stays white.
        QCOMPARE(background(1, 1), QColor(Qt::white));
    }

    void clickAndWheelMoveTheAddress() {
        ExplorerWindow* explorer = openFromTag(QStringLiteral("spark_ect_adder"));
        QVERIFY(explorer);
        // Cell rectangles are only real once the window is exposed, which clickCell needs.
        QVERIFY(QTest::qWaitForWindowExposed(explorer));
        // The Y cell of the third row: 0x7508 + 2.
        clickCell(explorer, 3, 2);
        // The clicked cell's address becomes the new start, so row 1 now begins there and its
        // first word is the one that was the Y value at 0x750A.
        QCOMPARE(addressText(explorer), QStringLiteral("750A"));
        QCOMPARE(cell(explorer, 1, 0), QStringLiteral("750A"));
        QCOMPARE(cell(explorer, 1, 1), QStringLiteral("0"));
        // Wheel down: one word forward; up twice: two back.
        turnWheel(explorer, -1);
        QCOMPARE(addressText(explorer), QStringLiteral("750C"));
        QCOMPARE(gridRow(explorer, 1), QStringList({"750C", "120", "1.5"}));
        turnWheel(explorer, 1);
        turnWheel(explorer, 1);
        // Two notches up from 0x750C step back four bytes.
        QCOMPARE(addressText(explorer), QStringLiteral("7508"));
        // With bytes the step is one byte.
        chooseType(explorer, "data_type", QStringLiteral("1 Unsigned Byte"));
        // From 0x7508, one notch down with byte data moves a single byte.
        turnWheel(explorer, -1);
        QCOMPARE(addressText(explorer), QStringLiteral("7509"));
    }

    void dumpAppendsTheTable() {
        ExplorerWindow* explorer = openFromTag(QStringLiteral("spark_ect_adder"));
        QVERIFY(explorer);
        // Five steps down take the rows spin from 7 to 2, and with the header that makes three
        // grid rows.
        clickSpin(explorer, "rows", false);
        for (int i = 0; i < 4; ++i)
            clickSpin(explorer, "rows", false);
        QCOMPARE(table(explorer)->model()->rowCount(), 3);
        // Two dumps in a row: the file gets the same block twice, so each dump appends rather than
        // rewrites.
        click(explorer, "dump2txt_button");
        click(explorer, "dump2txt_button");
        // "2x2" is the two data rows by two columns. Row lines give the address and then the
        // scaled values of that row, 240 and -8 / 4 = -2 in the first.
        const QString block =
            "-------------------------------------------------------------------\n"
            "addr: 007500 size: 2x2 type: 2 Signed Bytes\n\n"
            "\n    0  2"
            "\n  7500  240  -2"
            "\n  7504  200  0"
            "\n\n";
        QCOMPARE(test::fileText(m_editors->report("table.txt")), block + block);
        QCOMPARE(control<QLabel>(explorer, "report_note")->text(),
                 "Table appended to " + m_editors->report("table.txt"));
    }

    void findRangeListsAndWritesLap() {
        // Three words of 1875 rpm at point 2 (7500 raw) in the example, planted at 0x7600.
        Bytes bytes = ExampleEditors::example(kBin);
        // 7500 = 0x1D4C is planted as a word at 0x7600 and at 0x7700.
        for (std::size_t at : {0x7600u, 0x7700u})
            bytes = test::planted(bytes, at, word(7500));
        ExplorerWindow* explorer = openFromTag(QStringLiteral("spark_ect_adder"), bytes);
        QVERIFY(explorer);
        chooseType(explorer, "data_type", QStringLiteral("2 Unsigned Bytes"));
        for (int i = 0; i < 5; ++i)
            clickSpin(explorer, "xbp", true); // point 5: 7500 / 32 = 234.375
        // cols down from 2 to 1, so each row holds a single word.
        clickSpin(explorer, "cols", false);
        // l1 and l2 bound the converted value (234.3 to 234.4), and dr1 and dr2 bound the
        // addresses searched (0x7000 to 0x7800).
        typeInto(explorer, "l1", QStringLiteral("234.3"));
        typeInto(explorer, "l2", QStringLiteral("234.4"));
        typeInto(explorer, "dr1", QStringLiteral("7000"));
        typeInto(explorer, "dr2", QStringLiteral("7800"));
        click(explorer, "find_range_button");
        QComboBox* address = control<QComboBox>(explorer, "address");
        QStringList found;
        for (int i = 0; i < address->count(); ++i)
            found << address->itemText(i);
        // The address box items are replaced by exactly the hits, in address order.
        QCOMPARE(found, QStringList({"7600", "7700"}));
        // Each hit is written with its raw word in hex and the converted value with six decimals.
        QCOMPARE(test::fileText(m_editors->report("lap.txt")),
                 QStringLiteral("Addr: 7600 Data: 1D4C Conv: 234.375000\n"
                                "Addr: 7700 Data: 1D4C Conv: 234.375000\n"));
        QCOMPARE(control<QLabel>(explorer, "report_note")->text(),
                 "Search results written to " + m_editors->report("lap.txt"));
    }

    void findInSearchesTheChosenBin() {
        ExplorerWindow* explorer = openFromTag(QStringLiteral("spark_base_table"));
        QVERIFY(explorer);
        // The same table 0x123 bytes further on in another bin.
        Bytes other(0x9000, 0xFF);
        const Bytes original = ExampleEditors::example(kBin);
        std::copy(original.begin() + 0x7488, original.begin() + 0x7488 + 120,
                  other.begin() + 0x75AB);
        test::writeFile(home("bins/other.bin"), other);
        // The queued answer is what the explorer's file dialog returns for FIND IN.
        m_editors->app.dialogs.openAnswers.push_back(home("bins/other.bin"));
        click(explorer, "find_in_button");
        QComboBox* address = control<QComboBox>(explorer, "address");
        QCOMPARE(address->count(), 1);
        // A single match, shown with six digits in the address box.
        QCOMPARE(address->itemText(0), QStringLiteral("0075AB"));
        QCOMPARE(test::fileText(m_editors->report("lap.txt")),
                 QStringLiteral("Found at Addr:   75AB\n"));
        // Cancelling the choice leaves everything as it was.
        click(explorer, "find_in_button");
        // No answer is queued this time, and the one address found before stays in the box.
        QCOMPARE(address->count(), 1);
    }

    void addToDefinitionRows() {
        ExplorerWindow* explorer = openFromTag(QStringLiteral("spark_ect_adder"));
        QVERIFY(explorer);
        const QString definition = home("definitions/A9L.def");
        // The bin's own definition as it stood before any button wrote to it.
        const DefFile before = readBack(definition);

        // The first ADD TO DEF: a chosen definition in a new editor, the row unsaved.
        const QString chosen = home("definitions/X3Z.def");
        m_editors->app.dialogs.openAnswers.push_back(chosen);
        click(explorer, "add_to_def_button");
        DefinitionEditorWindow* editor = definitionEditorShowing(chosen);
        QVERIFY(editor);
        const DefFile& shown = editor->definition();
        // The new row is named after its address and added as the last row of the chosen
        // definition.
        const int added = rowNamed(shown, "UNKNOWN@007500");
        QCOMPARE(added, shown.tagCount());
        QCOMPARE(shown.cell(added, colADDR), std::string("7500"));
        QCOMPARE(shown.cell(added, colTYPE), std::string("Function"));
        // Scrolled towards the new last row as far as the grid goes.
        GridView* rows = editor->tagGrid();
        // The grid must be able to scroll for this check to say anything; it then sits at the
        // bottom with the new row's centre in view.
        QVERIFY(rows->verticalScrollBar()->maximum() > 0);
        QCOMPARE(rows->verticalScrollBar()->value(), rows->verticalScrollBar()->maximum());
        QVERIFY(rows->viewport()->rect().contains(
            rows->visualRect(rows->model()->index(added, 0)).center()));
        // The chosen file on disk still lacks the row: the first ADD TO DEF only edits the open
        // editor.
        QCOMPARE(readBack(chosen).tagCount(), shown.tagCount() - 1);

        // The second ADD TO DEF writes into the bin's own definition, sorted.
        QTest::mouseClick(control<QCheckBox>(explorer, "yscaling"), Qt::LeftButton);
        click(explorer, "add_to_def2_button");
        DefFile after = readBack(definition);
        QCOMPARE(after.tagCount(), before.tagCount() + 1);
        // The row name ends with its number, one past the rows the definition had.
        const std::string name = "y_00_" + std::to_string(before.tagCount() + 1);
        const int row = rowNamed(after, name);
        QVERIFY(row > 0);
        // This row keeps the six-digit address, while UPDATE_DEF below writes four digits.
        QCOMPARE(after.cell(row, colADDR), std::string("007500"));
        QCOMPARE(after.cell(row, colYSIGN), std::string("1"));
        QCOMPARE(after.cell(row, colLEVEL), std::string("5"));

        // UPDATE_DEF moves the tag's own row to what the window shows now.
        typeAddress(explorer, QStringLiteral("7502"));
        // rows up from 7 to 8, which UPDATE_DEF carries into the tag's ROWS cell.
        clickSpin(explorer, "rows", true);
        click(explorer, "update_def_button");
        after = readBack(definition);
        const int tag = rowNamed(after, "spark_ect_adder");
        QVERIFY(tag > 0);
        QCOMPARE(after.cell(tag, colADDR), std::string("7502"));
        QCOMPARE(after.cell(tag, colROWS), std::string("8"));
        // UPDATE_DEF rewrites the existing row, so the count is still one more than before, the
        // row added above.
        QCOMPARE(after.tagCount(), before.tagCount() + 1);
    }

    void autoDefPortsTheDefinition() {
        ExplorerWindow* explorer = openFromTag(QStringLiteral("spark_base_table"));
        QVERIFY(explorer);
        // The same calibration 0x40 bytes further on.
        const Bytes original = ExampleEditors::example(kBin);
        // Every byte moves 0x40 further on: the first 0x40 bytes are 0xFF and the last 0x40 of the
        // original fall off the end.
        Bytes shifted(original.size(), 0xFF);
        std::copy(original.begin(), original.end() - 0x40, shifted.begin() + 0x40);
        test::writeFile(home("bins/shifted.bin"), shifted);
        m_editors->app.dialogs.openAnswers.push_back(home("bins/shifted.bin"));
        click(explorer, "auto_def_button");
        // The run is over by the time the click returns, with its bar hidden again.
        QVERIFY(!explorer->autoDefRunning());
        QVERIFY(control<QProgressBar>(explorer, "ProgressBar1")->isHidden());

        // The report takes the second bin's name with a .TXT suffix.
        const QString report = test::fileText(home("bins/shifted.TXT"));
        QVERIFY2(report.startsWith("File1=" + home("bins/" + kBin) +
                                   "  \nFile2=" + home("bins/shifted.bin") + "\n\n"),
                 qPrintable(report));
        // The table found at 0x7488 + 0x40 = 0x74C8, the shift given as "40+".
        QVERIFY2(report.contains("spark_base_table   addr=74C8  40+\n"), qPrintable(report));
        QVERIFY(report.contains("Read Time: "));
        const QString generated = home("definitions/auto_gen.def");
        const DefFile ported = readBack(generated);
        const int row = rowNamed(ported, "spark_base_table");
        QVERIFY(row > 0);
        QCOMPARE(ported.cell(row, colADDR), std::string("74C8"));
        QVERIFY(definitionEditorShowing(generated));
    }

    // The run is stopped in two ways: with the CANCEL button, and with Escape typed into a field
    // of the window.
    void autoDefCancelled_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("CANCEL") << false;
        QTest::newRow("Escape") << true;
    }
    void autoDefCancelled() {
        QFETCH(bool, escape);
        ExplorerWindow* explorer = openFromTag(QStringLiteral("spark_base_table"));
        QVERIFY(explorer);
        test::writeFile(home("bins/copy.bin"), ExampleEditors::example(kBin));
        m_editors->app.dialogs.openAnswers.push_back(home("bins/copy.bin"));
        bool sawProgress = false;
        // Pressed as soon as the run lets events through.
        QTimer::singleShot(0, explorer, [&] {
            sawProgress = control<QProgressBar>(explorer, "ProgressBar1")->isVisible();
            if (escape)
                QTest::keyClick(control<QLineEdit>(explorer, "multiplier"), Qt::Key_Escape);
            else
                click(explorer, "cancel_button");
        });
        click(explorer, "auto_def_button");
        QVERIFY(sawProgress);
        QVERIFY(explorer->isVisible());
        // A stopped run leaves neither the generated definition nor the report behind.
        QVERIFY(!QFileInfo::exists(home("definitions/auto_gen.def")));
        QVERIFY(!QFileInfo::exists(home("bins/copy.TXT")));
        QVERIFY(control<QProgressBar>(explorer, "ProgressBar1")->isHidden());
        // Once the run is over CANCEL closes the window.
        click(explorer, "cancel_button");
        QVERIFY(!explorer->isVisible());
    }

    void hexEditorOpensExplorers() {
        const QString path = home("bins/" + kBin);
        test::writeFile(path, ExampleEditors::example(kBin));
        // The main window hands this window to Ctrl-clicks instead of opening a new explorer each
        // time.
        ExplorerWindow shared(m_editors->app.context, [] { return nullptr; });
        m_editors->main->setSharedExplorer(&shared);
        m_editors->main->CreateMDIBinaryChild(path);
        HexEditorWindow* hex = m_editors->main->hexEditors().last();
        QVERIFY(QTest::qWaitForWindowExposed(hex));
        GridView* grid = hex->gridView();
        // The byte at 0x7502: row 0x750 + 1, column 2 + 1.
        grid->scrollTo(grid->model()->index(0x751, 3));
        const QPoint at = grid->visualRect(grid->model()->index(0x751, 3)).center();

        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        auto* opened = hex->findChild<ExplorerWindow*>();
        QVERIFY(opened);
        QVERIFY(opened->isVisible());
        QCOMPARE(opened->windowTitle(), path);
        QCOMPARE(addressText(opened), QStringLiteral("7502"));
        // Default shape: seven rows of two unsigned bytes.
        QCOMPARE(gridRow(opened, 1), QStringList({"7502", "248", "255"}));

        QVERIFY(!shared.isVisible());
        // A Ctrl-click fills the shared explorer and opens no new child, so the hex editor still
        // has one.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        QVERIFY(shared.isVisible());
        QCOMPARE(shared.windowTitle(), path);
        QCOMPARE(addressText(&shared), QStringLiteral("7502"));
        QCOMPARE(gridRow(&shared, 1), QStringList({"7502", "248", "255"}));
        QCOMPARE(hex->findChildren<ExplorerWindow*>().size(), 1);

        // The popup item opens another one at the last clicked byte.
        QVERIFY(chooseFromPopup(grid->viewport(), at, QStringLiteral("Open in Binary Explorer")));
        QCOMPARE(hex->findChildren<ExplorerWindow*>().size(), 2);
        // Unset before `shared` goes out of scope at the end of this function.
        m_editors->main->setSharedExplorer(nullptr);
    }
};

QTEST_MAIN(ExplorerTest)
#include "ExplorerTest.moc"
