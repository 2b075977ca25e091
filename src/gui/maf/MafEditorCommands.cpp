// The MAF editor's commands on its rows: lean and richen, the 30-point build with its
// assistant, the formula, the SAMPLE, the clipboard and the calculator.

#include "MafEditorWindow.h"

#include "gui/AppContext.h"

#include "maf/MafAdjust.h"
#include "maf/MafBuild.h"
#include "maf/MafClipboard.h"
#include "maf/MafFiles.h"
#include "util/Format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace calvane {

namespace {
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

void MafEditorWindow::newTable() {
    // Every command first commits any cell edit still open in the grid. When that commit fails,
    // the command does nothing, so a half-typed cell is never lost under it.
    if (!commitEdits())
        return;
    // A SAMPLE kept for comparison stays through New.
    const bool sample = m_table.sampleActive();
    m_table.clearAll();
    m_table.setSampleActive(sample);
    // Save and the other file commands read the caption as the table's path, so New points it at
    // NONAME in the context's folder.
    setWindowTitle(QDir(m_context.folder.path()).filePath(QStringLiteral("NONAME")));
    tableChanged();
}

void MafEditorWindow::lean() {
    adjust(-1.0);
}

void MafEditorWindow::richen() {
    adjust(+1.0);
}

// The sign is -1 for lean and +1 for richen and scales the percent box. For example, Lean with
// "2.0000" passes -2.0 to adjustFlows over the chosen range. A range name that adjustRangeNamed
// does not know leaves the table untouched.
void MafEditorWindow::adjust(double sign) {
    if (!commitEdits())
        return;
    const auto range = maf::adjustRangeNamed(m_range->currentText().toStdString());
    if (!range)
        return;
    maf::adjustFlows(m_table, *range, sign * scanReal(m_percent->text().toStdString()));
    tableChanged();
}

maf::AssistantSettings MafEditorWindow::assistantSettings() const {
    return {m_assistant->isChecked(), m_maxIterations->text().toStdString(),
            m_voltageGoal->text().toStdString(), m_amount->text().toStdString()};
}

void MafEditorWindow::showAssistantSettings(const maf::AssistantSettings& settings) {
    m_maxIterations->setText(qs(settings.maxIterations));
    m_voltageGoal->setText(qs(settings.voltageGoal));
    m_amount->setText(qs(settings.amount));
}

void MafEditorWindow::make30PointCurve() {
    if (!commitEdits())
        return;
    maf::AssistantSettings settings = assistantSettings();
    // The settings are passed as a modifiable value and shown back in the boxes afterwards, so
    // whatever the build writes into them appears in the panel.
    const maf::BuildOutcome outcome = maf::build30PointCurve(m_table, settings);
    showAssistantSettings(settings);
    if (!outcome.assistantStatus.empty())
        m_assistantStatus->setText(qs(outcome.assistantStatus));
    // A refusal is told in a box: the status bar is soon overwritten by the plot's mouse
    // position, and rows that were not rebuilt must not be mistaken for a new curve.
    if (!outcome.message.empty())
        tell(tr("Make 30 Point"), qs(outcome.message));
    // This runs even after a refusal, so the grid and plot show the rows as the build left them
    // and any correction on display is dropped.
    tableChanged();
}

void MafEditorWindow::showFormula(bool toFile) {
    if (!commitEdits())
        return;
    const maf::FormulaOutcome outcome = maf::fitFormula(m_table);
    // A failed fit shows its message in the status bar when there is one. Otherwise it ends
    // silently.
    if (!outcome.fitted) {
        if (!outcome.message.empty())
            setStatus(qs(outcome.message));
        return;
    }
    setStatus(qs(outcome.formula));
    if (!toFile)
        return;
    // The file is formula.txt in the context's folder. The status bar already shows the formula,
    // so a failed write leaves it on screen and only adds a box.
    const QString file = QDir(m_context.folder.path()).filePath(QStringLiteral("formula.txt"));
    const Status written = maf::writeFormulaFile(file.toStdString(), outcome.formula);
    if (!written)
        tell(tr("Formula not written"), qs(written.message()));
}

void MafEditorWindow::makeSample() {
    if (!commitEdits())
        return;
    // tableChanged is not called because the rows are unchanged, so a correction on display stays.
    // Only the plot is redrawn, which brings the new SAMPLE onto it.
    m_table.makeSample();
    setStatus(QString::fromLatin1(maf::kSampleActiveText));
    refreshPlot();
}

void MafEditorWindow::startCalculator() {
    if (!m_context.launcher.startCalculator())
        setStatus(tr("No calculator could be started."));
}

void MafEditorWindow::copyFormula() {
    if (!commitEdits())
        return;
    const maf::FormulaOutcome outcome = maf::fitFormula(m_table);
    if (outcome.fitted)
        m_context.clipboard.setText(qs(outcome.formula));
    else if (!outcome.message.empty())
        setStatus(qs(outcome.message));
}

void MafEditorWindow::copyRows() {
    if (commitEdits())
        m_context.clipboard.setText(qs(maf::clipboardText(m_table)));
}

void MafEditorWindow::pasteRows() {
    if (!commitEdits())
        return;
    // tableChanged runs whether or not the paste succeeded, so the view always shows whatever the
    // table holds afterwards.
    const Status pasted =
        maf::pasteClipboardText(m_table, m_context.clipboard.text().toStdString());
    if (!pasted)
        tell(tr("Paste From Clipboard"), qs(pasted.message()));
    tableChanged();
}

void MafEditorWindow::clearAll() {
    if (!commitEdits())
        return;
    m_table.clearAll();
    tableChanged();
}

void MafEditorWindow::sortRows() {
    if (!commitEdits())
        return;
    m_table.sort();
    tableChanged();
}

void MafEditorWindow::tell(const QString& caption, const QString& text) {
    m_context.dialogs.message(this, caption, text);
}

} // namespace calvane
