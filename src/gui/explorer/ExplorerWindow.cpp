/*
 * Builds the binary explorer window: a grid of typed fields on the left, a two-column block of
 * command buttons under it, then a hidden progress bar and a note, and a read-only table of the
 * view on the right. fields() reads the widgets into an ExplorerFields, loadView turns the image
 * and those fields into m_view, and showView pushes m_view into the model and sizes the table and
 * window to it. setFields writes fields back without reloading. Typing an address, changing the Y
 * type and stepping a spin box reload, as do clicking a cell or turning the wheel, which move the
 * address first. While AUTO_DEF runs, CANCEL, Escape and closing only ask the run to stop.
 */
#include "ExplorerWindow.h"
#include "StepSpinBox.h"

#include "gui/AppContext.h"
#include "widgets/TextGridModel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace calvane {

using namespace explorer;

namespace {
// The address drop-down shows up to 50 entries before it scrolls.
constexpr int kAddressListLines = 50;
// Rows taller than this make the table scroll instead of the window grow past the screen.
constexpr int kMostTableHeight = 26 * 31;
// Fixed height of every table row; showView adds one pixel to it when grid lines are drawn.
constexpr int kRowHeight = 25;
// Pixels kept free on each side of a text in widenToFont: a text 40 pixels wide needs a column of
// at least 48.
constexpr int kCellPadding = 4;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
std::string text(const QLineEdit* edit) {
    return edit->text().toStdString();
}
// cleanText is the typed text without any prefix or suffix, taken as it stands; core does the
// parsing.
std::string text(const QSpinBox* spin) {
    return spin->cleanText().toStdString();
}
// Each view is copied as Latin-1 with its explicit length, so the views need not end in a null.
QStringList items(std::span<const std::string_view> texts) {
    QStringList list;
    for (std::string_view t : texts)
        list << QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
    return list;
}
QLineEdit* lineEdit(const char* name, const QString& value, QWidget* parent) {
    auto* edit = new QLineEdit(value, parent);
    edit->setObjectName(QString::fromLatin1(name));
    // 70 pixels keeps the two columns of range boxes narrow.
    edit->setMaximumWidth(70);
    return edit;
}
StepSpinBox* spinEdit(const char* name, int minimum, int maximum, int value, QWidget* parent) {
    auto* spin = new StepSpinBox(minimum, maximum, value, parent);
    spin->setObjectName(QString::fromLatin1(name));
    return spin;
}
// The value of a numeric field as the user typed it: C-style, so "7x" is 7.
int spinValue(const std::string& typed) {
    // atoi gives 0 for text that does not start with a number, such as "" or "x7". The spin box's
    // setValue then clamps the result to its range.
    return std::atoi(typed.c_str());
}
} // namespace

// m_view starts default-constructed, so showView at the end sizes the table to an empty view
// before any image or load.
ExplorerWindow::ExplorerWindow(AppContext& context,
                               std::function<DefinitionEditorWindow*()> newDefinitionEditor,
                               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_context(context),
      m_newDefinitionEditor(std::move(newDefinitionEditor)) {
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("BINARY EXPLORER"));
    buildControls();
    showView();
}

void ExplorerWindow::buildControls() {
    // A default-constructed ExplorerFields gives each widget its starting text.
    const ExplorerFields defaults;
    auto* fields = new QGridLayout;
    fields->setSpacing(4);

    m_address = new QComboBox(this);
    m_address->setObjectName(QStringLiteral("address"));
    m_address->setEditable(true);
    // Typed addresses are never added to the list, so the list holds only what listAddresses puts
    // there.
    m_address->setInsertPolicy(QComboBox::NoInsert);
    m_address->setMaxVisibleItems(kAddressListLines);
    m_address->setEditText(qs(defaults.address));
    fields->addWidget(new QLabel(tr("Address"), this), 0, 0);
    fields->addWidget(m_address, 0, 1, 1, 2);

    // Rows and columns take 0 to 32767. The two binary points below take -64 to 64.
    m_rows = spinEdit("rows", 0, 32767, spinValue(defaults.rows), this);
    m_cols = spinEdit("cols", 0, 32767, spinValue(defaults.cols), this);
    m_cols->setToolTip(QStringLiteral("Set to 2 for Functions and to activate Y: BP"));
    fields->addWidget(new QLabel(tr("Rows, Cols"), this), 1, 0);
    fields->addWidget(m_rows, 1, 1);
    fields->addWidget(m_cols, 1, 2);

    m_dataType = new QComboBox(this);
    m_dataType->setObjectName(QStringLiteral("data_type"));
    m_dataType->addItems(items(kDataTypeItems));
    m_dataType->setCurrentText(qs(defaults.data_type));
    m_dataType2 = new QComboBox(this);
    m_dataType2->setObjectName(QStringLiteral("data_type2"));
    m_dataType2->addItems(items(kDataType2Items));
    m_dataType2->setCurrentText(qs(defaults.data_type2));
    fields->addWidget(new QLabel(tr("Type"), this), 2, 0);
    fields->addWidget(m_dataType, 2, 1, 1, 2);
    fields->addWidget(m_dataType2, 3, 1, 1, 2);

    m_bpLabel = new QLabel(QStringLiteral("BP"), this);
    m_bpLabel->setObjectName(QStringLiteral("bp_label"));
    m_xbp = spinEdit("xbp", -64, 64, spinValue(defaults.xbp), this);
    m_ybp = spinEdit("ybp", -64, 64, spinValue(defaults.ybp), this);
    fields->addWidget(m_bpLabel, 4, 0);
    fields->addWidget(m_xbp, 4, 1);
    fields->addWidget(m_ybp, 4, 2);

    m_multiplier = lineEdit("multiplier", qs(defaults.multiplier), this);
    fields->addWidget(new QLabel(tr("Multiplier"), this), 5, 0);
    fields->addWidget(m_multiplier, 5, 1);

    m_l1 = lineEdit("l1", qs(defaults.l1), this);
    m_l2 = lineEdit("l2", qs(defaults.l2), this);
    m_l3 = lineEdit("l3", qs(defaults.l3), this);
    m_l4 = lineEdit("l4", qs(defaults.l4), this);
    m_dr1 = lineEdit("dr1", qs(defaults.dr1), this);
    m_dr2 = lineEdit("dr2", qs(defaults.dr2), this);
    // Each entry becomes one row: a label named for tests and styling, then the low and high
    // boxes.
    const struct {
        const char* caption;
        const char* name;
        QLineEdit* low;
        QLineEdit* high;
    } ranges[] = {{"Data Range1", "data_range1_label", m_l1, m_l2},
                  {"Data Range2", "data_range2_label", m_l3, m_l4},
                  {"Addr Range", "addr_range_label", m_dr1, m_dr2}};
    // Row 6 follows the multiplier on row 5. The three ranges take rows 6 to 8, so the check boxes
    // land on row 9.
    int row = 6;
    for (const auto& range : ranges) {
        auto* label = new QLabel(QString::fromLatin1(range.caption), this);
        label->setObjectName(QString::fromLatin1(range.name));
        fields->addWidget(label, row, 0);
        fields->addWidget(range.low, row, 1);
        fields->addWidget(range.high, row, 2);
        ++row;
    }

    m_xscaling = new QCheckBox(QStringLiteral("x scaling"), this);
    m_xscaling->setObjectName(QStringLiteral("xscaling"));
    m_yscaling = new QCheckBox(QStringLiteral("y scaling"), this);
    m_yscaling->setObjectName(QStringLiteral("yscaling"));
    fields->addWidget(m_xscaling, row, 1);
    fields->addWidget(m_yscaling, row, 2);

    auto* buttons = new QGridLayout;
    buttons->setSpacing(3);
    // The order of this table is the order and placement of the buttons.
    const struct {
        const char* caption;
        const char* name;
        const char* hint;
        void (ExplorerWindow::*command)();
    } commands[] = {
        {"LOAD", "load_button", "Reload Display", &ExplorerWindow::load},
        {"CANCEL", "cancel_button", nullptr, &ExplorerWindow::cancel},
        {"LOCATE", "locate_button", "Load Address box with possible data addresses",
         &ExplorerWindow::locate},
        {"FIND RANGE", "find_range_button", nullptr, &ExplorerWindow::findRange},
        {"DATA BY BP?", "data_by_bp_button", nullptr, &ExplorerWindow::dataByBinaryPoint},
        {"FIND IN", "find_in_button", "Look for the data block above in another binary file",
         &ExplorerWindow::findIn},
        {"FIND MAF", "find_maf_button", nullptr, &ExplorerWindow::findMaf},
        {"FIND SPARK", "find_spark_button", nullptr, &ExplorerWindow::findSpark},
        {"FIND FUEL", "find_fuel_button", nullptr, &ExplorerWindow::findFuel},
        {"DUMP2TXT", "dump2txt_button", "Dump current data to table.txt",
         &ExplorerWindow::dumpToText},
        {"ADD TO DEF", "add_to_def_button", "Add this Data Address/Config to a DEF File",
         &ExplorerWindow::addToChosenDefinition},
        {"ADD TO DEF", "add_to_def2_button", nullptr, &ExplorerWindow::addToLinkedDefinition},
        {"UPDATE_DEF", "update_def_button", nullptr, &ExplorerWindow::updateDefinition},
        {"AUTO_DEF", "auto_def_button",
         "DO NOT Use this function of the file opened is not already lilnked.  Future updates "
         "to address this.",
         &ExplorerWindow::autoDefinition},
    };
    // Two buttons a row: index / 2 is the row and index % 2 the column. LOAD goes to (0,0), CANCEL
    // to (0,1), and the 14th entry, AUTO_DEF, to (6,1).
    int index = 0;
    for (const auto& c : commands) {
        QPushButton* button = addButton(c.caption, c.name, c.hint, c.command);
        buttons->addWidget(button, index / 2, index % 2);
        ++index;
    }
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar stays hidden until AUTO_DEF shows it for its run.
    m_progress->hide();
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("report_note"));
    m_note->setWordWrap(true);
    // Selectable, so the path of a written file can be copied from the note.
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // load assigns m_view rather than replacing the member, so the grid handed to the model stays
    // the same object. showView calls reload after each load.
    m_model = new TextGridModel(m_view.grid, this);
    m_model->setEditable(false);
    // Header cells (fixed rows or columns) get no override. Body cells are yellow where the view
    // marks them and white elsewhere.
    m_model->setColourRule([this](int r, int c) -> std::optional<QColor> {
        if (r < m_view.grid.fixedRows() || c < m_view.grid.fixedCols())
            return std::nullopt;
        return m_view.isYellow(r, c) ? QColor(Qt::yellow) : QColor(Qt::white);
    });
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("table"));
    m_table->setModel(m_model);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->horizontalHeader()->setMinimumSectionSize(8);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setWordWrap(false);
    // The viewport's wheel events come to eventFilter, which turns them into address steps.
    m_table->viewport()->installEventFilter(this);
    connect(m_table, &QTableView::clicked, this,
            [this](const QModelIndex& at) { cellClicked(at.row(), at.column()); });

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addSpacing(6);
    left->addLayout(buttons);
    left->addWidget(m_progress);
    left->addWidget(m_note);
    left->addStretch(1);
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    // The table stands 5 pixels right of the fields, its top level with the address box.
    top->setSpacing(5);
    top->addLayout(left);
    top->addWidget(m_table, 0, Qt::AlignTop | Qt::AlignLeft);
    top->addStretch(1);

    // Every change of the address or of the Y signedness, and every spin button, reloads.
    connect(m_address, &QComboBox::editTextChanged, this, [this] { load(); });
    connect(m_dataType2, &QComboBox::currentTextChanged, this, [this] { load(); });
    // The spin boxes reload only on StepSpinBox's stepped signal. A change to the first type box,
    // a line edit or a check box waits for LOAD or the next reload.
    for (StepSpinBox* spin : {m_rows, m_cols, m_xbp, m_ybp})
        connect(spin, &StepSpinBox::stepped, this, [this] { load(); });
}

QPushButton* ExplorerWindow::addButton(const char* caption, const char* name, const char* hint,
                                       void (ExplorerWindow::*command)()) {
    auto* button = new QPushButton(QString::fromLatin1(caption), this);
    button->setObjectName(QString::fromLatin1(name));
    // Buttons are connected straight to their member command, which runs with no arguments.
    button->setAutoDefault(false);
    if (hint)
        button->setToolTip(QString::fromLatin1(hint));
    connect(button, &QPushButton::clicked, this, command);
    // CANCEL stays out of m_commands, so setCommandsEnabled(false) during AUTO_DEF leaves it
    // usable to stop the run.
    if (command == &ExplorerWindow::cancel)
        m_cancel = button;
    else
        m_commands << button;
    return button;
}

// ---- what openers hand over -----------------------------------------------------------------

void ExplorerWindow::setImage(const QString& binPath, Bytes image) {
    // Nothing reloads here: the view keeps its old contents until the opener calls load().
    m_binPath = binPath;
    m_image = std::move(image);
    setWindowTitle(binPath);
}

bool ExplorerWindow::openFile(const QString& binPath) {
    auto bytes = readFileBytes(binPath.toStdString());
    // On a read failure the window still takes the path as its caption, with an empty image.
    setImage(binPath, bytes ? std::move(*bytes) : Bytes());
    return bytes.ok();
}

void ExplorerWindow::setTag(const QString& tagName, const QString& definitionPath) {
    m_tagName = tagName;
    m_definitionPath = definitionPath;
}

void ExplorerWindow::setFields(const ExplorerFields& f) {
    // Filling the fields is not a change by the user: nothing reloads meanwhile.
    const QList<QWidget*> controls = {m_address, m_dataType2};
    // Only the two controls whose change signals reload are blocked. The spin boxes reload only
    // through stepped.
    for (QWidget* control : controls)
        control->blockSignals(true);
    m_address->setEditText(qs(f.address));
    // Each spin value passes through atoi and then the box's clamp. "40000" in rows shows as
    // 32767.
    m_rows->setValue(spinValue(f.rows));
    m_cols->setValue(spinValue(f.cols));
    m_dataType->setCurrentText(qs(f.data_type));
    m_dataType2->setCurrentText(qs(f.data_type2));
    m_xbp->setValue(spinValue(f.xbp));
    m_ybp->setValue(spinValue(f.ybp));
    m_multiplier->setText(qs(f.multiplier));
    m_l1->setText(qs(f.l1));
    m_l2->setText(qs(f.l2));
    m_l3->setText(qs(f.l3));
    m_l4->setText(qs(f.l4));
    m_dr1->setText(qs(f.dr1));
    m_dr2->setText(qs(f.dr2));
    m_xscaling->setChecked(f.xscaling);
    m_yscaling->setChecked(f.yscaling);
    for (QWidget* control : controls)
        control->blockSignals(false);
}

ExplorerFields ExplorerWindow::fields() const {
    // Every field is taken as text, even the numeric ones, so what the user typed reaches core
    // unchanged.
    ExplorerFields f;
    f.address = m_address->currentText().toStdString();
    f.rows = text(m_rows);
    f.cols = text(m_cols);
    f.data_type = m_dataType->currentText().toStdString();
    f.data_type2 = m_dataType2->currentText().toStdString();
    f.xbp = text(m_xbp);
    f.ybp = text(m_ybp);
    f.multiplier = text(m_multiplier);
    f.l1 = text(m_l1);
    f.l2 = text(m_l2);
    f.l3 = text(m_l3);
    f.l4 = text(m_l4);
    f.dr1 = text(m_dr1);
    f.dr2 = text(m_dr2);
    f.xscaling = m_xscaling->isChecked();
    f.yscaling = m_yscaling->isChecked();
    return f;
}

// ---- the view -------------------------------------------------------------------------------

void ExplorerWindow::load() {
    // Each load rebuilds the whole view from the image and the current fields.
    m_view = loadView(m_image, fields());
    showView();
}

void ExplorerWindow::showView() {
    m_model->reload();
    const bool function = m_view.functionMode;
    // An empty label from the view falls back to "BP".
    m_bpLabel->setText(qs(m_view.bpLabel.empty() ? std::string("BP") : m_view.bpLabel));
    // The Y binary point exists only in function mode; otherwise it is hidden and disabled.
    m_ybp->setVisible(function);
    m_ybp->setEnabled(function);
    // Widening runs before the widths are applied, so the font's extra width is in them.
    widenToFont();
    // A Qt section holds its grid line, which the widths and heights leave out.
    const int line = m_table->showGrid() ? 1 : 0;
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight + line);
    for (int c = 0; c < static_cast<int>(m_view.columnWidths.size()); ++c)
        m_table->setColumnWidth(c, m_view.columnWidths[static_cast<std::size_t>(c)] + line);
    // The frame is counted on both sides, in width and in height.
    int width = m_view.gridWidth(line) + 2 * m_table->frameWidth();
    int height = m_view.gridHeight(line) + 2 * m_table->frameWidth();
    // The cap is 26 * 31 = 806 pixels. A taller grid scrolls, and the width grows by the scroll
    // bar so the bar does not cover the last column.
    if (height > kMostTableHeight) {
        height = kMostTableHeight;
        width += m_table->verticalScrollBar()->sizeHint().width();
    }
    // With the table's size fixed, adjustSize fits the window around the layout.
    m_table->setFixedSize(width, height);
    adjustSize();
}

void ExplorerWindow::widenToFont() {
    // The widths allow 8 pixels a character; a wider font would cut the texts short, so a
    // column is widened to its longest text (the one with the most characters) where needed.
    QFont boldFont = m_table->font();
    boldFont.setBold(true);
    const QFontMetrics plain(m_table->font());
    const QFontMetrics bold(boldFont);
    const TextGrid& grid = m_view.grid;
    for (int c = 0; c < static_cast<int>(m_view.columnWidths.size()); ++c) {
        int widest = 0;
        std::size_t longest = 0;
        for (int r = 0; r < grid.rowCount(); ++r) {
            const std::string& cellText = grid.cell(r, c);
            // Only a text at least as long as the longest so far is measured. With "WWW" then
            // "1234" both are measured; with "1234" first, "WWW" is skipped.
            if (cellText.size() < longest)
                continue;
            longest = cellText.size();
            const bool fixed = r < grid.fixedRows() || c < grid.fixedCols();
            // Header cells are measured in bold, body cells in the plain font.
            widest = std::max(widest, (fixed ? bold : plain).horizontalAdvance(qs(cellText)));
        }
        int& width = m_view.columnWidths[static_cast<std::size_t>(c)];
        // A column only ever widens. A width of 48 with a 50-pixel text becomes 58; with a
        // 30-pixel text it stays 48.
        width = std::max(width, widest + 2 * kCellPadding);
    }
}

void ExplorerWindow::cellClicked(int row, int col) {
    // Only cells that cellAddress maps to an address move the view; clicks elsewhere do nothing.
    const auto address = cellAddress(m_view, row, col);
    if (address)
        showAddress(*address);
}

void ExplorerWindow::showAddress(const std::string& address) {
    // The edit text changes without firing editTextChanged, so the explicit load below runs once
    // instead of twice.
    m_address->blockSignals(true);
    m_address->setEditText(qs(address));
    m_address->blockSignals(false);
    load();
}

void ExplorerWindow::moveByWheel(int steps) {
    // wheelAddress steps from the current fields, so the element size follows the type and shape
    // shown.
    showAddress(wheelAddress(fields(), steps));
}

void ExplorerWindow::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A horizontal-only wheel has no vertical delta and goes to the base class.
    if (delta == 0)
        return QWidget::wheelEvent(event);
    // Down moves forward by one element, up back.
    moveByWheel(delta < 0 ? 1 : -1);
    event->accept();
}

bool ExplorerWindow::eventFilter(QObject* watched, QEvent* event) {
    // Over the table the wheel steps the address instead of scrolling.
    if (watched == m_table->viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        // Consumed, so the table itself never scrolls by wheel.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- closing ----------------------------------------------------------------------------------

void ExplorerWindow::cancel() {
    // During a run only the flag is set. AUTO_DEF's progress callback reads it after processing
    // events and stops the run.
    if (m_autoDefRunning)
        m_cancelRequested = true;
    else
        close();
}

void ExplorerWindow::keyPressEvent(QKeyEvent* event) {
    // Escape is CANCEL: it closes the window, or stops AUTO_DEF while that runs.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ExplorerWindow::closeEvent(QCloseEvent* event) {
    // A running AUTO_DEF still uses the window: closing it asks the run to stop instead.
    if (m_autoDefRunning) {
        m_cancelRequested = true;
        // Ignoring the event keeps the window, which the running AUTO_DEF still reads through its
        // guarded pointer.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void ExplorerWindow::setCommandsEnabled(bool enabled) {
    // m_cancel is not in this list.
    for (QPushButton* button : m_commands)
        button->setEnabled(enabled);
}

} // namespace calvane
