/*
 * Builds the fixed-size Setup window with four tabs, each filled by its build method, then shows
 * the stored settings from loadSetupValues and adds the ports that can be opened to the port
 * lists. values() reads every field back into a SetupValues, mostly as text, and showValues() does
 * the reverse. OK saves what values() returns with saveSetupValues and hides the window, reporting
 * a failed save; CANCEL only hides it, leaving the typed text in the fields. The int accessors
 * parse the fields' current text, so they follow unsaved edits.
 */
#include "SetupWindow.h"

#include "ColorText.h"
#include "gui/AppContext.h"
#include "platform/PortResolver.h"
#include "update/UpdateServerNote.h"
#include "util/Format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace calvane {

namespace {

// std::string overload: fromStdString reads the bytes as UTF-8.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The string_view need not end in a null, so its size is passed explicitly to fromUtf8.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string str(const QString& text) {
    return text.toStdString();
}

// scanInt gives a long; clamping keeps a large value from wrapping, so 3000000000 becomes INT_MAX.
int boxInt(const QString& text) {
    const long value = scanInt(str(text));
    return int(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// A free-text combo box: typing never adds an item, and any text may stand in it.
QComboBox* freeTextCombo(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // With NoInsert, text typed and confirmed with Enter stays in the edit field only; the item
    // list keeps just what the code adds.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QLineEdit* lineEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel* buddyLabel(const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

// Shows a stored name whether or not it is one of the items.
void showComboText(QComboBox* box, const QString& text) {
    // findText matches the whole text, with case, by default, so "com1" does not select an item
    // "COM1".
    const int index = box->findText(text);
    if (index >= 0) {
        box->setCurrentIndex(index);
        return;
    }
    // Clearing the index first leaves no item selected, so a stored name that is not in the list,
    // such as a port that is absent now, still shows as the edit text.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

} // namespace

// CustomizeWindowHint with these hints gives a title bar, system menu, minimize and close buttons
// but no maximize button; the size is fixed below.
SetupWindow::SetupWindow(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_context(context) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Setup"));
    setFixedSize(626, 481);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    // Each entry gives the tab caption, the page's object name and the member that fills the page;
    // the page is built before addTab so the tab gets it complete.
    const struct {
        const char* caption;
        const char* name;
        void (SetupWindow::*build)(QWidget*);
    } pages[] = {
        {"PCM ", "pcm_page", &SetupWindow::buildPcmPage},
        {"User", "user_page", &SetupWindow::buildUserPage},
        {"Data Color", "data_color_page", &SetupWindow::buildColorPage},
        {"COM", "com_page", &SetupWindow::buildComPage},
    };
    for (const auto& p : pages) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(QLatin1String(p.name));
        (this->*p.build)(page);
        m_pages->addTab(page, QLatin1String(p.caption));
    }
    // The PCM tab is shown first.
    m_pages->setCurrentIndex(0);

    auto* ok = button(QStringLiteral("OK"), "ok_button", this);
    auto* cancel = button(QStringLiteral("CANCEL"), "cancel_button", this);
    connect(ok, &QPushButton::clicked, this, &SetupWindow::okClicked);
    // CANCEL only hides: the fields keep what was typed until showValues runs again.
    connect(cancel, &QPushButton::clicked, this, &SetupWindow::hide);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    // All pages are built above, so every field showValues writes exists; fillPortLists runs after
    // it and keeps the stored port names shown.
    showValues(loadSetupValues(m_context.settings));
    fillPortLists();
}

void SetupWindow::buildPcmPage(QWidget* page) {
    m_pcmFormat = new QComboBox(page);
    m_pcmFormat->setObjectName(QStringLiteral("pcm_format"));
    // values() stores the selected item's index as pcm_format, so the order of kPcmFormatItems
    // decides what each stored number means.
    for (std::string_view item : kPcmFormatItems)
        m_pcmFormat->addItem(qs(item));
    m_pcmFormat->setToolTip(QStringLiteral(
        "This changes the byte order read by the program; FORD=MSB->LSB, GM=LSB->MSB"));

    auto* format = new QHBoxLayout;
    format->addWidget(
        buddyLabel(QStringLiteral("Byte Configuration For BIN File"), m_pcmFormat, page));
    format->addWidget(m_pcmFormat);
    format->addStretch(1);

    auto* group = new QGroupBox(QStringLiteral("Block Sensitivity"), page);
    group->setObjectName(QStringLiteral("block_sensitivity"));
    auto* grid = new QGridLayout(group);
    const struct {
        const char* caption;
        const char* name;
        QComboBox** box;
    } rows[] = {
        {"Scalars", "scalar_sens", &m_scalarSens},
        {"Tables", "table_sens", &m_tableSens},
        {"Functions", "function_sens", &m_functionSens},
    };
    int row = 0;
    for (const auto& r : rows) {
        // The boxes offer 1 to 10 but stay editable, so any text can be stored; the int accessors
        // clamp it through boxInt.
        QComboBox* box = freeTextCombo(r.name, group);
        box->setMinimumWidth(70);
        for (int n = 1; n <= 10; ++n)
            box->addItem(QString::number(n));
        *r.box = box;
        grid->addWidget(buddyLabel(QLatin1String(r.caption), box, group), row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    // The empty third column takes all spare width, keeping labels and boxes packed at the left.
    grid->setColumnStretch(2, 1);

    m_keepChecksum =
        new QCheckBox(QStringLiteral("Keep the EEC checksum right after every edit"), page);
    m_keepChecksum->setObjectName(QStringLiteral("keep_checksum"));
    m_keepChecksum->setToolTip(QStringLiteral(
        "Sets the correction word of a bin whose checksum was recognised when it was opened"));
    m_startupSearch =
        new QCheckBox(QStringLiteral("Search the ports for devices when the program starts"), page);
    m_startupSearch->setObjectName(QStringLiteral("startup_search"));
    m_startupSearch->setToolTip(
        QStringLiteral("When off, a device is searched for when an operation first needs it"));

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(format);
    layout->addWidget(group);
    layout->addWidget(m_keepChecksum);
    layout->addWidget(m_startupSearch);
    layout->addStretch(1);
}

void SetupWindow::buildUserPage(QWidget* page) {
    m_hexEditorLink = lineEdit("hexeditorlnk", page);
    auto* browse = button(QStringLiteral("..."), "hexeditor_browse_button", page);
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, &SetupWindow::browseHexEditor);
    // Stored as text by values(); maxHistory() reads it as a number through boxInt.
    m_maxHist = lineEdit("maxhist", page);
    m_maxHist->setMaximumWidth(80);
    m_viewChanges =
        new QCheckBox(QStringLiteral("Display changes when saving bin or pbf files"), page);
    m_viewChanges->setObjectName(QStringLiteral("view_changes"));

    auto* grid = new QGridLayout(page);
    grid->addWidget(buddyLabel(QStringLiteral("HexEditorLink"), m_hexEditorLink, page), 0, 0);
    grid->addWidget(m_hexEditorLink, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(buddyLabel(QStringLiteral("Max History Files"), m_maxHist, page), 1, 0);
    grid->addWidget(m_maxHist, 1, 1, Qt::AlignLeft);
    grid->addWidget(m_viewChanges, 2, 0, 1, 3);
    m_updateServerNote = new QLabel(page);
    m_updateServerNote->setObjectName(QStringLiteral("update_server_note"));
    m_updateServerNote->setWordWrap(true);
    grid->addWidget(m_updateServerNote, 3, 0, 1, 3);
    // The empty row below the last widget takes the spare height, so the fields sit at the top of
    // the page.
    grid->setRowStretch(4, 1);
}

void SetupWindow::addColorRow(QGroupBox* group, int row, const QString& caption,
                              const char* buttonName, QLabel*& label, const char* labelName) {
    // The group must already have a QGridLayout, as buildColorPage sets before it calls this; the
    // cast is not checked.
    auto* grid = static_cast<QGridLayout*>(group->layout());
    auto* b = button(caption, buttonName, group);
    // label is a reference to the caller's member, such as m_tableLevel[i], which gets the new
    // label here.
    label = new QLabel(group);
    label->setObjectName(QLatin1String(labelName));
    QLabel* target = label;
    // The lambda captures a copy of the pointer, so each button opens the colour chooser for its
    // own label.
    connect(b, &QPushButton::clicked, this, [this, target] { chooseColor(target); });
    grid->addWidget(b, row, 0);
    grid->addWidget(label, row, 1);
}

void SetupWindow::buildColorPage(QWidget* page) {
    auto* group = new QGroupBox(QStringLiteral("Table Color Coding"), page);
    group->setObjectName(QStringLiteral("table_color_coding"));
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(2, 1);

    static const char* const kButtonNames[5] = {"table_c1_button", "table_c2_button",
                                                "table_c3_button", "table_c4_button",
                                                "table_c5_button"};
    static const char* const kLabelNames[5] = {"tablel1", "tablel2", "tablel3", "tablel4",
                                               "tablel5"};
    for (int i = 0; i < 5; ++i)
        addColorRow(group, i, QStringLiteral("Table C%1").arg(i + 1), kButtonNames[i],
                    m_tableLevel[i], kLabelNames[i]);
    addColorRow(group, 5, QStringLiteral("Function Odd"), "function_odd_button", m_user1,
                "user1_label");
    addColorRow(group, 6, QStringLiteral("Function Even"), "function_even_button", m_user2,
                "user2_label");
    // The C4 and C5 buttons are found again by object name and disabled, so those two colours
    // cannot be picked here; their labels still show and save the stored text.
    for (const char* name : {"table_c4_button", "table_c5_button"})
        group->findChild<QPushButton*>(QLatin1String(name))->setEnabled(false);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch(1);
}

void SetupWindow::buildComPage(QWidget* page) {
    m_zelt1Port = freeTextCombo("zelt1port", page);
    m_writeDelay = lineEdit("write_delay", page);
    m_writeDelay->setToolTip(QStringLiteral(
        "(increase if sys hangs/slower, decrease for faster writes or until errors occur)"));
    m_readDelay = lineEdit("read_delay", page);
    m_readDelay->setToolTip(
        QStringLiteral("decrease for faster reads/increase to prevent errors or slower)"));
    m_eraseDelay = lineEdit("erase_delay", page);
    m_port2 = freeTextCombo("port2", page);
    m_port1 = freeTextCombo("port1", page);
    m_port1->setToolTip(QStringLiteral("Port to Log Data From; Make sure this port is NOT in use "
                                       "by windows  for modem, mouse, etc. "));
    auto* reset = button(QStringLiteral("RESET DELAY"), "reset_delay_button", page);
    connect(reset, &QPushButton::clicked, this, &SetupWindow::resetDelayClicked);

    // Each row pairs a caption with its field; the loop below gives every field the same minimum
    // width of 120 and a buddy label.
    const struct {
        const char* caption;
        QWidget* field;
    } rows[] = {
        {"Zelt1 Device Port:", m_zelt1Port},
        {"WriteDelay (milliseconds)", m_writeDelay},
        {"ReadDelay (milliseconds)", m_readDelay},
        {"EraseDelay (milliseconds)", m_eraseDelay},
        {"Sorrel Port", m_port2},
        {"OBD-II Datalog Port: ", m_port1},
    };
    auto* grid = new QGridLayout(page);
    int row = 0;
    for (const auto& r : rows) {
        r.field->setMinimumWidth(120);
        grid->addWidget(buddyLabel(QLatin1String(r.caption), r.field, page), row, 0);
        grid->addWidget(r.field, row, 1);
        ++row;
    }
    // RESET DELAY goes on the row after the last field, and the row after that stretches to push
    // everything up.
    grid->addWidget(reset, row, 0, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row + 1, 1);
}

SetupValues SetupWindow::values() const {
    SetupValues v;
    // The index of the selected byte-order item, as listed in kPcmFormatItems.
    v.pcm_format = m_pcmFormat->currentIndex();
    v.scalar_sens = str(m_scalarSens->currentText());
    v.table_sens = str(m_tableSens->currentText());
    v.function_sens = str(m_functionSens->currentText());
    v.erase_delay = str(m_eraseDelay->text());
    v.read_delay = str(m_readDelay->text());
    v.write_delay = str(m_writeDelay->text());
    v.maxhist = str(m_maxHist->text());
    v.hexeditorlnk = str(m_hexEditorLink->text());
    v.port1 = str(m_port1->currentText());
    v.port2 = str(m_port2->currentText());
    v.zelt1port = str(m_zelt1Port->currentText());
    v.view_changes = m_viewChanges->isChecked();
    v.keep_checksum = m_keepChecksum->isChecked();
    v.startup_search = m_startupSearch->isChecked();
    // A colour is stored as its label's text, the hex that colorText wrote when a colour was
    // chosen.
    v.tablel1 = str(m_tableLevel[0]->text());
    v.tablel2 = str(m_tableLevel[1]->text());
    v.tablel3 = str(m_tableLevel[2]->text());
    v.tablel4 = str(m_tableLevel[3]->text());
    v.tablel5 = str(m_tableLevel[4]->text());
    v.user1_label = str(m_user1->text());
    v.user2_label = str(m_user2->text());
    return v;
}

void SetupWindow::showValues(const SetupValues& v) {
    // The stored number is used as an item index directly.
    m_pcmFormat->setCurrentIndex(v.pcm_format);
    showComboText(m_scalarSens, qs(v.scalar_sens));
    showComboText(m_tableSens, qs(v.table_sens));
    showComboText(m_functionSens, qs(v.function_sens));
    m_eraseDelay->setText(qs(v.erase_delay));
    m_readDelay->setText(qs(v.read_delay));
    m_writeDelay->setText(qs(v.write_delay));
    m_maxHist->setText(qs(v.maxhist));
    m_hexEditorLink->setText(qs(v.hexeditorlnk));
    showComboText(m_port1, qs(v.port1));
    showComboText(m_port2, qs(v.port2));
    showComboText(m_zelt1Port, qs(v.zelt1port));
    m_viewChanges->setChecked(v.view_changes);
    m_keepChecksum->setChecked(v.keep_checksum);
    m_startupSearch->setChecked(v.startup_search);
    m_tableLevel[0]->setText(qs(v.tablel1));
    m_tableLevel[1]->setText(qs(v.tablel2));
    m_tableLevel[2]->setText(qs(v.tablel3));
    m_tableLevel[3]->setText(qs(v.tablel4));
    m_tableLevel[4]->setText(qs(v.tablel5));
    m_user1->setText(qs(v.user1_label));
    m_user2->setText(qs(v.user2_label));
    // The update server line is read again from the settings on every showValues, not taken from
    // the SetupValues.
    showUpdateServer();
}

// The server is set with `calvane-cli settings set UpdateServer URL`; shown here with what a
// plain address means for the password.
void SetupWindow::showUpdateServer() {
    // An empty value shows as "none set".
    const std::string server =
        m_context.settings.readText(SettingsKey::Main, kConfigurationSection, "UpdateServer");
    QString text = QStringLiteral("Update server: ") +
                   (server.empty() ? QStringLiteral("none set") : QString::fromStdString(server));
    // A note line is added only when updateServerNote returns text for this server.
    if (const std::string note = updateServerNote(server); !note.empty())
        text += QLatin1Char('\n') + QString::fromStdString(note);
    m_updateServerNote->setText(text);
}

void SetupWindow::fillPortLists() {
    const QStringList serial = PortResolver::openablePorts(7);
    const QStringList parallel = PortResolver::openableParallelPorts(8);
    const struct {
        QComboBox* box;
        QStringList items;
    } lists[] = {
        {m_port1, serial + parallel},
        {m_port2, serial},
        {m_zelt1Port, serial},
    };
    for (const auto& l : lists) {
        // Adding the first item would replace the stored name in the edit field.
        const QString shown = l.box->currentText();
        l.box->addItems(l.items);
        // The text taken before adding is selected again if it is now an item, or shown as edit
        // text if it is not.
        showComboText(l.box, shown);
    }
}

// These accessors read the fields, not the saved settings, so they follow text typed but not yet
// saved.
int SetupWindow::readDelayMs() const {
    return boxInt(m_readDelay->text());
}

int SetupWindow::scalarSens() const {
    return boxInt(m_scalarSens->currentText());
}

int SetupWindow::tableSens() const {
    return boxInt(m_tableSens->currentText());
}

int SetupWindow::functionSens() const {
    return boxInt(m_functionSens->currentText());
}

int SetupWindow::maxHistory() const {
    return boxInt(m_maxHist->text());
}

// The window hides whether or not the save worked; a failure is reported first under the window
// title "Setup".
void SetupWindow::okClicked() {
    const Status status = saveSetupValues(m_context.settings, values());
    if (!status)
        m_context.dialogs.message(this, windowTitle(), qs(status.message()));
    hide();
}

void SetupWindow::resetDelayClicked() {
    // resetDelay works on a copy of the current field values; only its erase_delay is written back
    // to a field.
    SetupValues v = values();
    resetDelay(v);
    m_eraseDelay->setText(qs(v.erase_delay));
    // okClicked reads the fields again, so the reset erase delay is saved together with every
    // other field as typed.
    okClicked();
}

void SetupWindow::chooseColor(QLabel* label) {
    // Text that is not hex, such as an empty label, gives an invalid colour, and the chooser then
    // starts at white.
    const QColor initial = colorFromText(label->text());
    const std::optional<QColor> chosen =
        m_context.dialogs.chooseColor(this, initial.isValid() ? initial : QColor(Qt::white));
    // A cancelled chooser returns no colour and the label keeps its text.
    if (chosen)
        label->setText(colorText(*chosen));
}

void SetupWindow::browseHexEditor() {
    const QFileInfo current(m_hexEditorLink->text());
    // The dialog opens in the current editor's folder only when the field holds an absolute path
    // whose folder exists; otherwise the folder is left empty.
    const QString folder =
        current.isAbsolute() && current.dir().exists() ? current.absolutePath() : QString();
    const QString path = m_context.dialogs.openFile(this, QStringLiteral("Open"),
                                                    QStringLiteral("All Files|*.*"), folder, {});
    // Cancelling the dialog returns an empty path, and the field is then set to
    // defaultHexEditorLink() rather than keeping its previous text.
    m_hexEditorLink->setText(path.isEmpty() ? qs(defaultHexEditorLink()) : path);
}

} // namespace calvane
