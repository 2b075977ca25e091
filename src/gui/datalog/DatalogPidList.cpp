// The PID page's commands and the files of both grids: PID lists and logs as workbooks, logs
// also as comma-separated values.

#include "DatalogWindow.h"

#include "datalog/LogGridModel.h"
#include "datalog/PidGridModel.h"
#include "datalog/PidGridView.h"
#include "gui/AppContext.h"

#include "datalog/CsvLog.h"
#include "util/FileIO.h"
#include "util/Format.h"
#include "xls/DatalogFiles.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <set>

namespace calvane {

using namespace datalog;

namespace {
// Dialog filters are description and pattern pairs separated by "|". kCsvFilter is the index
// saveLog compares with the filter chosen in the save dialog.
constexpr const char* kPidFilter = "PARAMETER IDS|*.PID";
constexpr const char* kLogFilter = "DATALOGS|*.LOG";
constexpr const char* kLogSaveFilter = "DATALOGS|*.LOG|Comma-separated values|*.CSV";
constexpr int kCsvFilter = 1;
constexpr const char* kCsvNeedsTimes =
    "Only a log recorded in this window can be saved as comma-separated values: a log file "
    "holds no sample times. Save it as a log file instead.";

// The test ignores case, so "LOG.CSV" counts as well as "log.csv".
bool endsWithCsv(const QString& path) {
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
}

// Reads the whole file into memory, then writes it through writeFileAtomic. A read failure is
// returned without touching the target.
Status copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    Result<Bytes> bytes = readFileBytes(from);
    if (!bytes)
        return bytes.status();
    return writeFileAtomic(to, *bytes);
}
} // namespace

// Every PID list command starts here, so a half-typed cell is written before the grid changes
// under it. A refused text aborts the command.
bool DatalogWindow::commitPidEdit() {
    return m_pidView->commitOpenEditor();
}

void DatalogWindow::pidListReplaced() {
    m_pidModel->reload();
}

// m_records always follows the PID list. When not logging, the data grid is rebuilt from the
// records' titles, and the recorded log is dropped because it no longer matches that grid.
void DatalogWindow::rebuildRecords() {
    m_records = buildPidRecords(m_pid);
    // A running log keeps its own titles and grid.
    if (m_logging)
        return;
    m_data = makeDataGrid(m_records);
    m_recorded.reset();
    dataGridReplaced();
}

void DatalogWindow::dataGridReplaced() {
    m_dataModel->reload();
    // A column as wide as its title, and never so narrow that a "%10.2f" value is cut.
    const int valueWidth = dataTitleWidth(std::string(10, ' '));
    for (int col = 0; col < m_data.colCount(); ++col)
        m_dataView->setColumnWidth(col, std::max(dataTitleWidth(m_data.cell(0, col)), valueWidth));
}

// ---- PID list editing ---------------------------------------------------------------------

void DatalogWindow::addRow() {
    // The new row is made current at its PARAM_NAME column, ready for typing.
    if (!commitPidEdit())
        return;
    m_pid.appendRow(newPidRow());
    pidListReplaced();
    m_pidView->setCurrentIndex(m_pidModel->index(m_pid.rowCount() - 1, kColParamName));
}

void DatalogWindow::insertRowAtCurrent() {
    if (!commitPidEdit())
        return;
    const QModelIndex current = m_pidView->currentIndex();
    // Row 0 is the header, so a current cell on it inserts at row 1. Without a current cell, the
    // new row goes at the end. When there is no current cell, column -1 becomes 0 below.
    const int at = current.isValid() ? std::max(current.row(), 1) : m_pid.rowCount();
    m_pid.insertRow(at, newPidRow());
    pidListReplaced();
    m_pidView->setCurrentIndex(m_pidModel->index(at, std::max(current.column(), 0)));
}

void DatalogWindow::deleteSelectedRows() {
    if (!commitPidEdit())
        return;
    // A set drops the duplicate rows of a multi-cell selection. The header row 0 is never deleted,
    // and removal runs from the highest row down so earlier removals do not shift the rows still
    // to go.
    std::set<int> rows;
    for (const QModelIndex& index : m_pidView->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    if (const QModelIndex current = m_pidView->currentIndex(); rows.empty() && current.isValid())
        rows.insert(current.row());
    rows.erase(0);
    if (rows.empty())
        return;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        m_pid.removeRows(*row, 1);
    pidListReplaced();
    // The lowest deleted row becomes current, clamped to the new last row. For example, deleting
    // rows 4 and 5 of six rows leaves rows 0 to 3 and selects row 3. When only the header remains,
    // nothing is selected.
    const int next = std::min(*rows.begin(), m_pid.rowCount() - 1);
    if (next >= 1)
        m_pidView->setCurrentIndex(m_pidModel->index(next, 0));
}

void DatalogWindow::removeEmptyRows() {
    if (!commitPidEdit())
        return;
    removeUnnamedRows(m_pid);
    pidListReplaced();
}

void DatalogWindow::sortPidList(int column) {
    // Sorting needs at least two rows below the header.
    if (!commitPidEdit() || m_pid.rowCount() < 3)
        return;
    // Only the rows below the header move. Cells compare as text, so "10" sorts before "9", and a
    // missing cell counts as empty text, which sorts first.
    m_pid.sortRows(1, m_pid.rowCount() - 1,
                   [column](const TextGrid::Row& a, const TextGrid::Row& b) {
                       const auto at = static_cast<std::size_t>(column);
                       return (at < a.size() ? a[at] : std::string()) <
                              (at < b.size() ? b[at] : std::string());
                   });
    pidListReplaced();
}

void DatalogWindow::moveRow(int from, int to) {
    // Both ends must be rows below the header. The row is removed first, so "to" counts in the
    // shortened list. For example, moving row 2 to 5 leaves it at index 5.
    if (!commitPidEdit() || from < 1 || to < 1 || from >= m_pid.rowCount() ||
        to >= m_pid.rowCount())
        return;
    TextGrid::Row moved = m_pid.row(from);
    m_pid.removeRows(from, 1);
    m_pid.insertRow(to, std::move(moved));
    pidListReplaced();
    m_pidView->setCurrentIndex(
        m_pidModel->index(to, std::max(m_pidView->currentIndex().column(), 0)));
}

// ---- files --------------------------------------------------------------------------------

void DatalogWindow::openPidList() {
    if (!commitPidEdit())
        return;
    const QString path =
        m_context.dialogs.openFile(this, tr("Open PID List"), QString::fromLatin1(kPidFilter),
                                   m_context.folder.path(), QString());
    if (path.isEmpty())
        return;
    const Status loaded = xls::loadPidList(path.toStdString(), m_pid);
    if (!loaded) {
        message(loaded.message());
        return;
    }
    pidListReplaced();
}

void DatalogWindow::savePidList() {
    if (!commitPidEdit())
        return;
    // The records and, when not logging, the data grid are rebuilt from the committed list before
    // it is saved.
    rebuildRecords();
    const QString chosen =
        m_context.dialogs.saveFile(this, tr("Save PID List"), QString::fromLatin1(kPidFilter),
                                   m_context.folder.path(), QString());
    if (chosen.isEmpty())
        return;
    const Status saved = xls::savePidList(xls::withPidExtension(chosen.toStdString()), m_pid);
    if (!saved)
        message(saved.message());
}

void DatalogWindow::openLog() {
    if (m_logging)
        return;
    const QString path = m_context.dialogs.openFile(
        this, tr("Open Log"), QString::fromLatin1(kLogFilter), m_context.folder.path(), QString());
    if (path.isEmpty())
        return;
    // The log file is loaded straight into m_data. Dropping the recorded log afterwards means this
    // grid can only be saved as a log file, not as CSV.
    const Status loaded = xls::loadLog(path.toStdString(), m_data);
    if (!loaded) {
        message(loaded.message());
        return;
    }
    m_recorded.reset();
    dataGridReplaced();
}

// There are four outcomes. CSV of the recorded log is either a copy of the streamed file when the
// ring wrapped, or is written from the log. A log file is either built from the streamed samples
// when the ring wrapped, or saved from the grid.
void DatalogWindow::saveLog() {
    if (m_logging)
        return;
    // The grid's ring has dropped the oldest samples: only the streamed file has them all.
    const bool everySample = m_recorded && m_recorded->wrapped();
    // The question comes before the file dialog, so Cancel saves nothing and shows no dialog.
    if (everySample &&
        !m_context.dialogs.confirm(this, windowTitle(), QString::fromStdString(olderRowsText())))
        return;
    const Dialogs::SavePath chosen = m_context.dialogs.saveFileAndFilter(
        this, tr("Save Log"), QString::fromLatin1(kLogSaveFilter), m_context.folder.path(),
        QString());
    if (chosen.path.isEmpty())
        return;
    Status saved = Status::success();
    // CSV is chosen by the filter or by the name. A name chosen with the CSV filter but without
    // ".csv" gets the extension appended.
    if (chosen.filter == kCsvFilter || endsWithCsv(chosen.path)) {
        if (!m_recorded) {
            message(kCsvNeedsTimes);
            return;
        }
        const std::string path =
            (endsWithCsv(chosen.path) ? chosen.path : chosen.path + ".csv").toStdString();
        saved = everySample ? copyFile(m_streamedLog, path) : writeCsvLog(path, *m_recorded);
    } else {
        const std::filesystem::path path = xls::withLogExtension(chosen.path.toStdString());
        saved = everySample ? xls::saveStreamedLog(path, m_recorded->records(), m_streamedLog)
                            : xls::saveLog(path, m_data);
    }
    if (!saved)
        message(saved.message());
}

std::string DatalogWindow::olderRowsText() const {
    // The grid's history holds kLastHistoryRow - kFirstHistoryRow + 1 samples. The %ld specifier
    // matches m_streamedSamples being long.
    return strprintf("Older rows are no longer in the grid: it holds the last %d of the %ld "
                     "samples of this log. Every sample is in %s.\n\nOK saves every sample from "
                     "that file; Cancel saves nothing.",
                     kLastHistoryRow - kFirstHistoryRow + 1, m_streamedSamples,
                     m_streamedLog.string().c_str());
}

} // namespace calvane
