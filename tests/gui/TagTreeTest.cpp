// Finding a tag in the data editor's tree: the filter box, the full names in tool tips and
// the tree's width that the settings remember.

#include "dataeditor/DataEditorWindow.h"
#include "main/MainWindow.h"
#include "support/ExampleEditors.h"
#include "support/MenuAction.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QSplitter>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace calvane;

namespace {

// The tags (items under a root) the tree shows now: neither they nor their root hidden.
QStringList shownTags(QTreeWidget* tree) {
    QStringList tags;
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = tree->topLevelItem(r);
        // The root's hidden flag is tested inside the child loop, so a hidden root drops all its
        // children even when they are shown. The list follows tree order, root by root and then
        // children by index, and it looks only one level down.
        for (int t = 0; t < root->childCount(); ++t)
            if (!root->isHidden() && !root->child(t)->isHidden())
                tags << root->child(t)->text(0);
    }
    return tags;
}

// Every tag under each root, hidden or not, in the same order as shownTags, so the two lists
// compare equal when nothing is filtered.
QStringList allTags(QTreeWidget* tree) {
    QStringList tags;
    for (int r = 0; r < tree->topLevelItemCount(); ++r)
        for (int t = 0; t < tree->topLevelItem(r)->childCount(); ++t)
            tags << tree->topLevelItem(r)->child(t)->text(0);
    return tags;
}

// The tags whose name or root holds `text`, whatever the case, worked out from the items.
QStringList tagsMatching(QTreeWidget* tree, const QString& text) {
    QStringList tags;
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = tree->topLevelItem(r);
        // A matching root brings in all its children: "spark" matches the root "Spark", so every
        // tag under it is listed. Only direct children of a root are checked.
        for (int t = 0; t < root->childCount(); ++t)
            if (root->text(0).contains(text, Qt::CaseInsensitive) ||
                root->child(t)->text(0).contains(text, Qt::CaseInsensitive))
                tags << root->child(t)->text(0);
    }
    return tags;
}

// Names of the top-level roots that are not hidden, in tree order.
QStringList shownRoots(QTreeWidget* tree) {
    QStringList roots;
    for (int r = 0; r < tree->topLevelItemCount(); ++r)
        if (!tree->topLevelItem(r)->isHidden())
            roots << tree->topLevelItem(r)->text(0);
    return roots;
}

// Depth first, with each parent before its children, over the whole subtree including `item`
// itself.
void forEachItem(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& visit) {
    visit(item);
    for (int k = 0; k < item->childCount(); ++k)
        forEachItem(item->child(k), visit);
}

// Drags a splitter's first handle `dx` pixels to the right with the left button, as a
// person does with the mouse.
void dragHandle(QSplitter* splitter, int dx) {
    // Index 0 is the hidden handle before the first widget, so index 1 is the one between the
    // first and second widgets.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    const QPoint to = from + QPoint(dx, 0);
    // sendEvent delivers each event at once, outside the event loop, so the splitter's sizes
    // already reflect the drag when this returns.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Moves carry no changed `button` but keep LeftButton in `buttons`, as a held drag does. With
    // dx 150 the handle goes from its centre to +75 and then to +150.
    send(QEvent::MouseMove, from + QPoint(dx / 2, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // On release, `button` names the button let go and `buttons` is empty.
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}
} // namespace

class TagTreeTest : public QObject {
    Q_OBJECT

private:
    // Holds the main window and the app with its settings store. cleanup drops them, and init
    // makes fresh ones for each test.
    std::unique_ptr<test::ExampleEditors> m_windows;

    // Gives each editor's MDI sub-window the same 1000 by 700 size. A null editor, or one whose
    // parent is not a QMdiSubWindow, is returned unchanged.
    DataEditorWindow* open(const QString& bin) {
        DataEditorWindow* editor = m_windows->open(bin);
        if (editor)
            if (auto* sub = qobject_cast<QMdiSubWindow*>(editor->parentWidget()))
                sub->resize(1000, 700);
        return editor;
    }
    static QLineEdit* filterBox(DataEditorWindow* editor) {
        // Returns null when no child carries the object name "tag_filter".
        return editor->findChild<QLineEdit*>("tag_filter");
    }

private slots:
    // Qt Test runs init before each test slot and cleanup after it.
    void init() {
        m_windows = std::make_unique<test::ExampleEditors>();
        m_windows->main->activateWindow();
        // Ctrl+F and the QApplication::focusWidget checks need an active main window.
        QVERIFY(QTest::qWaitForWindowActive(m_windows->main.get()));
    }
    void cleanup() { m_windows.reset(); }

    void ctrlFThenTypingNarrowsTheTreeAndEscapeClearsIt() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        QVERIFY(editor);
        QTreeWidget* tree = editor->tree();
        QLineEdit* box = filterBox(editor);
        QVERIFY(box);
        QCOMPARE(box->placeholderText(), QStringLiteral("Filter tags (Ctrl+F)"));
        const QStringList everything = allTags(tree);
        QCOMPARE(shownTags(tree), everything);
        // The editor opens with x_fuel_ect current, and that tag stays in view whatever is typed.
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("x_fuel_ect"));

        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(box, "spark");
        QCOMPARE(box->text(), QStringLiteral("spark"));

        // The Spark tags and any other tag named with "spark", and the tag on display, which
        // stays in view although its name does not match.
        QStringList expected = tagsMatching(tree, "spark");
        QVERIFY(expected.contains("spark_base_table"));
        // Even with x_fuel_ect added below, the list must be shorter than the full one, so the
        // filter hides at least one tag.
        QVERIFY(expected.size() < everything.size() - 1);
        // x_fuel_ect sits under Fuel, the root listed before Spark, and shownTags follows tree
        // order.
        expected.prepend("x_fuel_ect");
        QCOMPARE(shownTags(tree), expected);
        QCOMPARE(shownRoots(tree), (QStringList{"Fuel", "Spark"}));
        QVERIFY(!shownTags(tree).contains("rev_limiter_rpm"));
        // The grid still shows the tag it showed.
        QCOMPARE(QString::fromStdString(editor->currentTag().name), QStringLiteral("x_fuel_ect"));

        // Upper case finds the same; a text that nothing holds leaves only the current tag.
        box->clear();
        // keyClicks appends, so the later "zzz" makes "SPARK_BASEzzz", which no name holds.
        QTest::keyClicks(box, "SPARK_BASE");
        QCOMPARE(shownTags(tree), (QStringList{"x_fuel_ect", "spark_base_table"}));
        QTest::keyClicks(box, "zzz");
        QCOMPARE(shownTags(tree), QStringList{"x_fuel_ect"});

        // Escape empties the box, shows every root again and hands focus back to the tree.
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(box->text().isEmpty());
        QCOMPARE(shownTags(tree), everything);
        QCOMPARE(shownRoots(tree).size(), tree->topLevelItemCount());
        QCOMPARE(QApplication::focusWidget(), tree);
    }

    void aTagPickedInTheNarrowedTreeStaysWhenTheTextChanges() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        QTreeWidget* tree = editor->tree();
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(filterBox(editor), "rev_lim");
        QCOMPARE(shownTags(tree), (QStringList{"x_fuel_ect", "rev_limiter_rpm"}));
        QTreeWidgetItem* limiter =
            tree->findItems("rev_limiter_rpm", Qt::MatchExactly | Qt::MatchRecursive).first();
        // Scrolling first puts the item's rect inside the viewport, so the click lands on it.
        tree->scrollToItem(limiter);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(limiter).center());
        QCOMPARE(QString::fromStdString(editor->currentTag().name),
                 QStringLiteral("rev_limiter_rpm"));
        // The tag shown before was kept in view only while it was on display.
        QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(filterBox(editor), "spark_base");
        // rev_limiter_rpm is now the tag on display and stays in view, while x_fuel_ect is no
        // longer kept.
        QCOMPARE(shownTags(tree), (QStringList{"spark_base_table", "rev_limiter_rpm"}));
    }

    void aMatchingNormalizerNameOpensItsTable() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        QTreeWidget* tree = editor->tree();
        QTreeWidgetItem* table =
            tree->findItems("spark_base_table", Qt::MatchExactly | Qt::MatchRecursive).first();
        // The table starts collapsed, so the expansion checked below comes from the filter.
        QVERIFY(!table->isExpanded());
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
        // The text matches the table's second child, y_spark_load. The filter then shows the
        // table, expands it and hides its other child.
        QTest::keyClicks(filterBox(editor), "y_spark_lo");
        QVERIFY(!table->isHidden());
        QVERIFY(table->isExpanded());
        QVERIFY(table->child(0)->isHidden()); // x_spark_rpm
        QVERIFY(!table->child(1)->isHidden());
        QCOMPARE(table->child(1)->text(0), QStringLiteral("y_spark_load"));
    }

    void everyItemHasItsFullNameAsToolTip() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        QTreeWidget* tree = editor->tree();
        int items = 0;
        for (int r = 0; r < tree->topLevelItemCount(); ++r)
            forEachItem(tree->topLevelItem(r), [&](QTreeWidgetItem* item) {
                // On failure QCOMPARE returns from the lambda, not from the test slot, so the walk
                // goes on to the other items.
                QCOMPARE(item->toolTip(0), item->text(0));
                ++items;
            });
        // Counts roots and every level below them. Needing more than 20 items shows that the check
        // ran over a filled tree.
        QVERIFY(items > 20);
    }

    void theTreeWidthSurvivesClosingAndOpeningAgain() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        auto* splitter = editor->findChild<QSplitter*>("editor_splitter");
        QVERIFY(splitter);
        // The splitter only has its sizes laid out once shown; QTRY_VERIFY spins the event loop
        // until then.
        QTRY_VERIFY(splitter->isVisible());
        const int before = splitter->sizes().at(0);
        // 220 is the tree's width when no width has been stored.
        QCOMPARE(before, 220);
        dragHandle(splitter, 150);
        const int dragged = splitter->sizes().at(0);
        // The check allows up to 10 pixels short of the drag: 220 plus 150 must reach at least
        // 360. On failure the message prints the width reached.
        QVERIFY2(dragged >= before + 140, qPrintable(QString::number(dragged)));
        // Nothing is written while the window stays open.
        QVERIFY(!m_windows->app.store.contains(SettingsKey::Main, "VexoView", "TagTreeWidth"));

        // The QPointer turns null once the window is destroyed, which QTRY_VERIFY waits for after
        // Close1 is triggered.
        QPointer<DataEditorWindow> closing = editor;
        QAction* close = test::menuAction(editor, QStringLiteral("Binary Files"), "Close1");
        QVERIFY(close);
        close->trigger();
        QTRY_VERIFY(!closing);
        // The width is stored as decimal text on close, for example "370" for a 370-pixel tree.
        QCOMPARE(m_windows->app.store.read(SettingsKey::Main, "VexoView", "TagTreeWidth"),
                 std::optional<std::string>(std::to_string(dragged)));

        DataEditorWindow* again = open("eec4_a9l.bin");
        QVERIFY(again);
        auto* reopened = again->findChild<QSplitter*>("editor_splitter");
        QTRY_VERIFY(reopened->isVisible());
        // The reopened editor starts at the stored width instead of 220.
        QCOMPARE(reopened->sizes().at(0), dragged);
    }
};

// QTEST_MAIN builds main, creates the QApplication and runs each private slot. The moc include is
// needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TagTreeTest)
#include "TagTreeTest.moc"
