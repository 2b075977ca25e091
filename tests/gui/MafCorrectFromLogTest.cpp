// The MAF editor's "Correct From Log...": opened from the example bin's data editor, a log
// whose closed-loop trims lean one row by 10 % chosen through the file dialog, the plot
// showing the current and the corrected curve with the samples per row under it, Apply, Save
// into the data editor, and Undo bringing back the table's exact bytes.

#include "dataeditor/DataEditorWindow.h"
#include "maf/MafEditorWindow.h"
#include "maf/MafPlotView.h"
#include "maf/MafSampleBars.h"
#include "support/ExampleEditors.h"
#include "support/MenuAction.h"

#include "maf/MafPlot.h"
#include "maf/MafTableCorrection.h"
#include "util/Format.h"

#include <QFile>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace calvane;
using namespace calvane::test;

namespace {

// The example definitions' maf_transfer_function: image offset 0x6E5A, raw y = kg/hr × 4.
constexpr std::size_t kA9lMafOffset = 0x6E5A;

std::uint16_t wordAt(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

Bytes heldImage(DataEditorWindow* editor) {
    const auto bytes = editor->document().image().imageBytes();
    return Bytes(bytes.begin(), bytes.end());
}

// A CSV log as calvane-cli log writes it from examples/maf_trims.pid: `samples` warm,
// closed-loop, steady samples at one air flow with both trims at -5 %.
QByteArray csvLog(double gramsPerSecond, int samples) {
    std::string text =
        "Time [s],MAF AIR FLOW [g/s],SHORT FUEL TRIM [%],LONG FUEL TRIM [%],FUEL "
        "SYSTEM STATUS,ENGINE SPEED [RPM],LOAD [%],COOLANT TEMP [F],THROTTLE [%]\r\n";
    for (int i = 0; i < samples; ++i)
        text += strprintf("%.3f,%.2f,-5.00,-5.00,2,1800.00,30.20,194.00,14.90\r\n", i * 0.8,
                          gramsPerSecond);
    return QByteArray::fromStdString(text);
}

} // namespace

class MafCorrectFromLogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ExampleEditors> m_windows;

private slots:
    void init() { m_windows = std::make_unique<ExampleEditors>(); }
    void cleanup() { m_windows.reset(); }

    void correctionIsShownAppliedSavedAndUndone() {
        DataEditorWindow* editor = m_windows->open(QStringLiteral("eec4_a9l.bin"));
        QVERIFY(editor);
        const Bytes before = heldImage(editor);
        QVERIFY(chooseFromTagPopup(editor, QStringLiteral("Edit MAF Transfer Function")));
        auto* maf = m_windows->main->findChildren<MafEditorWindow*>().last();
        QVERIFY(QTest::qWaitForWindowExposed(maf));

        // The log's air flow is that of a row in the middle of the table.
        const Result<maf::MafCurve> curve = maf::curveOfTable(maf->table());
        QVERIFY(curve);
        const maf::MafCurvePoint row = curve->points()[curve->points().size() / 2];
        QVERIFY(row.flow > 20.0);
        const QString logPath = m_windows->home(QStringLiteral("run.csv"));
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write(csvLog(row.flow / 3.6, 41));
        log.close();

        m_windows->app.dialogs.openAnswers.push_back(logPath);
        QAction* correct = menuAction(maf, QStringLiteral("File"), "CorrectFromLog1");
        QVERIFY(correct);
        QAction* apply = menuAction(maf, QStringLiteral("File"), "ApplyCorrection1");
        QVERIFY(apply && !apply->isEnabled());
        correct->trigger();
        QVERIFY2(m_windows->app.dialogs.callsOf("message").isEmpty(),
                 qPrintable(m_windows->app.dialogs.callsOf("message").value(0).text));

        // Both curves on the plot: the corrected one lower (a larger y pixel) at that row's
        // volts, the same elsewhere; the samples per row as bars under it.
        const QPolygonF& current = maf->plot()->current();
        const QPolygonF& corrected = maf->plot()->corrected();
        QVERIFY(current.size() >= 2);
        QCOMPARE(corrected.size(), static_cast<qsizetype>(curve->points().size()));
        // The current line comes from the rows' texts (four decimals), the corrected one from
        // their raw words: they meet within a hundredth of a pixel.
        constexpr double kPixel = 0.01;
        const double x = maf::voltsToPixel(row.volts);
        bool rowSeen = false;
        for (const QPointF& point : corrected) {
            const auto same = std::find_if(current.begin(), current.end(), [&](const QPointF& c) {
                return std::fabs(c.x() - point.x()) < kPixel;
            });
            QVERIFY(same != current.end());
            if (std::fabs(point.x() - x) < kPixel) {
                rowSeen = true;
                QVERIFY(point.y() > same->y() + kPixel);
            } else {
                QVERIFY(std::fabs(point.y() - same->y()) < kPixel);
            }
        }
        QVERIFY(rowSeen);
        QVERIFY(maf->sampleBars()->isVisible());
        double most = 0.0;
        bool enough = false;
        for (const MafSampleBars::Bar& bar : maf->sampleBars()->bars()) {
            most = std::max(most, bar.samples);
            enough = enough || (bar.enough && std::fabs(bar.x - x) < 1e-9);
        }
        QVERIFY(most >= 20.0 && enough);

        // Apply: the row leaned by 10 % in the table, one edit that Undo takes back.
        QVERIFY(apply->isEnabled());
        apply->trigger();
        QVERIFY(!maf->correctionShown());
        QVERIFY(!maf->sampleBars()->isVisible());
        const int gridRow = row.index + 1;
        const auto expected = static_cast<std::uint16_t>(std::lround(row.rawY * 0.9));
        QCOMPARE(QString::fromStdString(maf->table().grid().cell(gridRow, maf::colRawY)),
                 QString::asprintf("%04X", expected));

        // Save puts the new flow into the data editor, and nothing else.
        QAction* save = menuAction(maf, QStringLiteral("File"), "Save1");
        save->trigger();
        const Bytes saved = heldImage(editor);
        const std::size_t yWord = kA9lMafOffset + static_cast<std::size_t>(row.index) * 4 + 2;
        QCOMPARE(wordAt(saved, yWord), expected);
        for (std::size_t i = 0; i < saved.size(); ++i)
            if (i != yWord && i != yWord + 1)
                QVERIFY2(saved[i] == before[i], qPrintable(QString::number(i, 16)));

        // Undo, then Save: the data editor holds the bytes it opened with, every one.
        QAction* undo = menuAction(maf, QStringLiteral("Edit"), "Undo1");
        QVERIFY(undo && undo->isEnabled());
        undo->trigger();
        QVERIFY(!undo->isEnabled());
        QCOMPARE(QString::fromStdString(maf->table().grid().cell(gridRow, maf::colRawY)),
                 QString::asprintf("%04X", row.rawY));
        save->trigger();
        QVERIFY(heldImage(editor) == before);
        QVERIFY(m_windows->app.dialogs.callsOf("message").isEmpty());
    }

    // A log without the columns is refused in a box naming them; nothing is shown.
    void logWithoutTheColumnsIsRefused() {
        DataEditorWindow* editor = m_windows->open(QStringLiteral("eec4_a9l.bin"));
        QVERIFY(editor);
        QVERIFY(chooseFromTagPopup(editor, QStringLiteral("Edit MAF Transfer Function")));
        auto* maf = m_windows->main->findChildren<MafEditorWindow*>().last();
        const QString logPath = m_windows->home(QStringLiteral("ford.csv"));
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("Time [s],ENGINE SPEED [RPM],LOAD [%]\r\n0.000,1726.00,30.20\r\n");
        log.close();
        m_windows->app.dialogs.openAnswers.push_back(logPath);
        menuAction(maf, QStringLiteral("File"), "CorrectFromLog1")->trigger();
        const auto messages = m_windows->app.dialogs.callsOf("message");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.contains("the log has no column for the MAF air flow (PID 10)"),
                 qPrintable(messages[0].text));
        QVERIFY(!maf->correctionShown());
        QVERIFY(maf->plot()->corrected().isEmpty());
    }
};

QTEST_MAIN(MafCorrectFromLogTest)
#include "MafCorrectFromLogTest.moc"
