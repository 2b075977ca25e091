// The datalog window driven as a person drives it: CONNECT against the simulated cable (in
// process on the scripted bus, and the simulator program on a pseudo-terminal), the PID list
// edited with clicks, typing and keys, logs started and stopped with the tool buttons, and the
// files written through the scripted dialogs, checked on disk.

#include "datalog/DatalogWindow.h"
#include "datalog/LogChart.h"
#include "datalog/PidGridView.h"
#include "main/MainWindow.h"
#include "support/CableRig.h"
#include "support/FakeDevices.h"
#include "support/MenuAction.h"
#include "support/PidRows.h"
#include "support/SimProcess.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"

#include "datalog/CsvLog.h"
#include "datalog/DataLog.h"
#include "datalog/PidList.h"
#include "maf/MafLogSamples.h"
#include "xls/DatalogFiles.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QValueAxis>
#include <QtTest>

#include <memory>

using namespace calvane;
using namespace calvane::datalog;
using calvane::test::CableRig;
using calvane::test::typeIntoCell;
using devsim::CableFault;
using devsim::CableModel;

namespace {
const QString kFordPid = QStringLiteral(CALVANE_SOURCE_DIR "/examples/ford.pid");
const QString kMafTrimsPid = QStringLiteral(CALVANE_SOURCE_DIR "/examples/maf_trims.pid");
constexpr int kFordRows = 6;

QString labelText(const DatalogWindow& window, const char* name) {
    auto* label = window.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

// Clicks the tool button of the action named `name`.
void clickTool(QToolBar* bar, const char* name) {
    QAction* action = bar->findChild<QAction*>(QLatin1String(name));
    if (!action)
        action = bar->parentWidget()->window()->findChild<QAction*>(QLatin1String(name));
    QVERIFY2(action, name);
    QWidget* button = bar->widgetForAction(action);
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Shows the window and makes it the active one, as a person's click into it does: cell
// editors open only in the active window.
void showActive(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Clicks the middle of a cell of the PID list.
void clickCell(PidGridView* view, int row, int col) {
    view->scrollTo(view->model()->index(row, col));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, col)).center());
}

// Clicks the title of a column.
void clickTitle(QTableView* view, int col) {
    QHeaderView* header = view->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Clicks "Stop Log" once the history row label shows that `samples` samples were logged.
// Once more is enough: the label runs one row ahead of the last complete sample.
void stopAfterSamples(DatalogWindow& window, int samples) {
    auto* watch = new QTimer(&window);
    QObject::connect(watch, &QTimer::timeout, &window, [&window, watch, samples] {
        if (!window.logging() || window.historyRowLabel()->text().toInt() <= samples)
            return;
        watch->stop();
        watch->deleteLater();
        clickTool(window.dataToolBar(), "stoplog");
    });
    watch->start(0);
}

QStringList names(const TextGrid& grid) {
    QStringList out;
    for (int r = 1; r < grid.rowCount(); ++r)
        out << QString::fromStdString(grid.cell(r, kColParamName));
    return out;
}

QString trimmedCell(const TextGrid& grid, int row, int col) {
    return QString::fromStdString(grid.cell(row, col)).trimmed();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A log the window wrote, read as maf correct reads it: through the trims' columns found by
// their titles, in the correction's units. Each of its `samples` must hold the vehicle's
// 40.00 g/s, -6.25 % short and +12.5 % long trim, closed loop and 50 °C.
void expectTrimSamples(const Result<LogTable>& log, const QString& file, std::size_t samples) {
    QVERIFY2(log.ok(), qPrintable(file + ": " + QString::fromStdString(log.message())));
    const Result<std::vector<maf::TrimSample>> read =
        maf::trimSamplesFromLog(*log, file.toStdString());
    QVERIFY2(read.ok(), read.message().c_str());
    QCOMPARE(read->size(), samples);
    for (const maf::TrimSample& sample : *read) {
        QCOMPARE(sample.airflowKgHr, 40.0 * 3.6);
        QCOMPARE(sample.shortTrim, -6.25);
        QCOMPARE(sample.longTrim, 12.5);
        QCOMPARE(sample.fuelStatus, 2);
        QCOMPARE(sample.coolantC, 50.0);
    }
}

// A window over the in-process simulated cable on COM1, with examples/ford.pid in the program
// folder.
struct Bench {
    explicit Bench(CableModel model = CableModel::Serial, CableFault fault = {})
        : rig(model, 0, 19200, fault) {
        // Every request takes some time on the line, so samples have times of their own.
        rig.bus.writeCostMs = 10;
        app.context.useDevices(rig.bus, rig.clock);
        QFile::copy(kFordPid, app.path("ford.pid"));
        window = std::make_unique<DatalogWindow>(app.context);
        showActive(window.get());
    }
    void showPage(const QString& title) {
        QTabWidget* pages = window->pages();
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == title)
                pages->setCurrentIndex(i);
    }
    // Opens a PID list through the PID page's open button.
    void openPidList(const QString& path) {
        showPage("PID");
        app.dialogs.openAnswers.push_back(path);
        clickTool(window->pidToolBar(), "openpid");
    }
    // Ticks the LOG box of each row given, by clicking it.
    void tick(std::initializer_list<int> rows) {
        showPage("PID");
        for (int row : rows)
            clickCell(window->pidView(), row, kColLog);
    }
    // Starts a log with "Start Log" and stops it after `samples` samples.
    void logSamples(int samples) {
        showPage("DATA");
        stopAfterSamples(*window, samples);
        clickTool(window->dataToolBar(), "startlog");
    }

    test::TestApp app;
    CableRig rig;
    std::unique_ptr<DatalogWindow> window;
};
} // namespace

class DatalogTest : public QObject {
    Q_OBJECT

private slots:
    void windowPagesAndLabels() {
        Bench bench;
        DatalogWindow& w = *bench.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("OBD-II DATALOG VIEW"));
        QCOMPARE(w.objectName(), QStringLiteral("dlog"));
        QTabWidget* pages = w.pages();
        QCOMPARE(pages->count(), 4);
        QCOMPARE(pages->tabText(0), QStringLiteral("STATUS"));
        QCOMPARE(pages->tabText(1), QStringLiteral("DATA"));
        QCOMPARE(pages->tabText(2), QStringLiteral("PID"));
        QCOMPARE(pages->tabText(3), QStringLiteral("CHART"));
        QCOMPARE(pages->currentIndex(), 1);
        QVERIFY(w.findChild<QTableView*>("pidgrid"));
        QVERIFY(w.findChild<QTableView*>("dg"));
        QCOMPARE(w.connectButton()->text(), QStringLiteral("CONNECT"));
        for (const char* caption :
             {"Vehicle Vin Number: ", "Device Connected To PC:  ", "Device Connected to Vehicle:  ",
              "ComPort: ", "Cable Model Number:  ", "Cable Serial Number:  ",
              "Cable Firmware Version:  ", "OBD Vehicle Design:", "O2 Sensor Configuration: "}) {
            bool found = false;
            for (QLabel* label : w.findChildren<QLabel*>())
                found = found || label->text() == QLatin1String(caption);
            QVERIFY2(found, caption);
        }
        // The PID list starts with its column names and no row.
        QCOMPARE(w.pidList().rowCount(), 1);
        QCOMPARE(w.pidView()->model()->headerData(kColXlateByte, Qt::Horizontal).toString(),
                 QStringLiteral("XLATE_BYTE"));
        QVERIFY(w.findChild<QAction*>("startlog")->isEnabled());
        QVERIFY(!w.findChild<QAction*>("stoplog")->isEnabled());

        // The main menu's "Datalogging" is where a person finds the window.
        MainWindow main(bench.app.context);
        QAction* item = test::menuAction(&main, "Hardware", "Datalogging1");
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Datalogging"));
        QVERIFY(item->isEnabled());
    }

    void connectFillsTheStatusPage_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("modelText");
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QString>("vin");
        QTest::addColumn<QString>("obd");
        QTest::addColumn<QString>("sensors");
        QTest::newRow("serial cable") << int(CableModel::Serial) << "LDV6S"
                                      << "No"
                                      << "Not Available"
                                      << ""
                                      << "";
        QTest::newRow("USB cable") << int(CableModel::Usb) << "LDV6U"
                                   << "Yes"
                                   << "1FAFP42X8WF123456"
                                   << "OBD-II (California ARB)"
                                   << "B1S1=Present  B2S1=Present  ";
    }
    void connectFillsTheStatusPage() {
        QFETCH(int, model);
        Bench bench(static_cast<CableModel>(model));
        DatalogWindow& w = *bench.window;
        bench.showPage("STATUS");
        QTest::mouseClick(w.connectButton(), Qt::LeftButton);
        QVERIFY2(bench.app.dialogs.calls.isEmpty(),
                 qPrintable(bench.app.dialogs.calls.value(0).text));
        QCOMPARE(labelText(w, "portstg"), QStringLiteral("COM1"));
        QFETCH(QString, modelText);
        QVERIFY2(labelText(w, "cmodstg").contains(modelText), qPrintable(labelText(w, "cmodstg")));
        QCOMPARE(labelText(w, "cserstg"), QStringLiteral("B0412345"));
        QVERIFY(!labelText(w, "cfirstg").isEmpty());
        QCOMPARE(labelText(w, "dpcstg"), QStringLiteral("Yes"));
        QTEST(labelText(w, "dvehstg"), "vehicle");
        QTEST(labelText(w, "vinstg"), "vin");
        QTEST(labelText(w, "obdstg"), "obd");
        QTEST(labelText(w, "senstg"), "sensors");
        // "ford.pid" of the program folder came in, every LOG box unticked.
        QCOMPARE(w.pidList().rowCount(), kFordRows + 1);
        QCOMPARE(names(w.pidList()).first(), QStringLiteral("ENGINE SPEED"));
        for (int row = 1; row <= kFordRows; ++row)
            QCOMPARE(w.pidView()->model()->index(row, kColLog).data(Qt::CheckStateRole).toInt(),
                     int(Qt::Unchecked));
        // CONNECT again while the cable is open asks nothing.
        bench.rig.bus.clearEvents();
        QTest::mouseClick(w.connectButton(), Qt::LeftButton);
        QVERIFY(bench.rig.bus.openedPorts().empty());
    }

    void connectWithoutCable() {
        test::TestApp app;
        test::FakeClock clock;
        test::FakeSerialBus bus(clock);
        bus.port(0); // a port with nothing on it
        app.context.useDevices(bus, clock);
        DatalogWindow w(app.context);
        showActive(&w);
        QTest::mouseClick(w.connectButton(), Qt::LeftButton);
        QCOMPARE(labelText(w, "portstg"), QStringLiteral("Device Not Connected to PC"));
        QCOMPARE(app.dialogs.callsOf("message").size(), 1);
        QCOMPARE(app.dialogs.calls[0].text,
                 QStringLiteral("Device Not Found.  Check Connections."));
        QCOMPARE(bus.openLinks(), 0);

        // A log without a connection tries the remembered port once more.
        w.pages()->setCurrentIndex(2);
        clickTool(w.pidToolBar(), "addrow");
        clickCell(w.pidView(), 1, kColLog);
        const TextGrid::Row speed = test::engineSpeedRow();
        for (int col : {kColParamName, kColXlateByte, kColXlateSize, kColNum2Rcv, kColNum2Snd,
                        kColDelayB4Rd, kColXmit, kColConv}) {
            QWidget* editor =
                typeIntoCell(w.pidView(), 1, col, QString::fromStdString(speed[std::size_t(col)]));
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        w.pages()->setCurrentIndex(1);
        clickTool(w.dataToolBar(), "startlog");
        QCOMPARE(app.dialogs.callsOf("message").size(), 2);
        QCOMPARE(app.dialogs.calls.last().text,
                 QStringLiteral("Must click CONNECT for first log. Check Connections"));
        QVERIFY(!w.logging());
        QCOMPARE(bus.openLinks(), 0);
    }

    void editingThePidList() {
        Bench bench;
        DatalogWindow& w = *bench.window;
        bench.openPidList(bench.app.path("ford.pid"));
        PidGridView* view = w.pidView();
        QCOMPARE(names(w.pidList()), (QStringList{"ENGINE SPEED", "LOAD", "COOLANT TEMP",
                                                  "INTAKE AIR TEMP", "THROTTLE", "VEHICLE SPEED"}));

        // A click ticks a box and writes "Y"; a second click unticks it and writes "N".
        clickCell(view, 2, kColLog);
        QCOMPARE(w.pidList().cell(2, kColLog), std::string("Y"));
        clickCell(view, 2, kColIsJ2190);
        QCOMPARE(w.pidList().cell(2, kColIsJ2190), std::string("Y"));
        clickCell(view, 2, kColLog);
        QCOMPARE(w.pidList().cell(2, kColLog), std::string("N"));
        // ISJ1979 was "Y" in the file and shows ticked.
        QCOMPARE(view->model()->index(3, kColIsJ1979).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));

        // Text cells take what is typed; BP edits with a spin box.
        QWidget* editor = typeIntoCell(view, 3, kColUnits, "C");
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w.pidList().cell(3, kColUnits), std::string("C"));
        editor = typeIntoCell(view, 1, kColBp, "10");
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QStringLiteral("bp_editor"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w.pidList().cell(1, kColBp), std::string("10"));

        // Insert adds an empty row at the current one, Delete removes the current row.
        view->setFocus();
        view->setCurrentIndex(view->model()->index(2, kColParamName));
        QTest::keyClick(view, Qt::Key_Insert);
        QCOMPARE(w.pidList().rowCount(), kFordRows + 2);
        QCOMPARE(w.pidList().row(2), newPidRow());
        QCOMPARE(w.pidList().cell(3, kColParamName), std::string("LOAD"));
        view->setCurrentIndex(view->model()->index(4, kColParamName));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(names(w.pidList()), (QStringList{"ENGINE SPEED", "", "LOAD", "INTAKE AIR TEMP",
                                                  "THROTTLE", "VEHICLE SPEED"}));

        // "Remove Empty Rows" takes the row without a name away.
        clickTool(w.pidToolBar(), "removeempty");
        QCOMPARE(names(w.pidList()), (QStringList{"ENGINE SPEED", "LOAD", "INTAKE AIR TEMP",
                                                  "THROTTLE", "VEHICLE SPEED"}));

        // A click on a title sorts the rows by that column.
        clickTitle(view, kColParamName);
        QCOMPARE(names(w.pidList()), (QStringList{"ENGINE SPEED", "INTAKE AIR TEMP", "LOAD",
                                                  "THROTTLE", "VEHICLE SPEED"}));
        // Each row moved whole: the sorted LOAD row still asks for PID 04.
        QCOMPARE(w.pidList().cell(3, kColXmit), std::string("01014005616AF10104"));

        // A row dragged by its number goes where it is dropped.
        QHeaderView* numbers = view->verticalHeader();
        const auto middleOf = [numbers](int row) {
            return QPoint(numbers->width() / 2,
                          numbers->sectionViewportPosition(row) + numbers->sectionSize(row) / 2);
        };
        QTest::mousePress(numbers->viewport(), Qt::LeftButton, {}, middleOf(4));
        QTest::mouseMove(numbers->viewport(), middleOf(3));
        QTest::mouseMove(numbers->viewport(), middleOf(1) - QPoint(0, 4));
        QTest::mouseRelease(numbers->viewport(), Qt::LeftButton, {}, middleOf(1) - QPoint(0, 4));
        QCOMPARE(names(w.pidList()), (QStringList{"THROTTLE", "ENGINE SPEED", "INTAKE AIR TEMP",
                                                  "LOAD", "VEHICLE SPEED"}));
        QCOMPARE(w.pidList().cell(1, kColXmit), std::string("01014005616AF10111"));
        QCOMPARE(numbers->visualIndex(1), 1);

        // "Add Row" appends a row of unticked boxes.
        clickTool(w.pidToolBar(), "addrow");
        QCOMPARE(w.pidList().row(w.pidList().rowCount() - 1), newPidRow());
        QVERIFY(bench.app.dialogs.unexpected.isEmpty());
    }

    void pidListSavedAndOpenedAgain() {
        Bench bench;
        DatalogWindow& w = *bench.window;
        bench.openPidList(bench.app.path("ford.pid"));
        bench.tick({1, 3});
        QWidget* editor = typeIntoCell(w.pidView(), 2, kColNotes, "load, 255 = 100 %");
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        const TextGrid edited = w.pidList();

        // The name is given without its extension: ".pid" is added.
        bench.app.dialogs.saveFileAnswers.push_back(bench.app.path("mine"));
        clickTool(w.pidToolBar(), "savepid");
        QVERIFY(QFile::exists(bench.app.path("mine.pid")));
        // Saving rebuilt the data grid's titles from the ticked rows.
        QCOMPARE(w.dataGrid().cell(0, 0), std::string("ENGINE SPEED[RPM]"));
        QCOMPARE(w.dataGrid().cell(0, 1), std::string("COOLANT TEMP[F]"));
        QCOMPARE(w.dataView()->columnWidth(1), 8 * 15 + 2);

        TextGrid onDisk;
        QVERIFY(xls::loadPidList(bench.app.path("mine.pid").toStdString(), onDisk).ok());
        for (int row = 1; row < edited.rowCount(); ++row)
            for (int col = kColParamName; col < kPidColumnCount; ++col)
                QCOMPARE(onDisk.cell(row, col), edited.cell(row, col));

        // Opened again, the list is as saved with every LOG box unticked.
        bench.openPidList(bench.app.path("mine.pid"));
        QCOMPARE(w.pidList().rowCount(), edited.rowCount());
        QCOMPARE(w.pidList().cell(2, kColNotes), std::string("load, 255 = 100 %"));
        for (int row = 1; row < w.pidList().rowCount(); ++row)
            QCOMPARE(w.pidView()->model()->index(row, kColLog).data(Qt::CheckStateRole).toInt(),
                     int(Qt::Unchecked));
        QVERIFY(bench.app.dialogs.callsOf("message").isEmpty());
    }

    void damagedFilesLeaveTheGrids() {
        Bench bench;
        DatalogWindow& w = *bench.window;
        bench.openPidList(bench.app.path("ford.pid"));
        bench.tick({1});
        const TextGrid pidBefore = w.pidList();
        // A workbook cut short in its middle, and a text file named like a PID list.
        const QByteArray workbook = fileBytes(bench.app.path("ford.pid"));
        QFile cut(bench.app.path("cut.pid"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(workbook.left(workbook.size() / 2));
        cut.close();
        QFile text(bench.app.path("text.pid"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("LOG\tPARAM_NAME\nY\tENGINE SPEED\n");
        text.close();
        for (const char* name : {"cut.pid", "text.pid"}) {
            bench.openPidList(bench.app.path(name));
            QCOMPARE(bench.app.dialogs.calls.last().kind, QStringLiteral("message"));
            QVERIFY2(bench.app.dialogs.calls.last().text.contains(name),
                     qPrintable(bench.app.dialogs.calls.last().text));
            QVERIFY(w.pidList() == pidBefore);
        }

        bench.logSamples(2);
        const TextGrid dataBefore = w.dataGrid();
        QCOMPARE(trimmedCell(dataBefore, 1, 0), QStringLiteral("1726.00"));
        bench.app.dialogs.openAnswers.push_back(bench.app.path("cut.pid"));
        clickTool(w.dataToolBar(), "openlog");
        QCOMPARE(bench.app.dialogs.calls.last().kind, QStringLiteral("message"));
        QVERIFY(w.dataGrid() == dataBefore);
        // The log it shows is still the one recorded here.
        QVERIFY(w.recordedLog());
        QVERIFY(bench.app.dialogs.unexpected.isEmpty());
    }

    void nothingTickedDoesNotStart() {
        Bench bench;
        DatalogWindow& w = *bench.window;
        bench.openPidList(bench.app.path("ford.pid"));
        bench.showPage("DATA");
        clickTool(w.dataToolBar(), "startlog");
        QCOMPARE(bench.app.dialogs.callsOf("message").size(), 1);
        QCOMPARE(bench.app.dialogs.calls.last().text, QString::fromLatin1(kNothingToLog));
        QVERIFY(!w.logging());
        QVERIFY(bench.rig.bus.openedPorts().empty());
    }

    void logShownChartedAndSaved() {
        Bench bench;
        DatalogWindow& w = *bench.window;
        bench.showPage("STATUS");
        QTest::mouseClick(w.connectButton(), Qt::LeftButton);
        // Engine speed, coolant in °F and vehicle speed in mph.
        bench.tick({1, 3, 6});
        bench.logSamples(5);
        QVERIFY(!w.logging());
        QVERIFY2(bench.app.dialogs.calls.isEmpty(),
                 qPrintable(bench.app.dialogs.calls.value(0).text));
        // The log let the cable go.
        QCOMPARE(bench.rig.bus.openLinks(), 0);

        const TextGrid& data = w.dataGrid();
        QCOMPARE(data.colCount(), 3);
        QCOMPARE(data.cell(0, 0), std::string("ENGINE SPEED[RPM]"));
        QCOMPARE(data.cell(0, 2), std::string("VEHICLE SPEED[MPH]"));
        QCOMPARE(data.cell(1, 0), std::string("   1726.00"));
        // 0x5A is 50 °C: 122 °F; 60 km/h is 37 mph as an integer.
        QCOMPARE(data.cell(1, 1), std::string("    122.00"));
        QCOMPARE(data.cell(1, 2), std::string("37"));
        const int last = w.historyRowLabel()->text().toInt();
        QVERIFY(last > 5);
        QCOMPARE(data.rowCount(), last + 1);
        QCOMPARE(w.dataView()->model()->index(last, 0).data().toString(),
                 QStringLiteral("   1726.00"));

        // One line per ticked parameter, each axis named by its unit, a point per sample.
        LogChart* chart = w.logChart();
        QCOMPARE(chart->series().size(), 3);
        QCOMPARE(chart->series()[0]->name(), QStringLiteral("ENGINE SPEED"));
        QCOMPARE(chart->axisOf(0)->titleText(), QStringLiteral("RPM"));
        QCOMPARE(chart->axisOf(1)->titleText(), QStringLiteral("F"));
        QVERIFY(chart->axisOf(0) != chart->axisOf(2));
        const int samples = static_cast<int>(w.recordedLog()->history().size());
        QVERIFY(samples >= 5);
        for (QLineSeries* line : chart->series())
            QVERIFY2(line->count() >= samples - 1, qPrintable(line->name()));
        const QList<QPointF> speed = chart->series()[0]->points();
        QCOMPARE(speed.front().y(), 1726.0);
        QVERIFY(speed.back().x() > speed.front().x());

        // Saved as a log workbook...
        bench.app.dialogs.saveFileAnswers.push_back(bench.app.path("drive"));
        bench.app.dialogs.saveFilterAnswers.push_back(0);
        clickTool(w.dataToolBar(), "savelog");
        TextGrid onDisk;
        QVERIFY(xls::loadLog(bench.app.path("drive.log").toStdString(), onDisk).ok());
        QVERIFY(onDisk == data);
        // ...and as comma-separated values, time first, units in the titles.
        bench.app.dialogs.saveFileAnswers.push_back(bench.app.path("drive"));
        bench.app.dialogs.saveFilterAnswers.push_back(1);
        clickTool(w.dataToolBar(), "savelog");
        const QByteArray csv = fileBytes(bench.app.path("drive.csv"));
        QCOMPARE(csv, QByteArray::fromStdString(csvLogText(*w.recordedLog())));
        const QList<QByteArray> lines = csv.split('\n');
        QCOMPARE(lines[0], QByteArray("Time [s],ENGINE SPEED [RPM],COOLANT TEMP [F],VEHICLE "
                                      "SPEED [MPH]\r"));
        QVERIFY2(lines[1].endsWith(",1726.00,122.00,37\r"), lines[1].constData());
        QCOMPARE(lines.size(), samples + 2);
        QVERIFY(bench.app.dialogs.unexpected.isEmpty());

        // A log file opened shows its grid; comma-separated values need a recorded log.
        bench.app.dialogs.openAnswers.push_back(bench.app.path("drive.log"));
        clickTool(w.dataToolBar(), "openlog");
        QVERIFY(w.dataGrid() == data);
        QVERIFY(!w.recordedLog());
        bench.app.dialogs.saveFileAnswers.push_back(bench.app.path("again.csv"));
        clickTool(w.dataToolBar(), "savelog");
        QCOMPARE(bench.app.dialogs.calls.last().kind, QStringLiteral("message"));
        QVERIFY(!QFile::exists(bench.app.path("again.csv")));
    }

    void saveAfterTheRingTurnedOffersEverySample() {
        Bench bench;
        DatalogWindow& w = *bench.window;
        bench.openPidList(bench.app.path("ford.pid"));
        bench.tick({1});
        bench.showPage("DATA");
        // "Stop Log" once the history row has come round past 2499 and on to 40.
        auto* watch = new QTimer(&w);
        auto highest = std::make_shared<int>(0);
        auto turned = std::make_shared<bool>(false);
        QObject::connect(watch, &QTimer::timeout, &w, [&w, watch, highest, turned] {
            const int row = w.historyRowLabel()->text().toInt();
            *turned = *turned || row < *highest;
            *highest = std::max(*highest, row);
            if (!w.logging() || !*turned || row < 40)
                return;
            watch->stop();
            clickTool(w.dataToolBar(), "stoplog");
        });
        watch->start(0);
        clickTool(w.dataToolBar(), "startlog");
        QVERIFY(!w.logging());
        QVERIFY(w.recordedLog()->wrapped());
        QCOMPARE(w.recordedLog()->history().size(), std::size_t{2498});

        // Every sample went to a file of the program folder's "logs" as it came.
        const QString streamed = QString::fromStdString(w.streamedLog().string());
        QCOMPARE(QFileInfo(streamed).absolutePath(),
                 QFileInfo(bench.app.path("logs")).absoluteFilePath());
        const QByteArray every = fileBytes(streamed);
        const int samples = static_cast<int>(every.count('\n')) - 1;
        QVERIFY2(samples > 2498 + 30, qPrintable(QString::number(samples)));

        // Save says the grid lost the older rows, names the file and saves every sample.
        bench.app.dialogs.confirmAnswers.push_back(true);
        bench.app.dialogs.saveFileAnswers.push_back(bench.app.path("every"));
        bench.app.dialogs.saveFilterAnswers.push_back(1);
        clickTool(w.dataToolBar(), "savelog");
        QCOMPARE(bench.app.dialogs.callsOf("confirm").size(), 1);
        QCOMPARE(bench.app.dialogs.calls[bench.app.dialogs.calls.size() - 2].text,
                 QStringLiteral("Older rows are no longer in the grid: it holds the last 2498 of "
                                "the %1 samples of this log. Every sample is in %2.\n\nOK saves "
                                "every sample from that file; Cancel saves nothing.")
                     .arg(samples)
                     .arg(streamed));
        QCOMPARE(fileBytes(bench.app.path("every.csv")), every);

        bench.app.dialogs.confirmAnswers.push_back(true);
        bench.app.dialogs.saveFileAnswers.push_back(bench.app.path("every"));
        bench.app.dialogs.saveFilterAnswers.push_back(0);
        clickTool(w.dataToolBar(), "savelog");
        TextGrid onDisk;
        QVERIFY(xls::loadLog(bench.app.path("every.log").toStdString(), onDisk).ok());
        QCOMPARE(onDisk.rowCount(), samples + 1);
        QCOMPARE(onDisk.cell(0, 0), std::string("ENGINE SPEED[RPM]"));
        QCOMPARE(onDisk.cell(samples, 0), std::string("   1726.00"));

        // Declined, nothing is asked further and nothing written.
        bench.app.dialogs.confirmAnswers.push_back(false);
        const int calls = bench.app.dialogs.calls.size();
        clickTool(w.dataToolBar(), "savelog");
        QCOMPARE(bench.app.dialogs.calls.size(), calls + 1);
        QVERIFY(bench.app.dialogs.unexpected.isEmpty());
    }

    void cableGoingQuietEndsTheLog() {
        // Answers for a few samples of two parameters, then nothing more.
        Bench bench(CableModel::Serial, CableFault{7});
        DatalogWindow& w = *bench.window;
        bench.openPidList(bench.app.path("ford.pid"));
        bench.tick({1, 2});
        bench.showPage("DATA");
        clickTool(w.dataToolBar(), "startlog");
        QVERIFY(!w.logging());
        QCOMPARE(bench.app.dialogs.callsOf("message").size(), 1);
        QVERIFY2(bench.app.dialogs.calls.last().text.contains("stopped answering"),
                 qPrintable(bench.app.dialogs.calls.last().text));
        // Three whole samples were logged; nothing stale was put after them.
        QCOMPARE(w.recordedLog()->history().size(), std::size_t{3});
        QCOMPARE(w.dataGrid().cell(1, 0), std::string("   1726.00"));
        // "LOAD[%]" is short, yet its column leaves room for a value of ten characters.
        QCOMPARE(w.dataView()->columnWidth(1), 8 * 10 + 2);
        QCOMPARE(w.dataView()->model()->headerData(1, Qt::Vertical).toInt(), 1);
        QCOMPARE(bench.rig.bus.openLinks(), 0);
        QVERIFY(w.findChild<QAction*>("startlog")->isEnabled());
    }

    void trimsLogFeedsMafCorrect() {
        Bench bench;
        DatalogWindow& w = *bench.window;
        devsim::SimVehicle& vehicle = bench.rig.cable.vehicle();
        vehicle.airflow = 4000;    // 40.00 g/s
        vehicle.shortTrim = 0x78;  // -6.25 %
        vehicle.longTrim = 0x90;   // +12.5 %
        vehicle.fuelStatus = 0x02; // closed loop
        QVERIFY(QFile::copy(kMafTrimsPid, bench.app.path("maf_trims.pid")));
        bench.openPidList(bench.app.path("maf_trims.pid"));
        // A list opened comes back with no row ticked: every one of its eight is logged.
        bench.tick({1, 2, 3, 4, 5, 6, 7, 8});
        bench.logSamples(6);
        QVERIFY(!w.logging());
        QVERIFY2(bench.app.dialogs.callsOf("message").isEmpty(),
                 qPrintable(bench.app.dialogs.callsOf("message").value(0).text));
        // The file streamed under "logs" has the columns calvane-cli log writes from the same
        // PID list, and maf correct finds its trims in it. It holds the complete samples; the
        // history also the one "Stop Log" may have cut short.
        const QString streamed = QString::fromStdString(w.streamedLog().string());
        QVERIFY2(fileBytes(streamed).startsWith(
                     "Time [s],MAF AIR FLOW [g/s],SHORT FUEL TRIM [%],LONG FUEL TRIM [%],FUEL "
                     "SYSTEM STATUS,ENGINE SPEED [RPM],LOAD [%],COOLANT TEMP [F],THROTTLE "
                     "[%]\r\n"),
                 fileBytes(streamed).left(200).constData());
        const Result<LogTable> streamedTable = readCsvLogTable(w.streamedLog());
        const std::size_t complete = streamedTable ? streamedTable->rows.size() : 0;
        const std::size_t logged = w.recordedLog()->history().size();
        QVERIFY2(complete >= 6 && logged - complete <= 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(complete).arg(logged)));
        expectTrimSamples(streamedTable, streamed, complete);

        // So does Save Log, as comma-separated values and as a log workbook.
        bench.app.dialogs.saveFileAnswers.push_back(bench.app.path("trims"));
        bench.app.dialogs.saveFilterAnswers.push_back(1);
        clickTool(w.dataToolBar(), "savelog");
        expectTrimSamples(readCsvLogTable(bench.app.path("trims.csv").toStdString()),
                          bench.app.path("trims.csv"), complete);
        bench.app.dialogs.saveFileAnswers.push_back(bench.app.path("trims"));
        bench.app.dialogs.saveFilterAnswers.push_back(0);
        clickTool(w.dataToolBar(), "savelog");
        // The workbook holds the data grid: its first row shows the latest values in place of
        // the first sample, its last the sample cut short, if any.
        expectTrimSamples(xls::readLogTable(bench.app.path("trims.log").toStdString()),
                          bench.app.path("trims.log"), complete);
        QVERIFY(bench.app.dialogs.unexpected.isEmpty());
    }

    void logFromTheSimulatorProgram() {
        if (!test::pseudoTerminalsAvailable())
            QSKIP("no pseudo-terminals on this system");
        test::SimProcess sim({"--device", "cable-serial"});
        QVERIFY(sim.started());
        qputenv("CALVANE_PORTS", QByteArray::fromStdString(sim.path()));
        test::TestApp app;
        QVERIFY(QFile::copy(kFordPid, app.path("ford.pid")));
        DatalogWindow w(app.context);
        w.show();
        QTest::mouseClick(w.connectButton(), Qt::LeftButton);
        QVERIFY2(app.dialogs.calls.isEmpty(), qPrintable(app.dialogs.calls.value(0).text));
        QCOMPARE(labelText(w, "portstg"), QStringLiteral("COM1"));
        QVERIFY(labelText(w, "cmodstg").contains("LDV6S"));
        QCOMPARE(w.pidList().rowCount(), kFordRows + 1);

        w.pages()->setCurrentIndex(2);
        clickCell(w.pidView(), 1, kColLog);
        clickCell(w.pidView(), 2, kColLog);
        w.pages()->setCurrentIndex(1);
        stopAfterSamples(w, 3);
        clickTool(w.dataToolBar(), "startlog");
        QVERIFY2(app.dialogs.calls.isEmpty(), qPrintable(app.dialogs.calls.value(0).text));
        QCOMPARE(w.dataGrid().cell(0, 0), std::string("ENGINE SPEED[RPM]"));
        QCOMPARE(w.dataGrid().cell(1, 0), std::string("   1726.00"));
        // 0x4D of 255 is 30.2 %.
        QCOMPARE(trimmedCell(w.dataGrid(), 1, 1), QStringLiteral("30.20"));
        QVERIFY(w.logChart()->series()[0]->count() >= 3);
        qunsetenv("CALVANE_PORTS");
    }
};

QTEST_MAIN(DatalogTest)
#include "DatalogTest.moc"
