// CONNECT, Start Log and Stop Log: the cable driver and the logging loop of core, run on the
// interface thread.

#include "DatalogWindow.h"

#include "datalog/LogChart.h"
#include "datalog/LogGridModel.h"
#include "gui/AppContext.h"
#include "widgets/GridView.h"

#include "xls/DatalogFiles.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace calvane {

using namespace datalog;

namespace {
constexpr const char* kDeviceNotFound = "Device Not Found.  Check Connections.";
constexpr const char* kConnectFirst = "Must click CONNECT for first log. Check Connections";
constexpr const char* kNotConnected = "Device Not Connected to PC";
constexpr const char* kDevicesBusy =
    "Another device operation is running: try again when it has ended.";

// Shows the wait cursor while the cable is asked: its commands block for a second each.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
} // namespace

// The AppContext flag works as a lock shared by every window: a true return means this window set
// it, so each path after a successful claim must reach releaseDevices, failures included, or no
// window can use the devices again.
bool DatalogWindow::claimDevices() {
    // Another window's device operation lets events run: this window must not search the
    // ports under it.
    if (m_context.deviceOperationRunning) {
        message(kDevicesBusy);
        return false;
    }
    m_context.deviceOperationRunning = true;
    return true;
}

void DatalogWindow::releaseDevices() {
    m_context.deviceOperationRunning = false;
}

// Keeps the tool bar in step with m_logging: while a log runs, only Stop Log is enabled. The
// disabled CONNECT and Start Log actions cannot be triggered again by the events the loop lets
// run.
void DatalogWindow::setLogging(bool on) {
    m_logging = on;
    m_connect->setEnabled(!on);
    m_startLog->setEnabled(!on);
    m_stopLog->setEnabled(on);
    // The data grid is the log's while it runs.
    m_openLog->setEnabled(!on);
    m_saveLog->setEnabled(!on);
}

// Does nothing while logging or while a cable is already open. The device claim covers only the
// port search and the status read, and is released before any message box or PID list load.
void DatalogWindow::Connect() {
    if (m_logging || (m_cable && m_cable->isOpen()))
        return;
    if (!claimDevices())
        return;
    CableStatus status;
    bool found = false;
    {
        // The cursor is restored when this block ends, before the claim is released and before any
        // message is shown.
        const WaitCursor wait;
        m_cable = std::make_unique<TDatalog>(m_context.serialLinks(), m_context.deviceClock());
        found = m_cable->open_com();
        if (found) {
            // The port found is kept so StartLog can reopen the cable on it after a stopped log
            // has reset m_cable.
            m_portIndex = m_cable->portIndex();
            status = readCableStatus(*m_cable);
        } else {
            // A cable that found no device is dropped, so m_cable stays null and StartLog later
            // tries open_com on m_portIndex.
            m_cable.reset();
        }
    }
    releaseDevices();
    if (!found) {
        m_port->setText(QString::fromLatin1(kNotConnected));
        message(kDeviceNotFound);
        return;
    }
    const QString pidList =
        QDir(m_context.folder.path()).filePath(QString::fromLatin1(xls::kDefaultPidList));
    // The PID model is reloaded even when the load failed. rebuildRecords then derives the records
    // and, when not logging, a fresh data grid from m_pid.
    if (QFileInfo::exists(pidList)) {
        const Status loaded = xls::loadPidList(pidList.toStdString(), m_pid);
        if (!loaded)
            message(loaded.message());
        pidListReplaced();
    }
    rebuildRecords();
    showStatus(status);
}

void DatalogWindow::showStatus(const CableStatus& status) {
    m_vin->setText(QString::fromStdString(status.vin));
    m_connectedToPc->setText(QString::fromStdString(status.connectedToPc));
    m_connectedToVehicle->setText(QString::fromStdString(status.connectedToVehicle));
    m_port->setText(QString::fromStdString(status.port));
    m_model->setText(QString::fromStdString(status.model));
    m_serial->setText(QString::fromStdString(status.serial));
    m_firmware->setText(QString::fromStdString(status.firmware));
    m_obdDesign->setText(QString::fromStdString(status.obdDesign));
    m_oxygenSensors->setText(QString::fromStdString(status.oxygenSensors));
}

// Order matters: commit the cell editor, check the ticked records, claim the devices, open the
// cable if needed, open the stream, then run the loop. Each failure after the claim releases it
// before returning.
void DatalogWindow::StartLog() {
    if (m_logging || !commitPidEdit())
        return;
    // Without a ticked row the loop would never come round to hear "Stop Log".
    std::vector<PidRecord> records = buildPidRecords(m_pid);
    if (const Status usable = checkLogStart(records); !usable) {
        message(usable.message());
        return;
    }
    if (!claimDevices())
        return;
    // After a stopped log m_cable is null, so the cable is reopened on the port CONNECT found.
    // m_portIndex is 0 when CONNECT never succeeded.
    if (!m_cable) {
        const WaitCursor wait;
        m_cable = std::make_unique<TDatalog>(m_context.serialLinks(), m_context.deviceClock());
        if (!m_cable->open_com(m_portIndex))
            m_cable.reset();
    }
    if (!m_cable) {
        releaseDevices();
        message(kConnectFirst);
        return;
    }

    // When the stream cannot be opened, the cable is dropped too, exactly as after a stopped log,
    // so the next start opens it again.
    Result<std::unique_ptr<CsvLogStream>> opened = openLogStream(records);
    if (!opened) {
        m_cable.reset();
        releaseDevices();
        message(opened.message());
        return;
    }
    const std::unique_ptr<CsvLogStream> stream = std::move(*opened);
    m_streamedLog = stream->file();

    // m_records keeps a copy because records is moved into the DataLog. The previous recorded log
    // is dropped before the grid shows the new one.
    m_records = records;
    auto log = std::make_unique<DataLog>(std::move(records));
    m_recorded.reset();
    m_data = log->grid();
    dataGridReplaced();
    m_chart->start(m_records);
    m_stopRequested = false;
    setLogging(true);
    // streamed holds the first failed append; the callback returns true on it to end the loop.
    // Otherwise it returns m_stopRequested, which StopLog sets during processEvents.
    Status streamed = Status::success();
    const Status ended =
        runLog(*m_cable, *log, m_context.deviceClock(), [&](const DataLog& running) {
            // The grid keeps a ring of samples; the file keeps every one.
            if (running.sampleComplete() && !(streamed = stream->append(running.currentSample())))
                return true;
            showProgress(running);
            QCoreApplication::processEvents();
            return m_stopRequested;
        });
    // A stopped log lets the cable go: the next one opens it again on the same port.
    m_cable.reset();
    releaseDevices();
    // The shown grid becomes the log's final grid, and the log is kept in m_recorded, which
    // saveLog needs for CSV saving and for the streamed-file offer.
    m_data = log->grid();
    m_recorded = std::move(log);
    dataGridReplaced();
    setLogging(false);
    m_streamedSamples = stream->samples();
    // Only one message is shown: a write failure of the stream takes precedence over the loop's
    // own end status.
    if (!streamed)
        message(streamed.message());
    else if (!ended)
        message(ended.message());
}

Result<std::unique_ptr<CsvLogStream>>
DatalogWindow::openLogStream(const std::vector<PidRecord>& records) {
    // The file goes in "logs" under the program folder, and its name carries the local time down
    // to milliseconds.
    const QDir program(m_context.folder.path());
    const QString folder = program.filePath(QStringLiteral("logs"));
    if (!program.mkpath(QStringLiteral("logs")))
        return Status::failure(folder.toStdString() + ": the folder cannot be made");
    const QString name = QStringLiteral("datalog-%1.csv")
                             .arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz"));
    return CsvLogStream::open(QDir(folder).filePath(name).toStdString(), records);
}

// Only sets a flag. The loop in StartLog reads it through its callback after the parameter under
// way, so the log ends after this call returns, not within it.
void DatalogWindow::StopLog() {
    if (m_logging)
        m_stopRequested = true;
}

void DatalogWindow::showProgress(const DataLog& log) {
    // Row 1 holds the latest value of every parameter, the sample's row its history.
    for (const int row : {1, log.row()}) {
        m_data.setRow(row, log.grid().row(row));
        m_dataModel->rowChanged(row);
    }
    m_historyRow->setText(QString::number(log.row()));
    if (log.sampleComplete())
        m_chart->addSample(static_cast<double>(log.sampleTimeMs()) / 1000.0,
                           log.grid().row(log.row()));
}

} // namespace calvane
