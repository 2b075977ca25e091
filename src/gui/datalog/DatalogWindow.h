#pragma once

#include "datalog/CsvLogStream.h"
#include "datalog/DataLog.h"
#include "datalog/PidList.h"
#include "datalog/TDatalog.h"
#include "grid/TextGrid.h"

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace calvane {

struct AppContext;
class GridView;
class LogChart;
class PidGridModel;
class PidGridView;
class LogGridModel;

// "OBD-II DATALOG VIEW": connects to the OBD-II cable and shows what it and the vehicle report
// (STATUS), logs the ticked parameters of the PID list (PID) into the data grid (DATA), and
// draws the running log against time (CHART). The cable driver, the PID records, the logging
// loop and the files live in core and xls; this window binds them to its controls.
//
// The log runs on the interface thread and lets events run after every parameter, so the
// window stays painted and "Stop Log" is heard; meanwhile the window's other device commands
// and the log files are disabled, and no other window starts a device operation.
class DatalogWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DatalogWindow(AppContext& context, QWidget* parent = nullptr);
    ~DatalogWindow() override;

    // "CONNECT": finds the cable, loads "ford.pid" from the program folder when it is there,
    // and fills the STATUS page.
    void Connect();
    // "Start Log": logs until "Stop Log", or until the cable stops answering.
    void StartLog();
    // "Stop Log": the log ends after the parameter under way.
    void StopLog();

    // The PID page's tool bar.
    void openPidList();
    void savePidList();
    void removeEmptyRows();
    void addRow();
    // The DATA page's tool bar. A log is saved as a workbook or, by the filter chosen or a
    // name ending in ".csv", as comma-separated values. When the grid's ring has dropped older
    // samples of the log recorded here, Save says so and offers every sample from the
    // streamed file instead; declined, nothing is saved.
    void openLog();
    void saveLog();

    bool logging() const { return m_logging; }
    const TextGrid& pidList() const { return m_pid; }
    const TextGrid& dataGrid() const { return m_data; }
    // The log the data grid shows when it was recorded here (null after a log file was
    // opened, or before the first log).
    const datalog::DataLog* recordedLog() const { return m_recorded.get(); }
    // The CSV file every sample of that log went to as it was taken (in the program folder's
    // "logs"), whatever the grid's ring kept; empty before the first log.
    const std::filesystem::path& streamedLog() const { return m_streamedLog; }

    QTabWidget* pages() const { return m_pages; }
    PidGridView* pidView() const { return m_pidView; }
    GridView* dataView() const { return m_dataView; }
    LogChart* logChart() const { return m_chart; }
    QPushButton* connectButton() const { return m_connect; }
    QToolBar* dataToolBar() const { return m_dataTools; }
    QToolBar* pidToolBar() const { return m_pidTools; }
    // The label of the DATA page's tool bar that shows the history row of the sample under way.
    QLabel* historyRowLabel() const { return m_historyRow; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // construction
    QWidget* buildStatusPage();
    QWidget* buildDataPage();
    QWidget* buildPidPage();
    // A tool bar at the top of the page's layout.
    QToolBar* addPageToolBar(QWidget* page, const char* objectName);
    QAction* addTool(QToolBar* bar, const QString& text, const char* objectName,
                     const QString& hint, int icon, std::function<void()> command);
    QLabel* statusValue(const char* objectName);

    // logging
    bool claimDevices();
    void releaseDevices();
    void setLogging(bool on);
    void showStatus(const datalog::CableStatus& status);
    // Copies the rows the last parameter wrote into the shown grid and feeds the chart.
    void showProgress(const datalog::DataLog& log);

    // PID list and data grid
    void pidListReplaced();
    // The parameter records of the ticked rows and the data grid with their titles.
    void rebuildRecords();
    void dataGridReplaced();
    void insertRowAtCurrent();
    void deleteSelectedRows();
    void sortPidList(int column);
    void moveRow(int from, int to);
    // Writes an open cell editor into the PID list; false when its text was refused.
    bool commitPidEdit();

    void message(const std::string& text);
    // What Save says when the grid no longer holds the oldest samples of the log.
    std::string olderRowsText() const;
    // A new file for the samples of the log about to start, in the program folder's "logs".
    Result<std::unique_ptr<datalog::CsvLogStream>>
    openLogStream(const std::vector<datalog::PidRecord>& records);

    AppContext& m_context;
    TextGrid m_pid;
    TextGrid m_data;
    std::vector<datalog::PidRecord> m_records;
    std::unique_ptr<datalog::TDatalog> m_cable;
    std::unique_ptr<datalog::DataLog> m_recorded;
    std::filesystem::path m_streamedLog;
    long m_streamedSamples = 0;
    int m_portIndex = 0;
    bool m_logging = false;
    bool m_stopRequested = false;

    QTabWidget* m_pages = nullptr;
    QPushButton* m_connect = nullptr;
    QLabel* m_vin = nullptr;
    QLabel* m_connectedToPc = nullptr;
    QLabel* m_connectedToVehicle = nullptr;
    QLabel* m_port = nullptr;
    QLabel* m_model = nullptr;
    QLabel* m_serial = nullptr;
    QLabel* m_firmware = nullptr;
    QLabel* m_obdDesign = nullptr;
    QLabel* m_oxygenSensors = nullptr;

    QToolBar* m_dataTools = nullptr;
    QAction* m_startLog = nullptr;
    QAction* m_stopLog = nullptr;
    QAction* m_openLog = nullptr;
    QAction* m_saveLog = nullptr;
    QLabel* m_historyRow = nullptr;
    LogGridModel* m_dataModel = nullptr;
    GridView* m_dataView = nullptr;

    QToolBar* m_pidTools = nullptr;
    PidGridModel* m_pidModel = nullptr;
    PidGridView* m_pidView = nullptr;

    LogChart* m_chart = nullptr;
};

using Tdlog = DatalogWindow;

} // namespace calvane
