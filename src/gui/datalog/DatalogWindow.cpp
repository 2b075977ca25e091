/*
 * Builds the datalog window as four tabs, STATUS, DATA, PID and CHART, and opens it on DATA. Tool
 * bar actions call the window's command methods, and the models are bound to the m_data and m_pid
 * grids those methods change. The PID view's header clicks, Insert, Delete, row drags and refused
 * edits are routed to the sorting, row-editing and message methods. Construction ends in the idle
 * tool bar state, and every message box goes through the context's dialogs under the window
 * caption.
 */
#include "DatalogWindow.h"

#include "datalog/LogChart.h"
#include "datalog/LogGridModel.h"
#include "datalog/PidCellDelegate.h"
#include "datalog/PidGridModel.h"
#include "datalog/PidGridView.h"
#include "gui/AppContext.h"
#include "widgets/GridView.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace calvane {

using namespace datalog;

namespace {
// Used both as the window title and as the title of every message box the window shows.
constexpr const char* kCaption = "OBD-II DATALOG VIEW";
// The data grid's background.
const QColor kPaleYellow(255, 255, 225);
} // namespace

DatalogWindow::DatalogWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_context(context), m_pid(makePidGrid()) {
    setObjectName(QStringLiteral("dlog"));
    setWindowTitle(QString::fromLatin1(kCaption));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->addTab(buildStatusPage(), QStringLiteral("STATUS"));
    m_pages->addTab(buildDataPage(), QStringLiteral("DATA"));
    m_pages->addTab(buildPidPage(), QStringLiteral("PID"));
    m_chart = new LogChart(m_pages);
    m_pages->addTab(m_chart, QStringLiteral("CHART"));
    // Index 1 is the DATA tab.
    m_pages->setCurrentIndex(1);
    setCentralWidget(m_pages);
    // Must follow the page builders, because setLogging enables and disables the button and
    // actions they create.
    setLogging(false);
    resize(900, 600);
}

DatalogWindow::~DatalogWindow() {
    // The views outlive this body and may still ask the models for cells of grids gone by then.
    m_dataView->setModel(nullptr);
    m_pidView->setModel(nullptr);
}

// The text is selectable so a VIN or serial number can be copied. showStatus fills it in after
// CONNECT.
QLabel* DatalogWindow::statusValue(const char* objectName) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(objectName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget* DatalogWindow::buildStatusPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("status_page"));
    auto* grid = new QGridLayout(page);
    // Each call puts the caption and value under the rows already there, and returns the label so
    // each member is set in one line.
    const auto row = [grid](const char* caption, QLabel* value) {
        const int at = grid->rowCount();
        grid->addWidget(new QLabel(QString::fromLatin1(caption)), at, 0);
        grid->addWidget(value, at, 1);
        return value;
    };
    m_vin = row("Vehicle Vin Number: ", statusValue("vinstg"));
    m_connectedToPc = row("Device Connected To PC:  ", statusValue("dpcstg"));
    m_connectedToVehicle = row("Device Connected to Vehicle:  ", statusValue("dvehstg"));
    m_port = row("ComPort: ", statusValue("portstg"));
    m_model = row("Cable Model Number:  ", statusValue("cmodstg"));
    m_serial = row("Cable Serial Number:  ", statusValue("cserstg"));
    m_firmware = row("Cable Firmware Version:  ", statusValue("cfirstg"));
    m_obdDesign = row("OBD Vehicle Design:", statusValue("obdstg"));
    m_oxygenSensors = row("O2 Sensor Configuration: ", statusValue("senstg"));
    m_connect = new QPushButton(QStringLiteral("CONNECT"), page);
    m_connect->setObjectName(QStringLiteral("connect"));
    m_connect->setToolTip(tr("Find the OBD-II cable and ask it and the vehicle what they are"));
    connect(m_connect, &QPushButton::clicked, this, &DatalogWindow::Connect);
    grid->addWidget(m_connect, grid->rowCount(), 0, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    // A stretching empty row below the last one keeps the rows at the top of the page.
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

// icon is a QStyle::StandardPixmap passed as int and cast back. The action belongs to the window,
// and the hint serves as both tool tip and status tip.
QAction* DatalogWindow::addTool(QToolBar* bar, const QString& text, const char* objectName,
                                const QString& hint, int icon, std::function<void()> command) {
    auto* action =
        new QAction(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)), text, this);
    action->setObjectName(QLatin1String(objectName));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    connect(action, &QAction::triggered, this, std::move(command));
    bar->addAction(action);
    return action;
}

// The page must already have its layout, because the bar is added to it; both page builders create
// their QVBoxLayout first.
QToolBar* DatalogWindow::addPageToolBar(QWidget* page, const char* objectName) {
    auto* bar = new QToolBar(page);
    bar->setObjectName(QLatin1String(objectName));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    page->layout()->addWidget(bar);
    return bar;
}

QWidget* DatalogWindow::buildDataPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("data_page"));
    auto* layout = new QVBoxLayout(page);
    m_dataTools = addPageToolBar(page, "data_toolbar");
    m_startLog = addTool(m_dataTools, QStringLiteral("Start Log"), "startlog",
                         QStringLiteral("Start Log"), QStyle::SP_MediaPlay, [this] { StartLog(); });
    m_stopLog = addTool(m_dataTools, QStringLiteral("Stop Log"), "stoplog",
                        QStringLiteral("Stop Log"), QStyle::SP_MediaStop, [this] { StopLog(); });
    m_dataTools->addSeparator();
    m_openLog = addTool(m_dataTools, tr("Open Log"), "openlog", tr("Open a log file"),
                        QStyle::SP_DialogOpenButton, [this] { openLog(); });
    m_saveLog = addTool(m_dataTools, tr("Save Log"), "savelog",
                        tr("Save the log as a workbook or as comma-separated values"),
                        QStyle::SP_DialogSaveButton, [this] { saveLog(); });
    m_dataTools->addSeparator();
    m_historyRow = new QLabel(QStringLiteral("1"), m_dataTools);
    m_historyRow->setObjectName(QStringLiteral("rowstg"));
    m_historyRow->setToolTip(tr("The data grid row of the sample under way"));
    m_historyRow->setMinimumWidth(48);
    m_dataTools->addWidget(m_historyRow);

    // dataGridReplaced reloads this model whenever m_data is replaced. The colour rule paints
    // every cell pale yellow.
    m_dataModel = new LogGridModel(m_data, this);
    m_dataModel->setEditable(false);
    m_dataModel->setColourRule([](int, int) { return std::optional<QColor>(kPaleYellow); });
    m_dataView = new GridView(page);
    m_dataView->setObjectName(QStringLiteral("dg"));
    m_dataView->setModel(m_dataModel);
    // Row 0 holds the column titles, the same row dataGridReplaced measures for column widths.
    m_dataView->setHeaderRows(1);
    m_dataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // #FFFFE1 is kPaleYellow (255, 255, 225), so the area outside the cells matches the cells.
    m_dataView->setStyleSheet(QStringLiteral("QTableView { background-color: #FFFFE1; }"));
    layout->addWidget(m_dataView);
    return page;
}

QWidget* DatalogWindow::buildPidPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pid_page"));
    auto* layout = new QVBoxLayout(page);
    m_pidTools = addPageToolBar(page, "pid_toolbar");
    addTool(m_pidTools, tr("Open PID List"), "openpid", tr("Open a PID list"),
            QStyle::SP_DialogOpenButton, [this] { openPidList(); });
    addTool(m_pidTools, tr("Save PID List"), "savepid", tr("Save the PID list"),
            QStyle::SP_DialogSaveButton, [this] { savePidList(); });
    addTool(m_pidTools, tr("Remove Empty Rows"), "removeempty",
            tr("Remove every row without a PARAM_NAME"), QStyle::SP_DialogDiscardButton,
            [this] { removeEmptyRows(); });
    addTool(m_pidTools, tr("Add Row"), "addrow", tr("Add a row at the end of the list"),
            QStyle::SP_FileDialogNewFolder, [this] { addRow(); });
    layout->addWidget(m_pidTools);

    // Every PID command reloads this model through pidListReplaced after changing m_pid.
    m_pidModel = new PidGridModel(m_pid, this);
    m_pidView = new PidGridView(page);
    m_pidView->setObjectName(QStringLiteral("pidgrid"));
    m_pidView->setModel(m_pidModel);
    m_pidView->setHeaderRows(1);
    m_pidView->setItemDelegate(new PidCellDelegate(m_pidView));
    // AnyKeyPressed lets typing start an edit; commitPidEdit writes an open editor back before
    // each command.
    m_pidView->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(m_pidView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &DatalogWindow::sortPidList);
    connect(m_pidView, &PidGridView::insertPressed, this, &DatalogWindow::insertRowAtCurrent);
    connect(m_pidView, &PidGridView::deletePressed, this, &DatalogWindow::deleteSelectedRows);
    connect(m_pidView, &PidGridView::rowDragged, this, &DatalogWindow::moveRow);
    // A text the view refused is reported with the words typed.
    connect(m_pidView, &GridView::editRefused, this, [this](const QString& text) {
        message("\"" + text.toStdString() + "\" is not a number.");
    });
    layout->addWidget(m_pidView);
    return page;
}

void DatalogWindow::closeEvent(QCloseEvent* event) {
    // A log nobody sees would hold the cable until the program ends.
    StopLog();
    QMainWindow::closeEvent(event);
}

void DatalogWindow::message(const std::string& text) {
    // The window caption is the title of every message box.
    m_context.dialogs.message(this, QString::fromLatin1(kCaption), QString::fromStdString(text));
}

} // namespace calvane
