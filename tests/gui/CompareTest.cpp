// Binary Files → Compare in the data editor, as a tuner uses it: the other bin
// chosen through the menu bar (or from the recent files), the differing tags
// marked in the tree and kept alone by "Changed Only", F7 and Shift+F7 through
// them, the differing cells framed with a tool tip, "Copy from Compared Bin" on
// a selection made with the keys (the checksum kept, the tag's undo bringing
// every byte back), and Stop.

#include "dataeditor/CompareCellDelegate.h"
#include "dataeditor/DataEditorCompare.h"
#include "dataeditor/DataEditorWindow.h"
#include "hexeditor/HexEditorWindow.h"
#include "hexeditor/HexGridModel.h"
#include "main/MainWindow.h"
#include "support/ContextMenu.h"
#include "support/ExampleEditors.h"
#include "support/MenuAction.h"
#include "support/TestApp.h"
#include "widgets/GridView.h"

#include "image/Checksum.h"

#include <QAction>
#include <QFont>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace calvane;
using calvane::test::menuAction;

namespace {

// Offsets of the A9L example: spark_base_table (10 × 12 signed half degrees at
// 7488), maf_transfer_function (30 × 2 words at 6E5A), idle_rpm_drive (a word
// at 73A8).
constexpr std::size_t kSparkRow0Col1 = 0x7489;
constexpr std::size_t kSparkRow1Col1 = 0x7495;
constexpr std::size_t kMafRow5Output = 0x6E70;
constexpr std::size_t kIdleDrive = 0x73A8;

const QStringList kChangedTags = {"spark_base_table", "maf_transfer_function", "idle_rpm_drive"};

// The example bin with its correction word set, as a stock bin has it.
Bytes balancedExample() {
    auto balanced = fixChecksumInFile(test::ExampleEditors::example("eec4_a9l.bin"),
                                      {ChecksumKind::EecIv, 0x9FFF}, "eec4_a9l.bin");
    return balanced ? *balanced : Bytes();
}

// The same bin tuned in three tags: two cells of the spark table, one MAF
// output, the idle rpm.
Bytes tuned(Bytes bytes) {
    bytes[kSparkRow0Col1] += 2;
    bytes[kSparkRow1Col1] += 4;
    bytes[kMafRow5Output] ^= 0x10;
    bytes[kIdleDrive] ^= 0x20;
    return bytes;
}

QAction* compareItem(DataEditorWindow* editor, const char* name) {
    QAction* compare = menuAction(editor, QStringLiteral("Binary Files"), "Compare1");
    if (!compare || !compare->menu())
        return nullptr;
    for (QAction* item : compare->menu()->actions())
        if (item->objectName() == QLatin1String(name))
            return item;
    return nullptr;
}

QTreeWidgetItem* treeItem(DataEditorWindow* editor, const QString& name) {
    const auto found = editor->tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The tags shown with the mark: bold and the glyph, in tree order.
QStringList markedTags(DataEditorWindow* editor) {
    QStringList marked;
    QTreeWidget* tree = editor->tree();
    for (int r = 0; r < tree->topLevelItemCount(); ++r)
        for (int t = 0; t < tree->topLevelItem(r)->childCount(); ++t) {
            QTreeWidgetItem* item = tree->topLevelItem(r)->child(t);
            const bool bold = item->font(0).bold();
            const bool glyph = !item->icon(0).isNull();
            if (bold != glyph)
                marked << "half-marked " + item->text(0);
            else if (bold)
                marked << item->text(0);
        }
    return marked;
}

QStringList visibleTags(DataEditorWindow* editor) {
    QStringList shown;
    QTreeWidget* tree = editor->tree();
    for (int r = 0; r < tree->topLevelItemCount(); ++r)
        for (int t = 0; t < tree->topLevelItem(r)->childCount(); ++t) {
            QTreeWidgetItem* item = tree->topLevelItem(r)->child(t);
            if (!item->isHidden() && !item->parent()->isHidden())
                shown << item->text(0);
        }
    return shown;
}

QString messageOf(DataEditorWindow* editor) {
    return editor->findChild<QLabel*>("message_label")->text();
}

QString checksumOf(DataEditorWindow* editor) {
    return editor->findChild<QLabel*>("checksum_label")->text();
}

Bytes imageOf(DataEditorWindow* editor) {
    const auto bytes = editor->document().image().imageBytes();
    return Bytes(bytes.begin(), bytes.end());
}

} // namespace

class CompareTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ExampleEditors> m_frame;

    // The balanced example opened in a data editor that has the focus, compared
    // through the menu bar with `other` (written as bins/other.bin).
    DataEditorWindow* openAndCompare(const Bytes& other) {
        // The correction word at 0x000A is also the word that names the example's
        // strategy: balanced, the bin is linked to its definition by hand.
        m_frame->app.dialogs.chooseAnswers = {0}; // OK: link a definition
        m_frame->app.dialogs.openAnswers = {m_frame->home("definitions/A9L.def")};
        DataEditorWindow* editor = m_frame->open(QStringLiteral("eec4_a9l.bin"), balancedExample());
        if (!editor)
            return nullptr;
        m_frame->main->activateWindow();
        if (!QTest::qWaitForWindowActive(m_frame->main.get()))
            qWarning("main window not active");
        test::writeFile(m_frame->home("bins/other.bin"), other);
        QAction* otherBin = compareItem(editor, "CompareOtherBin1");
        if (!otherBin)
            return nullptr;
        m_frame->app.dialogs.openAnswers.push_back(m_frame->home("bins/other.bin"));
        otherBin->trigger();
        return editor;
    }

private slots:
    void init() {
        m_frame = std::make_unique<test::ExampleEditors>();
        QVERIFY(m_frame->app.dir.isValid());
    }
    void cleanup() { m_frame.reset(); }

    void theMenuBarComparesAndTheTreeMarksTheDifferingTags() {
        DataEditorWindow* editor = openAndCompare(tuned(balancedExample()));
        QVERIFY(editor);
        QVERIFY(editor->compare()->active());
        QCOMPARE(markedTags(editor), kChangedTags);
        // Their categories are bold too, the others not.
        QVERIFY(treeItem(editor, "Spark")->font(0).bold());
        QVERIFY(treeItem(editor, "AirFlow")->font(0).bold());
        QVERIFY(!treeItem(editor, "Fuel")->font(0).bold());
        // The tool tip keeps the full name first.
        QVERIFY(treeItem(editor, "spark_base_table")
                    ->toolTip(0)
                    .startsWith("spark_base_table\n2 cells differ"));
        QCOMPARE(treeItem(editor, "Fuel")->child(0)->toolTip(0),
                 treeItem(editor, "Fuel")->child(0)->text(0));
        QCOMPARE(messageOf(editor),
                 QStringLiteral("Compared with other.bin: 3 tags and 4 bytes differ (0 bytes "
                                "outside tags)"));

        QAction* changedOnly = compareItem(editor, "CompareChangedOnly1");
        QVERIFY(changedOnly && changedOnly->isEnabled());
        // The tag on display always stays in the tree: F7 makes it a changed one.
        editor->tree()->setFocus();
        QTest::keyClick(editor->tree(), Qt::Key_F7);
        QCOMPARE(editor->tree()->currentItem()->text(0), kChangedTags.first());
        changedOnly->trigger();
        QCOMPARE(visibleTags(editor), kChangedTags);
        QVERIFY(treeItem(editor, "Fuel")->isHidden());
        // The typed filter narrows the changed tags further; Escape gives them all back.
        auto* filter = editor->findChild<QLineEdit*>("tag_filter");
        QVERIFY(filter);
        QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(filter->hasFocus());
        QTest::keyClicks(filter, "spark");
        QCOMPARE(visibleTags(editor), QStringList{"spark_base_table"});
        QTest::keyClick(filter, Qt::Key_Escape);
        QCOMPARE(visibleTags(editor), kChangedTags);
        changedOnly->trigger();
        QVERIFY(visibleTags(editor).size() > 15);

        compareItem(editor, "CompareStop1")->trigger();
        QVERIFY(!editor->compare()->active());
        QCOMPARE(markedTags(editor), QStringList());
        QVERIFY(!treeItem(editor, "Spark")->font(0).bold());
        QVERIFY(!compareItem(editor, "CompareNext1")->isEnabled());
        QCOMPARE(messageOf(editor), QString());
    }

    void f7AndShiftF7StepThroughTheDifferingTags() {
        DataEditorWindow* editor = openAndCompare(tuned(balancedExample()));
        QVERIFY(editor);
        QTreeWidget* tree = editor->tree();
        tree->setFocus();
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("x_fuel_ect"));
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(tree, Qt::Key_F7);
            visited << QString::fromStdString(editor->currentTag().name);
        }
        QCOMPARE(visited, kChangedTags + QStringList{"spark_base_table"});
        QTest::keyClick(tree, Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(QString::fromStdString(editor->currentTag().name),
                 QStringLiteral("idle_rpm_drive"));
        // From the grid as well.
        editor->gridView()->setFocus();
        QTest::keyClick(editor->gridView(), Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(QString::fromStdString(editor->currentTag().name),
                 QStringLiteral("maf_transfer_function"));
    }

    void differingCellsAreFramedWithAToolTip() {
        DataEditorWindow* editor = openAndCompare(tuned(balancedExample()));
        QVERIFY(editor);
        editor->showTag("spark_base_table");
        DataEditorCompare* compare = editor->compare();
        // Row 0 column 1 of the table is grid cell (1, 2): 17.5 here, 18.5 in the
        // other bin.
        QCOMPARE(compare->cellToolTip(1, 2),
                 std::optional<QString>("compared bin: 18.5 deg BTDC\nthis bin: 17.5 deg "
                                        "BTDC\ndifference: -1 deg BTDC"));
        QVERIFY(compare->cellToolTip(2, 2));
        QVERIFY(!compare->cellToolTip(1, 1));
        QVERIFY(!compare->cellToolTip(0, 2)); // a header

        // Hovering shows it.
        GridView* view = editor->gridView();
        const QRect cell = view->visualRect(view->model()->index(1, 2));
        QHelpEvent hover(QEvent::ToolTip, cell.center(),
                         view->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(view->viewport(), &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().startsWith("compared bin: 18.5"));
    }

    void copyFromComparedOnAKeyedSelectionKeepsTheChecksumAndUndoBringsBackEveryByte() {
        const Bytes other = tuned(balancedExample());
        DataEditorWindow* editor = openAndCompare(other);
        QVERIFY(editor);
        const Bytes opened = imageOf(editor);
        QCOMPARE(checksumOf(editor), QStringLiteral("checksum OK (2000\u20139FFF)"));
        editor->showTag("spark_base_table");
        // Select grid cell (1, 2) with the keys: from (1, 1) one to the right.
        GridView* view = editor->gridView();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(1, 1));
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(editor->grid().selection(), (GridRect{2, 1, 2, 1}));

        QVERIFY(test::chooseFromContextMenu(view->viewport(), "Copy from Compared Bin"));

        const Bytes copied = imageOf(editor);
        QCOMPARE(copied[kSparkRow0Col1], other[kSparkRow0Col1]);
        QCOMPARE(copied[kSparkRow1Col1],
                 opened[kSparkRow1Col1]); // outside the selection
        QCOMPARE(QString::fromStdString(editor->grid().cell(1, 2)), QStringLiteral("18.5"));
        QCOMPARE(checksumOf(editor), QStringLiteral("checksum OK (2000\u20139FFF)"));
        // The table still differs in one cell; the correction word now differs
        // outside tags.
        QVERIFY(!editor->compare()->cellToolTip(1, 2));
        // Three table, MAF and idle bytes still differ, and the correction word's.
        const BinComparison& now = editor->compare()->comparison();
        QCOMPARE(now.tags.size(), std::size_t(3));
        QVERIFY(now.outsideBytes >= 1 && now.outsideBytes <= 2);
        QVERIFY(now.outside.front().first >= 0x000A && now.outside.back().last <= 0x000B);
        QCOMPARE(messageOf(editor), QStringLiteral("Compared with other.bin: 3 tags and %1 bytes "
                                                   "differ (%2 bytes outside tags)")
                                        .arg(3 + now.outsideBytes)
                                        .arg(now.outsideBytes));

        // The copy is one step of the edit history: Ctrl+Z takes it back, marks included,
        // and Ctrl+Y makes it again.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(imageOf(editor), opened);
        QCOMPARE(editor->compare()->comparison().tags.size(), std::size_t(3));
        QVERIFY(editor->compare()->cellToolTip(1, 2));
        QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(imageOf(editor), copied);

        editor->findChild<QAction*>("undo_tag_button")->trigger();
        QCOMPARE(imageOf(editor), opened);
        QCOMPARE(checksumOf(editor), QStringLiteral("checksum OK (2000\u20139FFF)"));
    }

    void aHexEditorOpenedWhileComparingShowsTheSameDifferences() {
        const Bytes other = tuned(balancedExample());
        DataEditorWindow* editor = openAndCompare(other);
        QVERIFY(editor);
        // Every byte where the two files differ, found here byte by byte.
        const Bytes mine = imageOf(editor);
        std::vector<std::size_t> differing;
        for (std::size_t k = 0; k < mine.size() && k < other.size(); ++k)
            if (mine[k] != other[k])
                differing.push_back(k);
        QVERIFY(!differing.empty());
        QVERIFY(test::chooseFromContextMenu(editor->tree()->viewport(), "Hex Editor"));
        HexEditorWindow* hex = m_frame->main->activeHexEditor();
        QVERIFY(hex);
        QCOMPARE(hex->model()->differences(), differing);
        QVERIFY(hex->gridPopup()->findChild<QAction*>("compare_next")->isEnabled());
        // Not comparing: a hex editor of its own, nothing highlighted.
        compareItem(editor, "CompareStop1")->trigger();
        QVERIFY(test::chooseFromContextMenu(editor->tree()->viewport(), "Hex Editor"));
        HexEditorWindow* plain = m_frame->main->activeHexEditor();
        QVERIFY(plain && plain != hex);
        QVERIFY(plain->model()->differences().empty());
    }

    void copyingWholeTagsLeavesOnlyTheCorrectionWord() {
        const Bytes other = tuned(balancedExample());
        DataEditorWindow* editor = openAndCompare(other);
        QVERIFY(editor);
        for (const QString& tag : kChangedTags) {
            editor->showTag(tag);
            compareItem(editor, "CopyTagFromCompared1")->trigger();
        }
        QCOMPARE(markedTags(editor), QStringList());
        const Bytes image = imageOf(editor);
        for (std::size_t offset : {kSparkRow0Col1, kSparkRow1Col1, kMafRow5Output, kIdleDrive})
            QCOMPARE(image[offset], other[offset]);
        const BinComparison& left = editor->compare()->comparison();
        QVERIFY(left.tags.empty());
        QVERIFY(left.outsideBytes >= 1 && left.outsideBytes <= 2);
        QVERIFY(left.outside.front().first >= 0x000A && left.outside.back().last <= 0x000B);
        QCOMPARE(checksumOf(editor), QStringLiteral("checksum OK (2000\u20139FFF)"));
    }

    void aRecentFileIsComparedAndTheBinItselfShowsNothing() {
        DataEditorWindow* editor = m_frame->open(QStringLiteral("eec4_a9l.bin"));
        QVERIFY(editor);
        m_frame->main->addToHistory(editor->binPath()); // as File > Open adds it
        QMenu* menu = menuAction(editor, "Binary Files", "Compare1")->menu();
        menu->popup(QPoint(0, 0));
        QAction* recent = nullptr;
        for (QAction* item : menu->actions())
            if (item->data().toString() == editor->binPath())
                recent = item;
        QVERIFY(recent);
        menu->close();
        recent->trigger();
        QVERIFY(editor->compare()->active());
        QVERIFY(editor->compare()->comparison().empty());
        QCOMPARE(markedTags(editor), QStringList());
        QCOMPARE(messageOf(editor),
                 QStringLiteral("Compared with eec4_a9l.bin: 0 tags and 0 bytes differ (0 bytes "
                                "outside tags)"));
        QVERIFY(m_frame->app.dialogs.unexpected.isEmpty());
    }

    void aBinThatCannotBeReadIsToldAndNothingIsCompared() {
        DataEditorWindow* editor = m_frame->open(QStringLiteral("eec4_a9l.bin"));
        QVERIFY(editor);
        m_frame->app.dialogs.openAnswers.push_back(m_frame->home("bins/missing.bin"));
        compareItem(editor, "CompareOtherBin1")->trigger();
        QVERIFY(!editor->compare()->active());
        QCOMPARE(m_frame->app.dialogs.calls.last().kind, QStringLiteral("message"));
        QVERIFY(m_frame->app.dialogs.calls.last().text.contains("missing.bin"));
        QVERIFY(!compareItem(editor, "CopyFromCompared1")->isEnabled());
    }

    void theHexEditorHighlightsTheDifferingBytesAndStepsThroughThem() {
        // The 64 KB chip file of the example (the bank 0x2000 in), tuned in two
        // bytes, against the 56 KB bin: the differences show at the chip file's own
        // offsets.
        Bytes chip = test::ExampleEditors::example("eec4_a9l_64k.bin");
        chip[0x2000 + kIdleDrive] ^= 0x20;
        chip[0x2000 + kSparkRow0Col1] += 2;
        test::writeFile(m_frame->home("bins/chip.bin"), chip);
        test::writeFile(m_frame->home("bins/stock.bin"),
                        test::ExampleEditors::example("eec4_a9l.bin"));
        m_frame->main->CreateMDIBinaryChild(m_frame->home("bins/chip.bin"));
        HexEditorWindow* hex = m_frame->main->activeHexEditor();
        QVERIFY(hex);
        QAction* compareWith = hex->gridPopup()->findChild<QAction*>("compare_with");
        QVERIFY(compareWith);
        m_frame->app.dialogs.openAnswers.push_back(m_frame->home("bins/stock.bin"));
        compareWith->trigger();

        HexGridModel* model = hex->model();
        const std::size_t first = 0x2000 + kIdleDrive;
        const std::size_t second = 0x2000 + kSparkRow0Col1;
        QCOMPARE(model->differences(), (std::vector<std::size_t>{first, second}));
        auto cellOf = [model](std::size_t offset) {
            return model->index(static_cast<int>(offset / 16) + 1,
                                static_cast<int>(offset % 16) + 1);
        };
        QCOMPARE(model->data(cellOf(first), Qt::BackgroundRole).value<QColor>(),
                 HexGridModel::kDifferenceFill);
        QVERIFY(model->data(cellOf(first), Qt::FontRole).value<QFont>().underline());
        QVERIFY(!model->data(cellOf(first + 1), Qt::FontRole).value<QFont>().underline());
        // The first difference is selected at once; F7 and Shift+F7 step and wrap.
        GridView* view = hex->gridView();
        QCOMPARE(view->currentIndex(), cellOf(first));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F7);
        QCOMPARE(view->currentIndex(), cellOf(second));
        QTest::keyClick(view, Qt::Key_F7);
        QCOMPARE(view->currentIndex(), cellOf(first));
        QTest::keyClick(view, Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(view->currentIndex(), cellOf(second));

        hex->gridPopup()->findChild<QAction*>("compare_stop")->trigger();
        QVERIFY(model->differences().empty());
        QVERIFY(!model->data(cellOf(first), Qt::FontRole).value<QFont>().underline());
        QVERIFY(!hex->gridPopup()->findChild<QAction*>("compare_next")->isEnabled());
    }
};

QTEST_MAIN(CompareTest)
#include "CompareTest.moc"
