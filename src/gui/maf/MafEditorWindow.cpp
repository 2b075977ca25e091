/*
 * Builds the MAF editor's main window: the grid over the table, the plot with its sample bars and
 * the assistant, adjust and address panels beside it, plus the tool bar, menus and grid popup,
 * whose actions call the commands defined elsewhere. The table is the state everything shares.
 * Grid edits only mark it modified, and a 500 ms timer sorts a modified table, reloads the grid
 * and redraws the plot, but only while no cell editor is open. The same timer enables the adjust
 * controls from the row count. Commands that change the table call tableChanged, which drops any
 * shown correction, reloads and redraws.
 */
#include "MafEditorWindow.h"

#include "MafPlotView.h"
#include "MafSampleBars.h"
#include "widgets/GridView.h"
#include "widgets/TextGridModel.h"

#include "maf/MafAdjust.h"
#include "maf/MafBuild.h"
#include "maf/MafPlot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace calvane {

namespace {
// The delay, in milliseconds, between an edit and the sort and redraw that Timer1Timer does.
constexpr int kTimerInterval = 500;
constexpr int kRowHeight = 21;
constexpr int kLabelWidth = 56;
// The grid's minimum width is computed from these two widths, so changing them changes the
// window's smallest size.
constexpr int kValueWidth = 76;

QPolygonF toPolygon(const std::vector<maf::PlotPoint>& points) {
    QPolygonF polygon;
    // Reserving the whole length first means appending the points needs no regrowth.
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const maf::PlotPoint& p : points)
        polygon << QPointF(p.x, p.y);
    return polygon;
}

// The same text becomes the tooltip and the status-bar tip.
void setHint(QWidget* widget, const QString& hint) {
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}
} // namespace

MafEditorWindow::MafEditorWindow(AppContext& context, EditorHost* host, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_context(context), m_host(host) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("MAF Editor 1.1"));
    // The builders create the grid, actions and popup before the layout below places them.
    // tableChanged at the end needs m_model, m_view, m_plot and m_bars, so it must stay after the
    // plot panel is built.
    buildGrid();
    buildToolBar();
    buildMenus();
    buildPopup();

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->addWidget(m_view, 1);
    // The plot's column keeps the plot's width; long status lines wrap inside it.
    auto* panel = new QWidget(central);
    panel->setFixedWidth(maf::kPlotWidth);
    auto* right = new QVBoxLayout(panel);
    right->setContentsMargins(0, 0, 0, 0);
    m_plot = new MafPlotView(panel);
    right->addWidget(m_plot);
    m_bars = new MafSampleBars(panel);
    m_bars->hide();
    right->addWidget(m_bars);
    right->addWidget(buildAssistant());
    right->addWidget(buildAdjust());
    right->addWidget(buildAddress());
    right->addStretch(1);
    columns->addWidget(panel);
    setCentralWidget(central);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status_text"));
    statusBar()->setObjectName(QStringLiteral("status_bar"));
    statusBar()->addWidget(m_status, 1);
    // Every move of the pointer over the plot replaces the status text with the position, read
    // against the table's current y range.
    connect(m_plot, &MafPlotView::pointerMoved, this, [this](QPoint pixel) {
        setStatus(
            QString::fromStdString(maf::plotStatusText(pixel.x(), pixel.y(), m_table.yRange())));
    });

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(kTimerInterval);
    connect(m_timer, &QTimer::timeout, this, &MafEditorWindow::Timer1Timer);
    m_timer->start();

    // The width comes from minimumSizeHint, which covers the grid's minimum width plus the fixed
    // plot column.
    resize(minimumSizeHint().width(), 600);
    tableChanged();
    // One direct call sets the adjust controls' enabled state right away instead of after the
    // first 500 ms tick.
    Timer1Timer();
}

MafEditorWindow::~MafEditorWindow() {
    // The grid shows the table's cells, and the table goes before the child widgets do.
    delete m_view;
}

// ---- layout -------------------------------------------------------------------------------

void MafEditorWindow::buildGrid() {
    m_view = new GridView(this);
    m_view->setObjectName(QStringLiteral("grid"));
    // The model shows m_table's grid, so it reflects the table only after reload() is called.
    m_model = new TextGridModel(m_table.grid(), this);
    m_view->setModel(m_model);
    // The model's first row is drawn as the grid's fixed header row.
    m_view->setHeaderRows(1);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_view->horizontalHeader()->setDefaultSectionSize(kValueWidth);
    m_view->setColumnWidth(maf::colLabel, kLabelWidth);
    // The minimum width fits both frame edges, the vertical scroll bar, the label column and the
    // other kMafColumns - 1 value columns. For example, a 1-pixel frame, a 17-pixel scroll bar and
    // 3 columns give 2 + 17 + 56 + 152 = 227 pixels.
    m_view->setMinimumWidth(2 * m_view->frameWidth() +
                            m_view->verticalScrollBar()->sizeHint().width() + kLabelWidth +
                            (maf::kMafColumns - 1) * kValueWidth);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter catches Escape in the grid; see eventFilter.
    m_view->installEventFilter(this);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_view->viewport()->mapToGlobal(pos)); });
    // Return hands the current cell to the table's enter() and then redraws everything through
    // tableChanged.
    connect(m_view, &GridView::returnPressed, this, [this] {
        m_table.enter();
        tableChanged();
    });
    connect(m_view, &GridView::editRefused, this,
            [this](const QString& text) { setStatus(tr("Not a number: %1").arg(text)); });
    // An edit only marks the table as modified. Sorting and plotting wait for the timer, so rows
    // do not move while the user is typing.
    connect(m_model, &TextGridModel::cellEdited, this,
            [this](int, int, const QString&) { m_table.setModified(true); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The remembered cell is what restoreCell puts back when Escape is pressed.
                if (current.isValid())
                    m_table.rememberCell(current.row(), current.column());
            });
}

// Builds a window-owned action with its hint as both tooltip and status tip, and connects
// triggered to the given command, which takes no arguments.
QAction* MafEditorWindow::makeAction(const QString& text, const char* objectName,
                                     const QString& hint, void (MafEditorWindow::*command)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    connect(action, &QAction::triggered, this, command);
    return action;
}

void MafEditorWindow::buildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("tool_bar"));
    bar->setMovable(false);
    bar->addAction(
        makeAction(tr("New"), "new_button", QStringLiteral("New"), &MafEditorWindow::newTable));
    bar->addAction(
        makeAction(tr("Open"), "open_button", QStringLiteral("Open"), &MafEditorWindow::openFile));
    bar->addAction(
        makeAction(tr("Save"), "save_button", QStringLiteral("Save "), &MafEditorWindow::save));
    bar->addSeparator();
    QAction* lean =
        makeAction(tr("Lean"), "lean_button", QStringLiteral("Lean"), &MafEditorWindow::lean);
    QAction* richen = makeAction(tr("Richen"), "richen_button", QStringLiteral("Richen"),
                                 &MafEditorWindow::richen);
    QAction* build = makeAction(tr("30 Pt"), "make_30_point_button",
                                QStringLiteral("Create a 30 Point Curve From data in the Grid Box"),
                                &MafEditorWindow::make30PointCurve);
    // This action is built by hand because showFormula takes an argument. The tool bar passes
    // false and only shows the formula, while the popup's Show Formula passes true and also writes
    // formula.txt.
    QAction* formula = new QAction(tr("f(x)"), this);
    formula->setObjectName(QStringLiteral("formula_button"));
    formula->setToolTip(QStringLiteral("Display Formula for data on Status Bar"));
    formula->setStatusTip(formula->toolTip());
    connect(formula, &QAction::triggered, this, [this] { showFormula(false); });
    QAction* sample =
        makeAction(tr("SAMPLE"), "sample_button",
                   QStringLiteral("Make current data the \"SAMPLE\" to compare others to"),
                   &MafEditorWindow::makeSample);
    // These five actions go into m_adjustActions, so the timer enables and disables them with the
    // row count.
    for (QAction* action : {lean, richen, build, formula, sample}) {
        bar->addAction(action);
        m_adjustActions << action;
    }
    bar->addSeparator();
    bar->addAction(makeAction(tr("Calc"), "calculator_button", QStringLiteral("Windows Calculator"),
                              &MafEditorWindow::startCalculator));
}

void MafEditorWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    const struct {
        const char* text;
        const char* name;
        void (MafEditorWindow::*command)();
    } items[] = {
        {"New", "New1", &MafEditorWindow::newTable},
        {"Open", "Open1", &MafEditorWindow::openFile},
        {"Save", "Save1", &MafEditorWindow::save},
        {"Save As...", "SaveAs1", &MafEditorWindow::saveAs},
    };
    for (const auto& item : items)
        file->addAction(
            makeAction(QString::fromLatin1(item.text), item.name, QString(), item.command));
    file->addSeparator();
    file->addAction(makeAction(tr("Correct From Log..."), "CorrectFromLog1", QString(),
                               &MafEditorWindow::correctFromLog));
    m_applyAction = makeAction(tr("Apply Correction"), "ApplyCorrection1", QString(),
                               &MafEditorWindow::applyCorrection);
    file->addAction(m_applyAction);
    file->addSeparator();
    // Exit closes the window through QWidget::close.
    QAction* exit = file->addAction(QStringLiteral("Exit"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("Exit1"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    m_undoAction = makeAction(tr("Undo"), "Undo1", QString(), &MafEditorWindow::undo);
    m_undoAction->setShortcut(QKeySequence::Undo);
    edit->addAction(m_undoAction);
    // Nothing is shown or pushed yet, so this starts Apply Correction and Undo disabled.
    updateUndoActions();
}

void MafEditorWindow::buildPopup() {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("grid_popup"));
    const struct {
        const char* text;
        const char* name;
        void (MafEditorWindow::*command)();
        // Items marked true join m_adjustActions and follow the row count with the tool bar's
        // adjust actions.
        bool followsRowCount;
    } items[] = {
        {"Open", "Open2", &MafEditorWindow::openFile, false},
        {"Decrease", "Decrease1", &MafEditorWindow::lean, true},
        {"Increase", "Increase1", &MafEditorWindow::richen, true},
        {"Make 30 Point", "Make30Point1", &MafEditorWindow::make30PointCurve, true},
        {"Show Formula", "ShowFormula1", nullptr, false},
        {"Copy FX To Clipboard", "CopyFXToClipboard1", &MafEditorWindow::copyFormula, true},
        {"Copy To Clipboard", "CopyToClipboard1", &MafEditorWindow::copyRows, false},
        {"Paste From Clipboard", "PasteFromClipboard1", &MafEditorWindow::pasteRows, false},
        {"Clear All", "ClearAll1", &MafEditorWindow::clearAll, false},
        {"Sort", "Sort1", &MafEditorWindow::sortRows, false},
    };
    for (const auto& item : items) {
        QAction* action = m_popup->addAction(QString::fromLatin1(item.text));
        action->setObjectName(QString::fromLatin1(item.name));
        // A null command marks Show Formula, which gets a lambda instead because it needs the
        // argument true.
        if (item.command)
            connect(action, &QAction::triggered, this, item.command);
        else
            connect(action, &QAction::triggered, this, [this] { showFormula(true); });
        if (item.followsRowCount)
            m_adjustActions << action;
    }
}

QWidget* MafEditorWindow::buildAssistant() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("assistant_panel"));
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    m_assistant = new QCheckBox(QStringLiteral("9pt Assistant"), box);
    m_assistant->setObjectName(QStringLiteral("assistant"));
    // The assistant starts on. assistantSettings reads these defaults ("500", "5.0", "0.1") as
    // plain text, and no check happens here.
    m_assistant->setChecked(true);
    setHint(m_assistant,
            QStringLiteral("Use to help cleanup poor 9pts.  Will not affect \"clean\" 9pts"));
    form->addRow(m_assistant);
    const struct {
        // Each entry holds the address of a member pointer, so the loop below can create the line
        // edits straight into the members.
        QLineEdit** edit;
        const char* name;
        const char* label;
        const char* text;
        const char* hint;
    } boxes[] = {
        {&m_maxIterations, "max_iterations", "Max Iterations", "500",
         "Enter a number between 1 - 500"},
        {&m_voltageGoal, "voltage_goal", "Voltage Goal", "5.0", "Enter a number between 4 and 5"},
        {&m_amount, "iteration_amount", "Iteration Amount ", "0.1",
         "Enter a number between 0.01 and 1.0"},
    };
    for (const auto& b : boxes) {
        *b.edit = new QLineEdit(QString::fromLatin1(b.text), box);
        (*b.edit)->setObjectName(QString::fromLatin1(b.name));
        (*b.edit)->setMaximumWidth(80);
        setHint(*b.edit, QString::fromLatin1(b.hint));
        form->addRow(QString::fromLatin1(b.label), *b.edit);
    }
    m_assistantStatus = new QLabel(box);
    m_assistantStatus->setObjectName(QStringLiteral("assistant_status"));
    m_assistantStatus->setWordWrap(true);
    form->addRow(m_assistantStatus);
    return box;
}

QWidget* MafEditorWindow::buildAdjust() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    m_range = new QComboBox(box);
    m_range->setObjectName(QStringLiteral("adjust_range"));
    // The items come from kAdjustRangeNames, and adjust looks up the chosen text with
    // adjustRangeNamed, so the item texts must stay exactly those names.
    for (std::string_view name : maf::kAdjustRangeNames)
        m_range->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    setHint(m_range, QStringLiteral("Select a Range to Adjust"));
    m_percent = new QLineEdit(QStringLiteral("2.0000"), box);
    m_percent->setObjectName(QStringLiteral("percent"));
    m_percent->setMaximumWidth(80);
    m_percentLabel = new QLabel(QStringLiteral("%"), box);
    m_percentLabel->setObjectName(QStringLiteral("percent_label"));
    row->addWidget(m_range);
    row->addWidget(m_percent);
    row->addWidget(m_percentLabel);
    row->addStretch(1);
    // The timer enables and disables these widgets together with the adjust actions.
    m_adjustWidgets = {m_range, m_percent, m_percentLabel};
    return box;
}

QWidget* MafEditorWindow::buildAddress() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    m_userAddress = new QCheckBox(QStringLiteral("User Defined Addr"), box);
    m_userAddress->setObjectName(QStringLiteral("user_defined_addr"));
    m_address = new QLineEdit(box);
    m_address->setObjectName(QStringLiteral("maf_address"));
    m_address->setMaximumWidth(120);
    row->addWidget(m_userAddress);
    row->addWidget(m_address);
    row->addStretch(1);
    // Shown when a data editor opens the window with its tag's address.
    m_userAddress->hide();
    m_address->hide();
    return box;
}

// ---- grid keys, timer, status ---------------------------------------------------------------

bool MafEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    // Escape is taken only when no cell editor is open. While editing, Escape still reaches the
    // editor and cancels the typing there.
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_view->openEditor()) {
        // The remembered cell is restored and the table is marked as modified, so the next tick
        // sorts and redraws. The grid is reloaded at once so the restored text shows immediately,
        // and returning true stops Escape from going further.
        m_table.restoreCell();
        m_table.setModified(true);
        m_model->reload();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MafEditorWindow::Timer1Timer() {
    // Sorting waits while an editor is open, so the row being edited does not move under it. The
    // flag is cleared only after a sort, so the work is done once per batch of edits.
    if (m_table.modified() && !m_view->openEditor()) {
        m_table.sort();
        m_model->reload();
        refreshPlot();
        m_table.setModified(false);
    }
    // The adjust controls are enabled or disabled from the row count alone, on every tick.
    const bool enabled = maf::adjustControlsEnabled(m_table.count());
    for (QWidget* widget : m_adjustWidgets)
        widget->setEnabled(enabled);
    for (QAction* action : m_adjustActions)
        action->setEnabled(enabled);
}

void MafEditorWindow::tableChanged() {
    // A correction shown was worked out for the rows as they were.
    dropCorrection();
    m_model->reload();
    m_view->setColumnWidth(maf::colLabel, kLabelWidth);
    refreshPlot();
}

void MafEditorWindow::refreshPlot() {
    // Drawing takes the fit's points from the rows, as every repaint does.
    maf::fitPointsFromRows(m_table, false);
    // The table's line and the SAMPLE's line are both scaled to the table's y range so they share
    // one axis. The SAMPLE line is drawn only when sampleActive is set.
    m_plot->setCurves(
        toPolygon(maf::plotLine(m_table.grid(), m_table.count(), m_table.yRange())),
        toPolygon(maf::plotLine(m_table.sampleGrid(), m_table.sampleCount(), m_table.yRange())),
        m_table.sampleActive());
}

void MafEditorWindow::setStatus(const QString& text) {
    m_status->setText(text);
}

QString MafEditorWindow::statusText() const {
    return m_status->text();
}

bool MafEditorWindow::commitEdits() {
    // Returns false when the open cell editor's text is refused. Every command then returns early
    // and leaves the table as it was.
    return m_view->commitOpenEditor();
}

} // namespace calvane
