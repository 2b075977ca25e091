// The data editor's charts under the offscreen platform: where they sit, what a Table and a
// Function draw on them, that a Scalar hides them, and what dragging a Function's point
// writes.

#include "dataeditor/DataEditorWindow.h"
#include "graph/DragChartView.h"
#include "graph/GraphData.h"
#include "graph/TagChart.h"
#include "main/MainWindow.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"
#include "widgets/GridView.h"

#include <QAction>
#include <QChart>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QValueAxis>
#include <QtTest>

#include <memory>

using namespace calvane;

namespace {
// Each test copies the example bins and the A9L definition from this source folder into its own
// TestApp directory, so edits and saves never reach the checked-in files.
const QString kExamples = QStringLiteral(CALVANE_SOURCE_DIR "/examples");

// x_spark_rpm of the example A9L bin: 12 rows of (rpm, index), x descending, words with
// XBP 2 and YBP 8.
const std::vector<GraphPoint> kSparkRpm = {{6000, 11}, {5000, 10}, {4000, 9}, {3500, 8},
                                           {3000, 7},  {2500, 6},  {2000, 5}, {1500, 4},
                                           {1250, 3},  {1000, 2},  {800, 1},  {500, 0}};

// The line series keeps points by ascending x; equal x keep their grid order.
std::vector<GraphPoint> sortedOnTheLine(std::vector<GraphPoint> points) {
    // stable_sort, not sort, so points with equal x stay in grid order as the chart keeps them.
    // For kSparkRpm, whose x already descends, the result is the 12 rows reversed, (500, 0) first
    // and (6000, 11) last.
    std::stable_sort(points.begin(), points.end(),
                     [](const GraphPoint& a, const GraphPoint& b) { return a.x < b.x; });
    return points;
}

// Three passes let events that are posted while earlier ones are handled run as well, before the
// test reads geometry or visibility.
void settle() {
    // Chart layouts and tab switches are applied from posted events.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Turns a point in chart values into a viewport pixel so the mouse events land on a marker;
// toPoint rounds, which is why later checks on dragged x allow a few units of error.
QPoint onScreen(TagChart* chart, QPointF value) {
    return chart->chartView()->valueToViewport(value).toPoint();
}

double real(const std::string& text) {
    // Tests compare the numbers the grid text stands for, read with graphReal, rather than its
    // formatting.
    return graphReal(text);
}
} // namespace

class GraphTest : public QObject {
    Q_OBJECT

private:
    // The main window is built on m_app's context, so init creates m_app first and cleanup resets
    // m_main before m_app.
    std::unique_ptr<test::TestApp> m_app;
    std::unique_ptr<MainWindow> m_main;

    // Copies the bin into the test directory's bins folder, opens it directly and enlarges its MDI
    // subwindow to 1100×900, giving the grid and graph2 room before layouts settle; returns null
    // when no data editor was opened.
    DataEditorWindow* open(const QString& bin) {
        const QString target = m_app->path("bins/" + bin);
        QFile::copy(kExamples + "/bins/" + bin, target);
        m_main->DirectOpenVexo(target);
        DataEditorWindow* editor = m_main->lastDataEditor();
        if (editor)
            if (auto* sub = qobject_cast<QMdiSubWindow*>(editor->parentWidget()))
                sub->resize(1100, 900);
        settle();
        return editor;
    }
    static TagChart* chart(DataEditorWindow* editor, const char* name) {
        return editor->findChild<TagChart*>(name);
    }
    // Reads a little-endian word from the working image: the byte at offset is the low half, the
    // next one the high half. Bytes 0xC0, 0x5D give 0x5DC0 = 24000, the 6000 × 4 checked in the
    // drag test.
    static std::uint16_t wordAt(DataEditorWindow* editor, std::uint32_t offset) {
        const auto& bytes = editor->document().image().working();
        return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
    }
    static void showGraphics(DataEditorWindow* editor) {
        // Goes through the same action as the toolbar button, then settles so the switch to the
        // graphics page has taken effect.
        editor->findChild<QAction*>("graphics_button")->trigger();
        settle();
    }

private slots:
    void init() {
        // A fresh TestApp per test means a new empty directory, so the QFile::copy calls in init
        // and open do not meet an existing target and fail.
        m_app = std::make_unique<test::TestApp>();
        QVERIFY(m_app->dir.isValid());
        QVERIFY(
            QFile::copy(kExamples + "/definitions/A9L.def", m_app->path("definitions/A9L.def")));
        m_main = std::make_unique<MainWindow>(m_app->context);
        // The main window is shown at a fixed size so chart layouts, tick counts and screen
        // positions are the same from run to run.
        m_main->resize(1280, 1000);
        m_main->show();
    }
    void cleanup() {
        // Twenty Discard answers cover any save prompts raised while the edited documents close,
        // so teardown never waits on a dialog.
        m_app->dialogs.saveAnswers =
            std::deque<Dialogs::SaveChoice>(20, Dialogs::SaveChoice::Discard);
        m_main.reset();
        m_app.reset();
    }

    // graph2 shares a vertical splitter with the grid, grid on top; graph3 sits on the GRAPHICS
    // page; there is one glabel, owned by graph3, and graph2 uses that same label for drag text.
    void chartsSitUnderTheGridAndOnTheGraphicsPage() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        QVERIFY(editor);
        TagChart* graph2 = chart(editor, "graph2");
        TagChart* graph3 = chart(editor, "graph3");
        QVERIFY(graph2 && graph3);
        auto* splitter = qobject_cast<QSplitter*>(graph2->parentWidget());
        QVERIFY(splitter);
        QCOMPARE(splitter->orientation(), Qt::Vertical);
        QCOMPARE(splitter->widget(0), static_cast<QWidget*>(editor->gridView()));
        QCOMPARE(splitter->widget(1), static_cast<QWidget*>(graph2));
        QCOMPARE(graph3->parentWidget()->objectName(), QStringLiteral("GRAPHICS"));
        auto* glabel = graph3->findChild<QLabel*>("glabel");
        QVERIFY(glabel);
        QCOMPARE(graph2->dragLabel(), glabel);
        QVERIFY(!graph2->findChild<QLabel*>("glabel"));
    }

    void aFunctionIsALineOfRoundMarkersOnBothCharts() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        // x_spark_rpm is a Function: a line of markers without point labels, its 12 points sorted
        // by x, one axis on each side titled from the tag.
        editor->showTag("x_spark_rpm");
        for (const char* name : {"graph2", "graph3"}) {
            TagChart* c = chart(editor, name);
            QVERIFY2(!c->showsSurface(), name);
            QVERIFY(c->lineSeries()->isVisible());
            QVERIFY(c->lineSeries()->pointsVisible());
            QVERIFY(!c->lineSeries()->pointLabelsVisible());
            QCOMPARE(c->linePoints(), sortedOnTheLine(kSparkRpm));
            QCOMPARE(c->chart()->title(), QStringLiteral("X_SPARK_RPM"));
            const auto bottom = c->chart()->axes(Qt::Horizontal);
            const auto left = c->chart()->axes(Qt::Vertical);
            QCOMPARE(bottom.size(), 1);
            QCOMPARE(left.size(), 1);
            QCOMPARE(bottom.first()->titleText(), QStringLiteral("RPM"));
            QCOMPARE(left.first()->titleText(), QStringLiteral("COL_PTR"));
        }
        // Only graph2 is checked as shown; graph3 is on the graphics page, which is not the
        // current one.
        QVERIFY(chart(editor, "graph2")->chartView()->isVisible());
    }

    void aShortChartShowsFewerValuesInFull() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("x_spark_rpm");
        TagChart* graph2 = chart(editor, "graph2");
        auto* value = qobject_cast<QValueAxis*>(graph2->chart()->axes(Qt::Vertical).first());
        QVERIFY(value);
        // A value axis whose tick count falls from 5 when its chart gets shorter.
        QCOMPARE(value->tickCount(), 5); // a tall chart: every value
        // The grid takes the room, as when the window is small.
        auto* splitter = qobject_cast<QSplitter*>(graph2->parentWidget());
        // Gives all but 150 px of the splitter to the grid.
        splitter->setSizes({splitter->height() - 150, 150});
        settle();
        const double line = QFontMetricsF(value->labelsFont()).height();
        // With less height there are fewer ticks, and each gap between two ticks is still at least
        // one label line high, so the labels need no truncation.
        QVERIFY2(value->tickCount() < 5, qPrintable(QString::number(value->tickCount())));
        // The labels keep their room and their text.
        QVERIFY(graph2->chart()->plotArea().height() / (value->tickCount() - 1) >= line);
        QVERIFY(!value->truncateLabels());
    }

    void aTableIsASurfaceAndTheLineIsInactive() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("x_spark_rpm");
        // Showing a Table after a Function switches both charts from the line to the surface.
        editor->showTag("spark_base_table");
        for (const char* name : {"graph2", "graph3"}) {
            TagChart* c = chart(editor, name);
            QVERIFY2(c->showsSurface(), name);
            QVERIFY(!c->lineSeries()->isVisible());
            // Offscreen there is no OpenGL: the placeholder stands in for the 3D view.
            QVERIFY(!c->surface());
            // Offscreen, surface() is null and surfaceArea() is the placeholder, which still
            // carries the tag's title in surface_title.
            QCOMPARE(c->surfaceArea()->objectName(), QStringLiteral("surface_placeholder"));
            QCOMPARE(c->findChild<QLabel*>("surface_title")->text(),
                     QStringLiteral("SPARK_BASE_TABLE"));
        }
        TagChart* graph2 = chart(editor, "graph2");
        // On graph2 the placeholder takes the place of the chart view, which is hidden.
        QVERIFY(graph2->surfaceArea()->isVisible());
        QVERIFY(!graph2->chartView()->isVisible());
    }

    void aScalarHidesTheChartsAndTheirPageUntilATagWithAGraph() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        auto* pages = editor->findChild<QTabWidget*>("pages");
        QAction* graphics = editor->findChild<QAction*>("graphics_button");
        QTreeWidget* tree = editor->tree();
        // Clicks the tree item as a user would, rather than calling showTag, so tree selection is
        // what changes the tag; the item is scrolled into view first so its rectangle is on
        // screen.
        auto click = [&](const char* tag) {
            QTreeWidgetItem* item =
                tree->findItems(tag, Qt::MatchExactly | Qt::MatchRecursive).first();
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(item).center());
            settle();
        };
        click("spark_base_table");
        QVERIFY(chart(editor, "graph2")->isVisible());
        QVERIFY(pages->isTabVisible(1));
        QVERIFY(graphics->isEnabled());

        click("rev_limiter_rpm");
        QCOMPARE(QString::fromStdString(editor->currentTag().name),
                 QStringLiteral("rev_limiter_rpm"));
        // A 1×1 grid: rev_limiter_rpm is a single value, which hides graph2, graph3, the graphics
        // tab and its action.
        QCOMPARE(editor->grid().rowCount() * editor->grid().colCount(), 1);
        // No empty chart under the one cell, no graphics page to switch to.
        for (const char* name : {"graph2", "graph3"})
            QVERIFY2(chart(editor, name)->isHidden(), name);
        QVERIFY(!pages->isTabVisible(1));
        QVERIFY(!graphics->isEnabled());
        QVERIFY(editor->gridView()->isVisible());
        // The charts still hold the table, shown again as they were by the next tag drawn.
        for (const char* name : {"graph2", "graph3"}) {
            // The charts were hidden, not cleared: they still show the surface of
            // spark_base_table.
            TagChart* c = chart(editor, name);
            QVERIFY2(c->showsSurface(), name);
            QCOMPARE(c->findChild<QLabel*>("surface_title")->text(),
                     QStringLiteral("SPARK_BASE_TABLE"));
        }

        click("x_spark_rpm");
        QVERIFY(chart(editor, "graph2")->isVisible());
        QVERIFY(pages->isTabVisible(1));
        QVERIFY(graphics->isEnabled());
        // With the graph shown again, the action opens page 1 and graph3 becomes visible.
        graphics->trigger();
        QCOMPARE(pages->currentIndex(), 1);
        QVERIFY(chart(editor, "graph3")->isVisible());
        for (const char* name : {"graph2", "graph3"}) {
            TagChart* c = chart(editor, name);
            QVERIFY2(!c->showsSurface(), name);
            QCOMPARE(c->linePoints(), sortedOnTheLine(kSparkRpm));
            QCOMPARE(c->chart()->title(), QStringLiteral("X_SPARK_RPM"));
        }
        // A scalar picked while the graphics page is up brings the grid back.
        click("idle_rpm_drive");
        // A scalar chosen while page 1 is current returns to page 0 and hides tab 1 again.
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(!pages->isTabVisible(1));
    }

    void draggingTheLargestXChangesRowOneAndTheImage() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("x_spark_rpm");
        const std::uint32_t addr = editor->currentTag().addr;
        // In the image each row is two words: x stored as rpm × 4, y as index × 256, so row 1
        // starts with 24000 and 2816.
        QCOMPARE(wordAt(editor, addr), 6000 * 4);
        QCOMPARE(wordAt(editor, addr + 2), 11 * 256);
        // All 24 words of the 12 rows are kept, so the check after the drag can show that only row
        // 1's pair changed.
        std::vector<std::uint16_t> before;
        for (std::uint32_t i = 0; i < 24; ++i)
            before.push_back(wordAt(editor, addr + 2 * i));

        TagChart* graph2 = chart(editor, "graph2");
        QWidget* viewport = graph2->chartView()->viewport();
        const QPoint from = onScreen(graph2, {6000, 11});
        const QPoint to = onScreen(graph2, {6000, 7.5});
        // The target is over 20 px below the start on screen, far enough that the drag is not
        // taken as a click.
        QVERIFY(from.y() - to.y() < -20); // far enough to be a real move on screen
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // The press on a marker starts a drag before any move.
        QVERIFY(graph2->chartView()->dragging());
        QTest::mouseMove(viewport, to);
        // The dragged point shows in glabel of graph3 while the button is held.
        const QPointF moved = graph2->lineSeries()->points().last();
        // The largest x is the last point of the ascending line; its y follows the mouse to about
        // 7.5.
        QVERIFY(std::abs(moved.y() - 7.5) < 0.1);
        auto* glabel = chart(editor, "graph3")->dragLabel();
        QCOMPARE(glabel->text(), QString::fromStdString(dragLabelText(moved.x(), moved.y())));
        // Released over graph2, the chart that was dragged, so glabel on graph3 keeps its text.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        // Released over graph2: glabel keeps its text.
        QVERIFY(!glabel->text().isEmpty());

        const TextGrid& grid = editor->grid();
        // Row 1 is the first data row and, since x descends in the rows, holds the largest x.
        const double x = real(grid.cell(1, 0));
        const double y = real(grid.cell(1, 1));
        // x may shift by up to 25 from pixel rounding, although the drag was meant to be vertical.
        QVERIFY2(std::abs(x - 6000) < 25, grid.cell(1, 0).c_str());
        QVERIFY2(std::abs(y - 7.5) < 0.1, grid.cell(1, 1).c_str());
        // The grid was refilled from the image: row 1 is what the image now holds.
        QCOMPARE(wordAt(editor, addr) / 4.0, x);
        // Exact equality proves the grid was refilled from the image: word / 4 for x and word /
        // 256 for y, so 7.5 is stored as 1920.
        QCOMPARE(wordAt(editor, addr + 2) / 256.0, y);
        // Words 2 to 23, rows 2 to 12, are as they were before the drag.
        for (std::uint32_t i = 2; i < 24; ++i)
            QCOMPARE(wordAt(editor, addr + 2 * i), before[i]);
        QVERIFY(editor->hasUnsavedChanges());
        // And the charts were redrawn from it.
        QCOMPARE(graph2->linePoints().back(), (GraphPoint{x, y}));
        // Both charts draw the new row 1 as their last point, graph3 included, though only graph2
        // was dragged.
        QCOMPARE(chart(editor, "graph3")->linePoints().back(), (GraphPoint{x, y}));
    }

    void aPointDraggedPastOthersTakesItsPlaceByX() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("x_spark_rpm");
        showGraphics(editor);
        TagChart* graph3 = chart(editor, "graph3");
        QVERIFY(graph3->isVisible());
        QWidget* viewport = graph3->chartView()->viewport();
        QLabel* glabel = graph3->dragLabel();
        // (500, 0) is the smallest x, first on the line and in grid row 12; it is dragged along x
        // to 5500 on graph3.
        const QPoint from = onScreen(graph3, {500, 0});
        const QPoint to = onScreen(graph3, {5500, 0});
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, to);
        // During a drag glabel sits 45 px left of and 20 px above the cursor, in graph3's own
        // coordinates.
        QCOMPARE(glabel->pos(), viewport->mapTo(graph3, to) - QPoint(45, 20));
        const QPointF moved = graph3->lineSeries()->points().first();
        QCOMPARE(glabel->text(), QString::fromStdString(dragLabelText(moved.x(), moved.y())));
        QVERIFY(glabel->text().contains(','));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        // Released over graph3: glabel is cleared.
        QCOMPARE(glabel->text(), QString());

        // The moved point keeps its row (12, the smallest x); every other row is as it was.
        const TextGrid& grid = editor->grid();
        // Row 12 still holds the moved point, now about 5500, and the point's y stays 0.
        QVERIFY2(std::abs(real(grid.cell(12, 0)) - 5500) < 25, grid.cell(12, 0).c_str());
        QVERIFY2(std::abs(real(grid.cell(12, 1))) < 0.1, grid.cell(12, 1).c_str());
        for (int row = 1; row <= 11; ++row) {
            const GraphPoint expected = kSparkRpm[std::size_t(row - 1)];
            QCOMPARE(real(grid.cell(row, 0)), expected.x);
            QCOMPARE(real(grid.cell(row, 1)), expected.y);
        }
        const std::uint32_t addr = editor->currentTag().addr;
        // Row 11 sits at offset 10 × 4 (two words a row) and still holds (800, 1): 3200 and 256.
        QCOMPARE(wordAt(editor, addr + 10 * 4), 800 * 4);
        QCOMPARE(wordAt(editor, addr + 10 * 4 + 2), 1 * 256);
        // Shown again, the line takes the point to its place by x.
        QCOMPARE(graph3->linePoints()[10].x, real(grid.cell(12, 0)));
    }

    void aClickWithoutDragChangesNothing() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        // x descending in the rows, and x ascending.
        for (const char* name : {"x_spark_rpm", "maf_transfer_function"}) {
            editor->showTag(name);
            const Bytes image = editor->document().image().working();
            const auto gridBefore = editor->grid();
            TagChart* graph2 = chart(editor, "graph2");
            QWidget* viewport = graph2->chartView()->viewport();
            // Press and release on the same pixel, on the first point and on the fourth: a drag
            // starts, yet the image, the grid and the unsaved flag stay as they were.
            for (const GraphPoint& p : {graph2->linePoints().front(), graph2->linePoints()[3]}) {
                const QPoint at = onScreen(graph2, {p.x, p.y});
                QTest::mousePress(viewport, Qt::LeftButton, {}, at);
                QVERIFY2(graph2->chartView()->dragging(), name);
                QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
            }
            QVERIFY2(editor->document().image().working() == image, name);
            QVERIFY2(editor->grid() == gridBefore, name);
            QVERIFY(!editor->hasUnsavedChanges());
        }
    }

    void aReleaseAwayFromPointsStoresTheGridAsItIs() {
        DataEditorWindow* editor = open("eec4_a9l.bin");
        editor->showTag("maf_transfer_function");
        const std::uint32_t addr = editor->currentTag().addr;
        const auto image = editor->document().image().working();
        TagChart* graph2 = chart(editor, "graph2");
        const auto points = graph2->linePoints();
        QCOMPARE(points.size(), std::size_t(30));
        // Far from every marker: nothing is dragged.
        const QPoint away = onScreen(graph2, {8, 900});
        QTest::mousePress(graph2->chartView()->viewport(), Qt::LeftButton, {}, away);
        QVERIFY(!graph2->chartView()->dragging());
        QTest::mouseRelease(graph2->chartView()->viewport(), Qt::LeftButton, {}, away);
        QCOMPARE(graph2->linePoints(), points);
        QVERIFY(editor->document().image().working() == image);
        // The cell text stays exactly as first formatted, so the grid was not rewritten from the
        // release.
        QCOMPARE(editor->grid().cell(1, 0), std::string("15.999755859375"));
        QVERIFY(!editor->hasUnsavedChanges());

        // A Table: the release stores whatever the grid holds and draws it again.
        editor->showTag("spark_base_table");
        // The same placeholder path applies to a Table: its release commits the cell being edited
        // and stores the grid.
        const std::uint32_t table = editor->currentTag().addr;
        QCOMPARE(editor->grid().cell(1, 1), std::string("14"));
        // Typed into the cell editor, not yet stored: the release commits and stores it.
        m_main->activateWindow();
        // The window must be active so the keys typed into the cell editor reach it.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QVERIFY(test::typeIntoCell(editor->gridView(), 1, 1, "20"));
        // Before the release the image still holds 14 × 2 = 28; after it, 20 × 2 = 40.
        QCOMPARE(int(editor->document().image().working()[table]), 28); // XBP 1: 14 × 2
        QWidget* placeholder = graph2->surfaceArea();
        QTest::mousePress(placeholder, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(placeholder, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(int(editor->document().image().working()[table]), 40);
        QCOMPARE(editor->grid().cell(1, 1), std::string("20"));
        QVERIFY(graph2->showsSurface());
        QVERIFY(!graph2->lineSeries()->isVisible());
        // The table lies at another address than the function, so the byte written at table came
        // from the table's own grid.
        QVERIFY(addr != table);
    }
};

QTEST_MAIN(GraphTest)
#include "GraphTest.moc"
