// The MAF editor as a person uses it: opened from a data editor's tag popup on an example
// bin, its table rebuilt as a 30-point curve and saved back into that data editor's image;
// rows typed into the grid, Escape, Lean on "Both", paste from the clipboard, the enable
// rule of the adjust controls, ".EEC" Save As with its text window, and a data editor closed
// before the save.

#include "dataeditor/DataEditorWindow.h"
#include "hexeditor/HexEditorWindow.h"
#include "maf/MafEditorWindow.h"
#include "maf/MafPlotView.h"
#include "support/ExampleEditors.h"
#include "support/MenuAction.h"
#include "support/TypeIntoCell.h"

#include "maf/MafTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace calvane;
using namespace calvane::test;

namespace {

// The example definitions' maf_transfer_function: image offset 0x6E5A, XBP 12, YBP 2,
// multipliers 1, so raw x = volts × 4096 and raw y = kg/hr × 4.
constexpr std::size_t kA9lMafOffset = 0x6E5A;

std::uint16_t wordAt(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

Bytes heldImage(DataEditorWindow* editor) {
    const auto bytes = editor->document().image().imageBytes();
    return Bytes(bytes.begin(), bytes.end());
}

// Nine points of a stock MAF curve (volts, kg/hr), as a MAF calculator copies them.
const QString kNinePoints = QStringLiteral("4.8\t900\n"
                                           "4.2\t640\n"
                                           "3.6\t420\n"
                                           "3.0\t250\n"
                                           "2.4\t135\n"
                                           "1.8\t62\n"
                                           "1.2\t22\n"
                                           "0.8\t8\n"
                                           "0.4\t1.5\n");

QString cell(MafEditorWindow* maf, int row, int col) {
    return QString::fromStdString(maf->table().grid().cell(row, col));
}

bool chooseFromGridPopup(MafEditorWindow* maf, const QString& caption) {
    return chooseFromContextMenu(maf->gridView()->viewport(), caption);
}

bool actionEnabled(MafEditorWindow* maf, const char* name) {
    auto* action = maf->findChild<QAction*>(QString::fromLatin1(name));
    return action && action->isEnabled();
}

// Clicks the tool bar button of the action named `name`; false when it is not there or not
// enabled.
bool clickToolButton(MafEditorWindow* maf, const char* name) {
    auto* bar = maf->findChild<QToolBar*>(QStringLiteral("tool_bar"));
    auto* action = maf->findChild<QAction*>(QString::fromLatin1(name));
    if (!bar || !action)
        return false;
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    if (!button || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

MafEditorWindow* openedMafEditor(QWidget* frame) {
    const auto editors = frame->findChildren<MafEditorWindow*>();
    return editors.isEmpty() ? nullptr : editors.last();
}

} // namespace

class MafEditorTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ExampleEditors> m_windows;

    // The MAF editor opened from the tag popup of the example bin's data editor.
    MafEditorWindow* openFromPopup(DataEditorWindow* editor) {
        if (!chooseFromTagPopup(editor, QStringLiteral("Edit MAF Transfer Function")))
            return nullptr;
        MafEditorWindow* maf = openedMafEditor(m_windows->main.get());
        return maf && QTest::qWaitForWindowExposed(maf) ? maf : nullptr;
    }

    // A MAF editor of its own, as the one made at start-up, shown and focused.
    std::unique_ptr<MafEditorWindow> standalone() {
        auto maf = std::make_unique<MafEditorWindow>(m_windows->app.context, nullptr);
        maf->show();
        maf->activateWindow();
        if (!QTest::qWaitForWindowActive(maf.get()))
            return nullptr;
        return maf;
    }

private slots:
    void init() { m_windows = std::make_unique<ExampleEditors>(); }
    void cleanup() { m_windows.reset(); }

    void layoutAsGiven() {
        auto maf = standalone();
        QVERIFY(maf);
        QCOMPARE(maf->objectName(), QStringLiteral("TForm1"));
        QCOMPARE(maf->windowTitle(), QStringLiteral("MAF Editor 1.1"));
        const QAbstractItemModel* model = maf->gridView()->model();
        QCOMPARE(model->columnCount(), 5);
        QCOMPARE(model->rowCount(), 31); // the header row and 30 empty rows
        const QStringList headers{"Volts", "Kg/hr", "+0000", "+0002"};
        for (int col = 1; col <= 4; ++col)
            QCOMPARE(model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(),
                     headers[col - 1]);
        QCOMPARE(maf->plot()->size(), QSize(353, 289));
        const std::pair<const char*, const char*> hints[] = {
            {"new_button", "New"},
            {"open_button", "Open"},
            {"save_button", "Save "},
            {"lean_button", "Lean"},
            {"richen_button", "Richen"},
            {"make_30_point_button", "Create a 30 Point Curve From data in the Grid Box"},
            {"formula_button", "Display Formula for data on Status Bar"},
            {"sample_button", "Make current data the \"SAMPLE\" to compare others to"},
            {"calculator_button", "Windows Calculator"},
        };
        for (const auto& [name, hint] : hints) {
            auto* action = maf->findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY2(action, name);
            QCOMPARE(action->toolTip(), QString::fromLatin1(hint));
        }
        QStringList popup;
        for (QAction* action : maf->gridPopup()->actions())
            popup << action->text();
        QCOMPARE(popup, QStringList({"Open", "Decrease", "Increase", "Make 30 Point",
                                     "Show Formula", "Copy FX To Clipboard", "Copy To Clipboard",
                                     "Paste From Clipboard", "Clear All", "Sort"}));
        for (const char* item : {"New1", "Open1", "Save1", "SaveAs1", "Exit1"})
            QVERIFY2(menuAction(maf.get(), "File", item), item);
        auto* range = maf->findChild<QComboBox*>(QStringLiteral("adjust_range"));
        QCOMPARE(range->currentText(), QStringLiteral("High"));
        QCOMPARE(range->toolTip(), QStringLiteral("Select a Range to Adjust"));
        QCOMPARE(maf->findChild<QLineEdit*>(QStringLiteral("percent"))->text(),
                 QStringLiteral("2.0000"));
        QCOMPARE(maf->findChild<QLineEdit*>(QStringLiteral("max_iterations"))->text(),
                 QStringLiteral("500"));
        QCOMPARE(maf->findChild<QLineEdit*>(QStringLiteral("voltage_goal"))->text(),
                 QStringLiteral("5.0"));
        QCOMPARE(maf->findChild<QLineEdit*>(QStringLiteral("iteration_amount"))->text(),
                 QStringLiteral("0.1"));
        QVERIFY(maf->findChild<QCheckBox*>(QStringLiteral("assistant"))->isChecked());
    }

    // The issue's case: the example bin's table is read at its tag's ADDR, rebuilt as a
    // 30-point curve and saved back into the image of the data editor it came from.
    void thirtyPointCurveGoesBackIntoTheBin() {
        DataEditorWindow* editor = m_windows->open(QStringLiteral("eec4_a9l.bin"));
        QVERIFY(editor);
        const Bytes before = heldImage(editor);
        MafEditorWindow* maf = openFromPopup(editor);
        QVERIFY(maf);
        QCOMPARE(maf->windowTitle(), editor->binPath());
        auto* userAddress = maf->findChild<QCheckBox*>(QStringLiteral("user_defined_addr"));
        QVERIFY(userAddress->isVisible() && userAddress->isChecked());
        QCOMPARE(maf->findChild<QLineEdit*>(QStringLiteral("maf_address"))->text(),
                 QStringLiteral("00006E5A"));
        // Row 1 is the stored top row: 0xFFFF, 1100 kg/hr.
        QCOMPARE(cell(maf, 1, maf::colLabel), QStringLiteral("06E5A"));
        QCOMPARE(cell(maf, 1, maf::colRawX), QStringLiteral("FFFF"));
        QCOMPARE(cell(maf, 1, maf::colFlow), QStringLiteral("1100.0000"));
        QCOMPARE(maf->table().count(), 30);

        QTRY_VERIFY(actionEnabled(maf, "make_30_point_button"));
        QVERIFY(clickToolButton(maf, "make_30_point_button"));
        QCOMPARE(cell(maf, 1, maf::colRawX), QStringLiteral("FFFF"));
        QCOMPARE(cell(maf, 2, maf::colVolts).toDouble(), 5.0);
        QCOMPARE(cell(maf, 30, maf::colVolts).toDouble(), 0.0);
        QAction* save = menuAction(maf, "File", "Save1");
        QVERIFY(save);
        save->trigger();

        const Bytes after = heldImage(editor);
        QCOMPARE(wordAt(after, kA9lMafOffset), std::uint16_t{0xFFFF});
        for (int row = 1; row <= 30; ++row) {
            const std::size_t pair = kA9lMafOffset + 4 * (row - 1);
            const double volts = cell(maf, row, maf::colVolts).toDouble();
            const double flow = cell(maf, row, maf::colFlow).toDouble();
            if (row > 1)
                QCOMPARE(wordAt(after, pair), static_cast<std::uint16_t>(volts * 4096.0));
            // The flow shown with four decimals, four raw units to the kg/hr.
            QVERIFY2(std::abs(wordAt(after, pair + 2) - flow * 4.0) <= 1.0,
                     qPrintable(QStringLiteral("row %1").arg(row)));
        }
        // A real curve: voltages fall row by row, and the flow at 5 V is far above 0 V's.
        QVERIFY(wordAt(after, kA9lMafOffset + 4 + 2) > wordAt(after, kA9lMafOffset + 116 + 2));
        // Nothing outside the table changed.
        for (std::size_t i = 0; i < after.size(); ++i)
            if (i < kA9lMafOffset || i >= kA9lMafOffset + 120)
                QVERIFY2(after[i] == before[i], qPrintable(QString::number(i, 16)));
        QCOMPARE(QString::fromStdString(editor->currentTag().name),
                 QStringLiteral("maf_transfer_function"));
        QCOMPARE(editor->tree()->currentItem()->text(0), QStringLiteral("maf_transfer_function"));
        QVERIFY(editor->hasUnsavedChanges());
        QVERIFY(m_windows->app.dialogs.callsOf("message").isEmpty());
        // The built curve never falls: nothing was asked before the save.
        QVERIFY(m_windows->app.dialogs.callsOf("confirm").isEmpty());
    }

    // Five rows cannot pin down the degree-6 curve: "Make 30 Point" says why in a box and
    // leaves them as they are, and Save then puts nothing into the bin.
    void thirtyPointsFromTooFewRowsAreRefused() {
        DataEditorWindow* editor = m_windows->open(QStringLiteral("eec4_a9l.bin"));
        QVERIFY(editor);
        const Bytes before = heldImage(editor);
        MafEditorWindow* maf = openFromPopup(editor);
        QVERIFY(maf);
        QVERIFY(chooseFromGridPopup(maf, QStringLiteral("Clear All")));
        m_windows->app.clipboard.content =
            QStringLiteral("4.8\t900\n3.6\t420\n2.4\t135\n1.2\t22\n0.4\t1.5\n");
        QVERIFY(chooseFromGridPopup(maf, QStringLiteral("Paste From Clipboard")));
        QCOMPARE(maf->table().count(), 5);
        QTRY_VERIFY(actionEnabled(maf, "make_30_point_button"));
        QVERIFY(clickToolButton(maf, "make_30_point_button"));
        const auto told = m_windows->app.dialogs.callsOf("message");
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().caption, QStringLiteral("Make 30 Point"));
        QVERIFY2(told.first().text.contains(QStringLiteral(
                     "5 points with 5 distinct x values determine no polynomial of degree 6")),
                 qPrintable(told.first().text));
        QCOMPARE(maf->table().count(), 5);
        QCOMPARE(cell(maf, 1, maf::colFlow), QStringLiteral("900"));

        menuAction(maf, "File", "Save1")->trigger();
        QVERIFY(heldImage(editor) == before);
        QVERIFY(!editor->hasUnsavedChanges());
    }

    // A flow typed above the flows of higher voltages makes the curve fall: Save asks first;
    // Cancel writes nothing, OK writes the rows as they stand.
    void curveThatFallsIsAskedAboutBeforeSave() {
        DataEditorWindow* editor = m_windows->open(QStringLiteral("eec4_a9l.bin"));
        QVERIFY(editor);
        const Bytes before = heldImage(editor);
        MafEditorWindow* maf = openFromPopup(editor);
        QVERIFY(maf);
        GridView* view = maf->gridView();
        QVERIFY(typeIntoCell(view, 20, maf::colFlow, QStringLiteral("5000")));
        QTest::keyClick(view->openEditor(), Qt::Key_Return);
        QCOMPARE(cell(maf, 20, maf::colFlow), QStringLiteral("5000.0000"));
        const QString volts = cell(maf, 20, maf::colVolts);
        auto& dialogs = m_windows->app.dialogs;

        dialogs.confirmAnswers.push_back(false);
        menuAction(maf, "File", "Save1")->trigger();
        const auto asked = dialogs.callsOf("confirm");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().caption, QStringLiteral("MAF curve not monotone"));
        QVERIFY2(asked.first().text.startsWith(
                     QStringLiteral("The MAF curve is not monotone in volts: the flow falls "
                                    "from 5000.0000 kg/hr at %1 V to ")
                         .arg(volts)),
                 qPrintable(asked.first().text));
        QVERIFY(heldImage(editor) == before);

        dialogs.confirmAnswers.push_back(true);
        menuAction(maf, "File", "Save1")->trigger();
        QCOMPARE(dialogs.callsOf("confirm").size(), 2);
        // 5000 kg/hr at four raw units to the kg/hr.
        QCOMPARE(wordAt(heldImage(editor), kA9lMafOffset + 4 * 19 + 2), std::uint16_t{20000});
        QVERIFY(editor->hasUnsavedChanges());
        QVERIFY(dialogs.unexpected.isEmpty());
    }

    // The table is read from the image the data editor holds, where the tag's ADDR points,
    // whatever layout the file has: a 64 KB chip file holds the bank 0x2000 bytes in.
    void readsTheImageTheEditorHolds_data() {
        QTest::addColumn<QString>("bin");
        QTest::newRow("56 KB bank") << "eec4_a9l.bin";
        QTest::newRow("the same bank as a 64 KB chip") << "eec4_a9l_64k.bin";
        QTest::newRow("two EEC-V banks") << "eec5_two_bank.bin";
    }
    void readsTheImageTheEditorHolds() {
        QFETCH(QString, bin);
        DataEditorWindow* editor = m_windows->open(bin);
        QVERIFY(editor);
        MafEditorWindow* maf = openFromPopup(editor);
        QVERIFY(maf);
        editor->showTag(QStringLiteral("maf_transfer_function"));
        const TextGrid& shown = editor->grid();
        QCOMPARE(maf->table().count(), 30);
        QCOMPARE(cell(maf, 1, maf::colRawX), QStringLiteral("FFFF"));
        for (int row = 1; row <= 30; ++row) {
            const double volts = QString::fromStdString(shown.cell(row, 0)).toDouble();
            const double flow = QString::fromStdString(shown.cell(row, 1)).toDouble();
            QVERIFY2(std::abs(cell(maf, row, maf::colVolts).toDouble() - volts) < 1e-4,
                     qPrintable(QStringLiteral("row %1 volts").arg(row)));
            QVERIFY2(std::abs(cell(maf, row, maf::colFlow).toDouble() - flow) < 1e-4,
                     qPrintable(QStringLiteral("row %1 flow").arg(row)));
        }
    }

    // The table goes to the editor it came from, even when another one is active; once that
    // editor is closed, a save says so and writes nowhere.
    void tableGoesOnlyToItsOwnEditor() {
        DataEditorWindow* source = m_windows->open(QStringLiteral("eec4_a9l.bin"));
        MafEditorWindow* maf = openFromPopup(source);
        QVERIFY(maf);
        DataEditorWindow* other = m_windows->open(QStringLiteral("eec4_a9l_64k.bin"));
        QVERIFY(other && other != source);
        m_windows->main->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(other->parentWidget()));
        const Bytes otherBefore = heldImage(other);
        QTRY_VERIFY(actionEnabled(maf, "make_30_point_button"));
        QVERIFY(clickToolButton(maf, "make_30_point_button"));
        QVERIFY(clickToolButton(maf, "save_button"));
        QCOMPARE(wordAt(heldImage(source), kA9lMafOffset), std::uint16_t{0xFFFF});
        QVERIFY(heldImage(source) != ExampleEditors::example("eec4_a9l.bin"));
        QVERIFY(heldImage(other) == otherBefore);

        QPointer<DataEditorWindow> closing(source);
        m_windows->app.dialogs.saveAnswers.push_back(Dialogs::SaveChoice::Discard);
        qobject_cast<QMdiSubWindow*>(source->parentWidget())->close();
        QTRY_VERIFY(!closing);
        QVERIFY(clickToolButton(maf, "save_button"));
        const auto messages = m_windows->app.dialogs.callsOf("message");
        QVERIFY(!messages.isEmpty());
        QVERIFY2(messages.last().text.contains(QStringLiteral("has been closed")),
                 qPrintable(messages.last().text));
        QVERIFY(heldImage(other) == otherBefore);
    }

    // Save As with the second filter writes the tuner's text, opens it in a text window of
    // the frame and writes the table into the data editor's image.
    void eecSaveAsOpensTheTextWindow() {
        DataEditorWindow* editor = m_windows->open(QStringLiteral("eec4_a9l.bin"));
        MafEditorWindow* maf = openFromPopup(editor);
        QVERIFY(maf);
        // 2 % leaner over the whole curve, so the image changes.
        auto* range = maf->findChild<QComboBox*>(QStringLiteral("adjust_range"));
        QTRY_VERIFY(range->isEnabled());
        range->setFocus();
        QTest::keyClicks(range, QStringLiteral("B"));
        QVERIFY(chooseFromGridPopup(maf, QStringLiteral("Decrease")));
        const QString leaner = cell(maf, 2, maf::colFlow);
        QCOMPARE(leaner, QStringLiteral("1078.0000"));
        const QString chosen = m_windows->home(QStringLiteral("stock"));
        m_windows->app.dialogs.saveFileAnswers.push_back(chosen);
        m_windows->app.dialogs.saveFilterAnswers.push_back(1);
        menuAction(maf, "File", "SaveAs1")->trigger();
        const QString written = chosen + QStringLiteral(".eec");
        QCOMPARE(maf->windowTitle(), written);
        const QString text = fileText(written);
        QVERIFY2(text.startsWith(QStringLiteral("MAF_FUNCTION  #")), qPrintable(text.left(40)));
        // Row 1's volts 65535 / 4096 and its flow 2 % under 1100, as the grid shows them.
        QVERIFY2(text.contains(QStringLiteral("( 15.9998 , 1078.0000 )")), qPrintable(text));
        HexEditorWindow* window = nullptr;
        for (QMdiSubWindow* sub : m_windows->main->mdiArea()->subWindowList())
            if (auto* hex = qobject_cast<HexEditorWindow*>(sub->widget()))
                window = hex;
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), written);
        QCOMPARE(window->textView()->toPlainText().trimmed(), text.trimmed());
        QCOMPARE(window->parentWidget()->geometry(), QRect(0, 200, 350, 200));
        // The image write of a ".eec" save: 1078 kg/hr at 5 V is 4312 raw units.
        QCOMPARE(wordAt(heldImage(editor), kA9lMafOffset), std::uint16_t{0xFFFF});
        QCOMPARE(wordAt(heldImage(editor), kA9lMafOffset + 4 + 2), std::uint16_t{4312});
        QVERIFY(editor->hasUnsavedChanges());
    }

    // Volts and flow typed into empty rows, each followed by Enter: the rows are sorted by
    // volts, renumbered, shown with four decimals and given their raw words at the default
    // scales. The third row's flow is typed first; its volts then move it to the top.
    void typedRowsTakeTheEnterRule() {
        auto maf = standalone();
        QVERIFY(maf);
        GridView* view = maf->gridView();
        const struct {
            int row;
            int col;
            const char* text;
        } typed[] = {{1, maf::colVolts, "4.6"}, {1, maf::colFlow, "870.5"},
                     {2, maf::colVolts, "2.5"}, {2, maf::colFlow, "150"},
                     {3, maf::colFlow, "1000"}, {3, maf::colVolts, "4.9"}};
        for (const auto& t : typed) {
            QVERIFY(typeIntoCell(view, t.row, t.col, QString::fromLatin1(t.text)));
            QTest::keyClick(view->openEditor(), Qt::Key_Return);
        }
        QCOMPARE(maf->table().count(), 3);
        // 4.9 × 4096 = 20070.4 and 1000 × 3.1496427 = 3149.6; 4.6 × 4096 = 18841.6 and
        // 870.5 × 3.1496427 = 2741.8; 2.5 × 4096 = 10240 and 150 × 3.1496427 = 472.4.
        const QStringList rows[] = {{"1", "4.9000", "1000.0000", "4E66", "0C4D"},
                                    {"2", "4.6000", "870.5000", "4999", "0AB5"},
                                    {"3", "2.5000", "150.0000", "2800", "01D8"}};
        for (int row = 1; row <= 3; ++row)
            for (int col = 0; col < maf::kMafColumns; ++col)
                QCOMPARE(cell(maf.get(), row, col), rows[row - 1][col]);
        QCOMPARE(cell(maf.get(), 4, maf::colVolts), QString());
    }

    // Escape puts back the text the cell had when it was selected, after an edit that Enter
    // already took, and an open cell editor is dropped with its text.
    void escapeRestoresTheCell() {
        auto maf = standalone();
        QVERIFY(maf);
        m_windows->app.clipboard.content = kNinePoints;
        QVERIFY(chooseFromGridPopup(maf.get(), QStringLiteral("Paste From Clipboard")));
        GridView* view = maf->gridView();
        const QString before = cell(maf.get(), 3, maf::colFlow);
        QVERIFY(typeIntoCell(view, 3, maf::colFlow, QStringLiteral("999")));
        QTest::keyClick(view->openEditor(), Qt::Key_Return);
        QCOMPARE(cell(maf.get(), 3, maf::colFlow), QStringLiteral("999.0000"));
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(cell(maf.get(), 3, maf::colFlow), before);

        const QString volts = cell(maf.get(), 4, maf::colVolts);
        QVERIFY(typeIntoCell(view, 4, maf::colVolts, QStringLiteral("7")));
        QTest::keyClick(view->openEditor(), Qt::Key_Escape);
        QCOMPARE(cell(maf.get(), 4, maf::colVolts), volts);
    }

    // Rows pasted from the clipboard, then "Lean" by 10 % over "Both": every flow × 0.9.
    void leanOnBothScalesEveryFlow() {
        auto maf = standalone();
        QVERIFY(maf);
        m_windows->app.clipboard.content = kNinePoints;
        QVERIFY(chooseFromGridPopup(maf.get(), QStringLiteral("Paste From Clipboard")));
        QCOMPARE(maf->table().count(), 9);
        QCOMPARE(cell(maf.get(), 1, maf::colVolts).toFloat(), 4.8f);
        QCOMPARE(cell(maf.get(), 1, maf::colFlow), QStringLiteral("900"));
        QList<double> flows;
        for (int row = 1; row <= 9; ++row)
            flows << cell(maf.get(), row, maf::colFlow).toDouble();

        auto* range = maf->findChild<QComboBox*>(QStringLiteral("adjust_range"));
        QTRY_VERIFY(range->isEnabled());
        range->setFocus();
        QTest::keyClicks(range, QStringLiteral("B"));
        QCOMPARE(range->currentText(), QStringLiteral("Both"));
        auto* percent = maf->findChild<QLineEdit*>(QStringLiteral("percent"));
        percent->setFocus();
        percent->selectAll();
        QTest::keyClicks(percent, QStringLiteral("10"));
        QVERIFY(clickToolButton(maf.get(), "lean_button"));
        for (int row = 1; row <= 9; ++row)
            QCOMPARE(cell(maf.get(), row, maf::colFlow),
                     QString::asprintf("%6.4f", flows[row - 1] * 0.9));
    }

    // Lean, Richen, the 30-point build, the formula, the SAMPLE and their popup entries are
    // there from the third row on.
    void adjustControlsFollowTheRowCount() {
        auto maf = standalone();
        QVERIFY(maf);
        auto* lean = maf->findChild<QAction*>(QStringLiteral("lean_button"));
        auto* increase = maf->findChild<QAction*>(QStringLiteral("Increase1"));
        auto* percent = maf->findChild<QLineEdit*>(QStringLiteral("percent"));
        QVERIFY(!lean->isEnabled() && !increase->isEnabled() && !percent->isEnabled());
        m_windows->app.clipboard.content = QStringLiteral("4.0\t600\n2.0\t100\n");
        QVERIFY(chooseFromGridPopup(maf.get(), QStringLiteral("Paste From Clipboard")));
        QCOMPARE(maf->table().count(), 2);
        maf->Timer1Timer();
        QVERIFY(!lean->isEnabled());
        QVERIFY(!chooseFromGridPopup(maf.get(), QStringLiteral("Make 30 Point")));
        m_windows->app.clipboard.content = QStringLiteral("4.0\t600\n3.0\t300\n2.0\t100\n");
        QVERIFY(chooseFromGridPopup(maf.get(), QStringLiteral("Paste From Clipboard")));
        QTRY_VERIFY(lean->isEnabled());
        QVERIFY(increase->isEnabled() && percent->isEnabled());
        QVERIFY(chooseFromGridPopup(maf.get(), QStringLiteral("Clear All")));
        QTRY_VERIFY(!lean->isEnabled());
    }

    // File > Open on a bin, with no address given: the signature words find the table, and
    // a bin they do not name is reported instead of read from anywhere.
    void openBinBySignature_data() {
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("0x200C with 0x7BA0 keeps its table at 0x01D6")
            << 0x200C << 0x7BA0 << "001D6" << QString();
        QTest::newRow("an unknown marker") << 0x1234 << 0x7BA0 << QString() << "no MAF table found";
    }
    void openBinBySignature() {
        QFETCH(int, marker);
        QFETCH(int, key);
        QFETCH(QString, label);
        QFETCH(QString, refusal);
        auto maf = standalone();
        QVERIFY(maf);
        Bytes bin(0x8000, 0xFF);
        const auto put = [&bin](std::size_t offset, int word) {
            bin[offset] = static_cast<std::uint8_t>(word & 0xFF);
            bin[offset + 1] = static_cast<std::uint8_t>(word >> 8);
        };
        put(2, marker);
        put(4, key);
        put(0x1D6, 0xFFFF); // row 1: above the range, 2400 raw units of flow
        put(0x1D8, 2400);
        put(0x1DA, 0x5000); // row 2
        put(0x1DC, 2400);
        const QString path = m_windows->home(QStringLiteral("bins/fixture.bin"));
        writeFile(path, bin);
        m_windows->app.dialogs.openAnswers.push_back(path);
        menuAction(maf.get(), "File", "Open1")->trigger();
        if (refusal.isEmpty()) {
            QCOMPARE(maf->windowTitle(), path);
            QCOMPARE(maf->table().count(), 30);
            QCOMPARE(cell(maf.get(), 1, maf::colLabel), label);
            QCOMPARE(cell(maf.get(), 1, maf::colRawX), QStringLiteral("FFFF"));
            // Without a definition the scales are 1: the flow is the raw word.
            QCOMPARE(cell(maf.get(), 1, maf::colFlow), QStringLiteral("2400.0000"));
            QCOMPARE(cell(maf.get(), 2, maf::colRawX), QStringLiteral("5000"));
        } else {
            const auto messages = m_windows->app.dialogs.callsOf("message");
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().text.contains(refusal), qPrintable(messages.first().text));
            QCOMPARE(maf->table().count(), 0);
            QCOMPARE(maf->windowTitle(), QStringLiteral("MAF Editor 1.1"));
        }
    }

    // A definition without the tag: the command says so and opens nothing.
    void noTagNoEditor() {
        DataEditorWindow* editor = m_windows->open(QStringLiteral("eec4_a9l.bin"));
        QVERIFY(editor);
        TextGrid& rows = editor->document().definition().cells();
        for (int r = 1; r < rows.rowCount(); ++r)
            if (rows.cell(r, colNAME) == "maf_transfer_function")
                rows.setCell(r, colNAME, "maf_function_old");
        editor->document().definition().rebuildIndexes();
        QVERIFY(chooseFromTagPopup(editor, QStringLiteral("Edit MAF Transfer Function")));
        QVERIFY(!openedMafEditor(m_windows->main.get()));
        QCOMPARE(m_windows->app.dialogs.callsOf("message").size(), 1);
    }
};

QTEST_MAIN(MafEditorTest)
#include "MafEditorTest.moc"
