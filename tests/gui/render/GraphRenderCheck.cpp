// The charts drawn for real: under Xvfb with the xcb platform, where Mesa gives the 3D view
// an OpenGL context. Run apart from the offscreen tests. With CALVANE_GRAPH_SHOTS set to a
// folder, the captured pictures are also saved there.

#include "dataeditor/DataEditorWindow.h"
#include "graph/DragChartView.h"
#include "graph/GraphData.h"
#include "graph/TagChart.h"
#include "main/MainWindow.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"
#include "widgets/GridView.h"

#include <QAction>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

using namespace calvane;

namespace {
const QString kExamples = QStringLiteral(CALVANE_SOURCE_DIR "/examples");

// What the screen shows of a widget: the 3D view is drawn by OpenGL into a window of its
// own, which QWidget::grab does not see.
QImage screenOf(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()
        ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int colourCount(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

void keep(const QImage& image, const QString& name) {
    const QString folder = qEnvironmentVariable("CALVANE_GRAPH_SHOTS");
    if (!folder.isEmpty())
        image.save(folder + "/" + name);
}
} // namespace

class GraphRenderCheck : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestApp> m_app;
    std::unique_ptr<MainWindow> m_main;
    DataEditorWindow* m_editor = nullptr;

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the xcb platform (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        m_app = std::make_unique<test::TestApp>();
        QVERIFY(
            QFile::copy(kExamples + "/definitions/A9L.def", m_app->path("definitions/A9L.def")));
        const QString bin = m_app->path("bins/eec4_a9l.bin");
        QVERIFY(QFile::copy(kExamples + "/bins/eec4_a9l.bin", bin));
        m_main = std::make_unique<MainWindow>(m_app->context);
        m_main->setGeometry(0, 0, 1260, 1000);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        m_main->DirectOpenVexo(bin);
        m_editor = m_main->lastDataEditor();
        QVERIFY(m_editor);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(m_editor->parentWidget()))
            sub->showMaximized();
    }
    void cleanupTestCase() {
        if (!m_app)
            return;
        m_app->dialogs.saveAnswers =
            std::deque<Dialogs::SaveChoice>(20, Dialogs::SaveChoice::Discard);
        m_main.reset();
        m_app.reset();
    }

    void aTableIsDrawnAsASurface() {
        m_editor->showTag("spark_base_table");
        m_editor->findChild<QAction*>("graphics_button")->trigger();
        auto* graph3 = m_editor->findChild<TagChart*>("graph3");
        QVERIFY(graph3);
        QVERIFY2(graph3->surface(), "no OpenGL context for the 3D view under Xvfb");
        QVERIFY(graph3->showsSurface());
        QSurfaceDataProxy* proxy = graph3->surfaceSeries()->dataProxy();
        // ROWS × COLS = 10 × 12 points: z rows of load, x columns of rpm.
        QCOMPARE(proxy->rowCount(), 10);
        QCOMPARE(proxy->columnCount(), 12);
        QCOMPARE(proxy->itemAt(0, 0)->position(), QVector3D(500, 14, 0.125f));
        QCOMPARE(proxy->itemAt(9, 11)->position(), QVector3D(6000, 26.5f, 1.0f));
        QCOMPARE(graph3->surface()->axisZ()->title(), QStringLiteral("LOAD"));

        QWidget* area = graph3->surfaceArea();
        QTest::qWait(1500);
        const QImage drawn = screenOf(area);
        keep(screenOf(graph3), "table-graph3.png");
        QVERIFY2(colourCount(drawn) > 16, "the 3D view shows (nearly) one colour");
        // The surface itself is on screen: hiding it changes a good part of the picture.
        graph3->surfaceSeries()->setVisible(false);
        QTest::qWait(800);
        const QImage empty = screenOf(area);
        graph3->surfaceSeries()->setVisible(true);
        QVERIFY2(differingPixels(drawn, empty) > drawn.width() * drawn.height() / 50,
                 "the surface does not show");

        // graph2 under the grid holds the same surface.
        auto* graph2 = m_editor->findChild<TagChart*>("graph2");
        QVERIFY(graph2->surface());
        QCOMPARE(graph2->surfaceSeries()->dataProxy()->array()->size(), 10);
        QCOMPARE(graph2->surfaceSeries()->dataProxy()->itemAt(9, 11)->position(),
                 QVector3D(6000, 26.5f, 1.0f));
        m_editor->findChild<QTabWidget*>("pages")->setCurrentIndex(0);
        QTest::qWait(800);
        keep(screenOf(m_editor), "table-data-page.png");

        // A release over the 3D window stores what the grid holds (the grid cell typed
        // without Enter reaches the image) and draws the table again.
        const std::uint32_t addr = m_editor->currentTag().addr;
        // Typed into the cell and left with Tab, as a person moves on without Enter.
        QWidget* cell = test::typeIntoCell(m_editor->gridView(), 1, 1, QStringLiteral("20"));
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_Tab);
        QCOMPARE(QString::fromStdString(m_editor->grid().cell(1, 1)), QStringLiteral("20"));
        QCOMPARE(int(m_editor->document().image().working()[addr]), 28); // XBP 1: 14 × 2
        QWindow* window = graph2->surface();
        const QPoint middle(window->width() / 2, window->height() / 2);
        QTest::mousePress(window, Qt::LeftButton, {}, middle);
        QTest::mouseRelease(window, Qt::LeftButton, {}, middle);
        QTRY_COMPARE(int(m_editor->document().image().working()[addr]), 40);
        QCOMPARE(graph2->surfaceSeries()->dataProxy()->itemAt(0, 0)->position(),
                 QVector3D(500, 20, 0.125f));
    }

    void theAxisLabelsOnTheDataPageAreSizedToTheView() {
        m_editor->showTag("spark_base_table");
        m_editor->findChild<QTabWidget*>("pages")->setCurrentIndex(0);
        auto* graph2 = m_editor->findChild<TagChart*>("graph2");
        QVERIFY(graph2->surface());
        QTest::qWait(800);
        Q3DTheme* theme = graph2->surface()->activeTheme();
        const QFont window = graph2->font();
        const double digit = QFontMetricsF(window).tightBoundingRect(QStringLiteral("0")).height();
        auto expected = [&] {
            const QWidget* area = graph2->surfaceArea();
            return surfaceLabelPoints(area->width(), area->height(), digit,
                                      QFontInfo(window).pointSizeF());
        };
        // Labels in the window's own face, about as tall on screen as its digits.
        QCOMPARE(theme->font().family(), window.family());
        QVERIFY(theme->font().pointSizeF() >= QFontInfo(window).pointSizeF());
        QVERIFY(std::abs(theme->font().pointSizeF() - expected()) < 0.5);
        keep(screenOf(graph2->surfaceArea()), "table-graph2-labels.png");

        // A lower chart needs larger points for the same height on screen.
        const double before = theme->font().pointSizeF();
        auto* splitter = qobject_cast<QSplitter*>(graph2->parentWidget());
        QVERIFY(splitter);
        const QList<int> sizes = splitter->sizes();
        splitter->setSizes({sizes[0] + sizes[1] / 2, sizes[1] - sizes[1] / 2});
        QTest::qWait(500);
        QVERIFY2(theme->font().pointSizeF() > before + 1,
                 qPrintable(QString::number(theme->font().pointSizeF())));
        QVERIFY(std::abs(theme->font().pointSizeF() - expected()) < 0.5);
        const QWidget* area = graph2->surfaceArea();
        QCOMPARE(graph2->surface()->axisY()->segmentCount(),
                 surfaceAxisSegments(area->width(), area->height()));
        QVERIFY(graph2->surface()->axisY()->segmentCount() < 5);
        keep(screenOf(graph2->surfaceArea()), "table-graph2-labels-low.png");
        splitter->setSizes(sizes);
    }

    void aFunctionIsDrawnAsALine() {
        m_editor->showTag("maf_transfer_function");
        m_editor->findChild<QAction*>("graphics_button")->trigger();
        auto* graph3 = m_editor->findChild<TagChart*>("graph3");
        QVERIFY(!graph3->showsSurface());
        QTest::qWait(500);
        QWidget* viewport = graph3->chartView()->viewport();
        const QImage drawn = screenOf(viewport);
        keep(screenOf(graph3), "function-graph3.png");
        QVERIFY(colourCount(drawn) > 16);
        // A marker of the line is drawn at its point, in the series colour.
        const QColor colour = graph3->lineSeries()->color();
        const QPoint at = graph3->chartView()->valueToViewport({3, 263.25}).toPoint();
        int near = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c = drawn.pixelColor(at + QPoint(dx, dy));
                near += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                            std::abs(c.blue() - colour.blue()) <
                        60;
            }
        QVERIFY2(near >= 5, "no marker in the series colour at the point");
        // Back on the data page, graph2 shows the same line under the grid.
        m_editor->findChild<QTabWidget*>("pages")->setCurrentIndex(0);
        QTest::qWait(300);
        keep(screenOf(m_editor), "function-data-page.png");
    }
};

QTEST_MAIN(GraphRenderCheck)
#include "GraphRenderCheck.moc"
