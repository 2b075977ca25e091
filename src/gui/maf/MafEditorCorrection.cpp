// The MAF editor's correction from a datalog: the log chosen, the correction its trims ask for
// shown beside the current curve, applied as one edit of the table and undone again.

#include "MafEditorWindow.h"
#include "MafPlotView.h"
#include "MafSampleBars.h"

#include "gui/AppContext.h"

#include "datalog/CsvLog.h"
#include "maf/MafLogSamples.h"
#include "maf/MafPlot.h"
#include "maf/MafTableCorrection.h"
#include "xls/DatalogFiles.h"

#include <QAction>
#include <QLabel>

#include <algorithm>

namespace calvane {

namespace {

// Each filter is a label and a pattern joined by "|"; readLog chooses the reader from the
// extension of the chosen file.
constexpr const char* kLogFilter = "CSV Logs|*.CSV|DATALOGS|*.LOG";

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

Result<datalog::LogTable> readLog(const QString& path) {
    const std::filesystem::path file(path.toStdString());
    // Any name not ending in ".csv" (in any case), ".LOG" files included, goes to the datalog
    // reader of the xls code.
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return datalog::readCsvLogTable(file);
    return xls::readLogTable(file);
}

// The corrected rows (rising volts) as pixels of the plot.
QPolygonF curvePixels(const maf::MafCorrection& correction, double yRange) {
    // One point per corrected row, in the order of correction.rows. The x value comes from the
    // row's volts, and the y value comes from its new flow under the correction's scales, fitted
    // to the table's current y range.
    QPolygonF polygon;
    for (const maf::RowCorrection& row : correction.rows)
        polygon << QPointF(maf::voltsToPixel(row.point.volts),
                           maf::flowToPixel(row.newFlow(correction.scales), yRange));
    return polygon;
}

} // namespace

// Runs five steps in order and stops at the first failure, telling its message: build the curve
// from the rows, choose a file, read the log, take the trim samples, and work out the correction.
// Cancelling the file box ends it without a message.
void MafEditorWindow::correctFromLog() {
    if (!commitEdits())
        return;
    const Result<maf::MafCurve> curve = maf::curveOfTable(m_table);
    if (!curve) {
        tell(tr("Correct From Log"), qs(curve.message()));
        return;
    }
    const QString path =
        m_context.dialogs.openFile(this, tr("Correct From Log"), QString::fromLatin1(kLogFilter),
                                   m_context.folder.path(), QString());
    if (path.isEmpty())
        return;
    const Result<datalog::LogTable> log = readLog(path);
    if (!log) {
        tell(path, qs(log.message()));
        return;
    }
    const Result<std::vector<maf::TrimSample>> samples =
        maf::trimSamplesFromLog(*log, path.toStdString());
    if (!samples) {
        tell(path, qs(samples.message()));
        return;
    }
    Result<maf::MafCorrection> correction =
        maf::correctMaf(*curve, *samples, maf::CorrectionOptions{});
    if (!correction) {
        tell(path, qs(correction.message()));
        return;
    }
    showCorrection(std::move(*correction));
}

void MafEditorWindow::showCorrection(maf::MafCorrection correction) {
    // Showing a correction leaves the table unchanged: it draws the corrected curve over the plot
    // and one sample bar per row.
    m_plot->setCorrected(curvePixels(correction, m_table.yRange()));
    std::vector<MafSampleBars::Bar> bars;
    for (const maf::RowCorrection& row : correction.rows)
        bars.push_back({maf::voltsToPixel(row.point.volts), row.samples, row.corrected});
    m_bars->setBars(std::move(bars));
    m_bars->show();
    const maf::SampleUse& use = correction.use;
    // For example, 37 used out of 50 reads "37 of 50 samples used".
    setStatus(tr("Correction from the log: %1 of %2 samples used; Apply Correction to take it")
                  .arg(use.used)
                  .arg(use.total));
    // The correction is stored before updateUndoActions runs, so Apply Correction is enabled from
    // here on.
    m_correction = std::move(correction);
    updateUndoActions();
}

// tableChanged also calls this, so any change to the rows hides a shown correction and disables
// Apply.
void MafEditorWindow::dropCorrection() {
    m_correction.reset();
    m_plot->setCorrected({});
    m_bars->hide();
    updateUndoActions();
}

void MafEditorWindow::applyCorrection() {
    if (!m_correction || !commitEdits())
        return;
    // The rows may have been typed over since the correction was worked out.
    const Result<maf::MafCurve> curve = maf::curveOfTable(m_table);
    // Points are matched by their index and raw values, so rows typed over since the correction
    // was worked out are caught.
    const auto samePoint = [](const maf::MafCurvePoint& a, const maf::MafCurvePoint& b) {
        return a.index == b.index && a.rawX == b.rawX && a.rawY == b.rawY;
    };
    // The rows count as unchanged only when a curve can still be built, it has as many points as
    // the correction has rows, and each point matches its row in order.
    const bool unchanged =
        curve && curve->points().size() == m_correction->rows.size() &&
        std::equal(curve->points().begin(), curve->points().end(), m_correction->rows.begin(),
                   [&](const maf::MafCurvePoint& p, const maf::RowCorrection& row) {
                       return samePoint(p, row.point);
                   });
    if (!unchanged) {
        tell(tr("Apply Correction"), tr("The rows changed after the correction was worked out: "
                                        "correct from the log again."));
        dropCorrection();
        return;
    }
    // The whole table is pushed before it changes, so each Apply gives Undo one table to go back
    // to. tableChanged then drops the correction, so the same correction cannot be applied twice.
    m_undo.push_back(m_table);
    maf::applyCorrection(m_table, *m_correction);
    tableChanged();
}

void MafEditorWindow::undo() {
    if (m_undo.empty() || !commitEdits())
        return;
    // The last table pushed comes back. tableChanged, through dropCorrection, then updates the
    // actions, so Undo is disabled once the stack is empty.
    m_table = std::move(m_undo.back());
    m_undo.pop_back();
    tableChanged();
}

void MafEditorWindow::updateUndoActions() {
    m_applyAction->setEnabled(m_correction.has_value());
    m_undoAction->setEnabled(!m_undo.empty());
}

} // namespace calvane
