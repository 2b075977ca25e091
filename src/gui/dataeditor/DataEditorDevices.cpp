// The data editor's serial devices: the emulator and programmer tool buttons, the programmer's
// command table windows, the device message window, running an operation without letting a second
// one start, and the real-time hand-off after edits.

#include "DataEditorWindow.h"

#include "devices/DeviceMessageWindow.h"
#include "gui/AppContext.h"
#include "platform/AnsiText.h"
#include "programmer/CommandTableWindow.h"
#include "widgets/GridView.h"

#include "devices/CommandTable.h"
#include "devices/DeviceContext.h"
#include "devices/EmulatorOps.h"
#include "devices/ProgrammerOps.h"
#include "xls/CommandTableFile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace calvane {

namespace fs = std::filesystem;

namespace {
constexpr const char* kEmulatorCaption = "VARNO STATUS MESSAGES";
constexpr const char* kProgrammerCaption = "ZELT1 STATUS MESSAGES";

QAction* addItem(QMenu* menu, const QString& text, const char* objectName) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(objectName));
    return action;
}
} // namespace

// One message window serves both devices and is created before either menu, since both menus'
// aboutToShow handlers and every later operation write to m_messages.
void DataEditorWindow::buildDeviceButtons(QToolBar* tools) {
    m_messages = new DeviceMessageWindow(this);
    // Registers this window's channels in the shared context; runDeviceOperation later hands
    // &m_context.channels to each DeviceContext it builds.
    m_context.channels.add(m_channels);

    auto* emulatorMenu = new QMenu(this);
    emulatorMenu->setObjectName(QStringLiteral("varno_menu"));
    emulatorMenu->setToolTipsVisible(true);
    buildEmulatorMenu(emulatorMenu);
    // aboutToShow runs each time the menu opens, so the message window takes this device's caption
    // and the two write sub-menus are re-enabled from the image as it is now, before the user can
    // pick an item.
    connect(emulatorMenu, &QMenu::aboutToShow, this, [this] {
        m_messages->setWindowTitle(QLatin1String(kEmulatorCaption));
        prepareEmulatorMenu();
    });
    m_emulatorButton = new QToolButton(tools);
    m_emulatorButton->setObjectName(QStringLiteral("varno_button"));
    m_emulatorButton->setText(QStringLiteral("VARNO"));
    m_emulatorButton->setToolTip(QStringLiteral("Click to Activate Varno for Real Time Tuning"));
    m_emulatorButton->setStatusTip(m_emulatorButton->toolTip());
    m_emulatorButton->setMenu(emulatorMenu);
    // InstantPopup: a click on the button opens its menu at once; the button triggers no action of
    // its own.
    m_emulatorButton->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(m_emulatorButton);

    auto* programmerMenu = new QMenu(this);
    programmerMenu->setObjectName(QStringLiteral("zelt1_menu"));
    buildProgrammerMenu(programmerMenu);
    // The programmer menu has no enabling rule to refresh; opening it only switches the shared
    // message window's caption.
    connect(programmerMenu, &QMenu::aboutToShow, this,
            [this] { m_messages->setWindowTitle(QLatin1String(kProgrammerCaption)); });
    m_programmerButton = new QToolButton(tools);
    m_programmerButton->setObjectName(QStringLiteral("zelt1_button"));
    m_programmerButton->setText(QStringLiteral("ZELT1"));
    m_programmerButton->setMenu(programmerMenu);
    m_programmerButton->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(m_programmerButton);
}

void DataEditorWindow::buildEmulatorMenu(QMenu* menu) {
    // A getter rather than a reference taken now: each trigger reads m_document.image() when it
    // fires, so a bin loaded later into this window is the one that gets sent.
    const auto image = [this]() -> const BinImage& { return m_document.image(); };
    auto* enable = addItem(menu, QStringLiteral("&Enable"), "Enable1");
    connect(enable, &QAction::triggered, this, [this, image] {
        emulatorCommand(
            [this, image](DeviceContext& c) { return EnableRealTime(c, m_channels, image()); });
    });
    auto* disable = addItem(menu, QStringLiteral("&Disable"), "Disable1");
    // Disable does not go through emulatorCommand: it needs no loaded document, commits no typed
    // cell and builds no DeviceContext. Its only guard keeps it from running while another
    // operation holds the channels.
    connect(disable, &QAction::triggered, this, [this] {
        if (!m_context.deviceOperationRunning)
            DisableEmulator(m_channels);
    });
    auto* load = addItem(menu, QStringLiteral("Write Calibration Data"), "WriteCalibrationData1");
    connect(load, &QAction::triggered, this, [this, image] {
        emulatorCommand(
            [this, image](DeviceContext& c) { return LoadImage(c, m_channels, image()); });
    });
    menu->addSeparator();
    auto* readBank =
        addItem(menu, QStringLiteral("Read Current Static Bank"), "ReadCurrentStaticBank1");
    connect(readBank, &QAction::triggered, this, [this] {
        emulatorCommand([this](DeviceContext& c) { return ReadCurrentStaticBank(c, m_channels); });
    });

    // A sub-menu of bank numbers, each running the operation for its number.
    const auto numbered = [this](QMenu* sub, std::initializer_list<int> numbers,
                                 const QString& name,
                                 std::function<Status(DeviceContext&, int)> operation) {
        // Object names follow the %1 pattern given, e.g. eec4_static_bank_3 for item 3, so each
        // numbered item can be looked up by name.
        for (int n : numbers) {
            QAction* item = sub->addAction(QString::number(n));
            item->setObjectName(name.arg(n));
            // operation is copied into each item's slot, so the std::function outlives this
            // builder lambda; n is the number passed to it when the item fires.
            connect(item, &QAction::triggered, this, [this, operation, n] {
                emulatorCommand([&operation, n](DeviceContext& c) { return operation(c, n); });
            });
        }
    };
    QMenu* eec4 = menu->addMenu(QStringLiteral("Write EEC-IV To Static Bank"));
    m_writeEecIV = eec4->menuAction();
    m_writeEecIV->setObjectName(QStringLiteral("WriteEECIVToStaticBank1"));
    // Eight items, banks 0 to 7.
    numbered(eec4, {0, 1, 2, 3, 4, 5, 6, 7}, QStringLiteral("eec4_static_bank_%1"),
             [this, image](DeviceContext& c, int bank) {
                 return WriteEecIVToStaticBank(c, m_channels, image(), bank);
             });
    QMenu* eec5 = menu->addMenu(QStringLiteral("Write EEC-V To Static Bank"));
    m_writeEecV = eec5->menuAction();
    m_writeEecV->setObjectName(QStringLiteral("WriteEECVToStaticBank1"));
    // Only two items are offered, 0 and 4; the number goes to the operation as its group argument.
    numbered(eec5, {0, 4}, QStringLiteral("eec5_static_bank_%1"),
             [this, image](DeviceContext& c, int group) {
                 return WriteEecVToStaticBank(c, m_channels, image(), group);
             });

    QMenu* init = menu->addMenu(QStringLiteral("Set Initialization Bank Selection "));
    init->menuAction()->setObjectName(QStringLiteral("SetInitializationBankSelection1"));
    init->setToolTipsVisible(true);
    struct InitItem {
        const char* text;
        const char* name;
        InitializationBank selection;
    };
    // One table drives all four items; selection is copied out of the entry before the capture
    // because the entries live in a temporary list that ends with the loop.
    for (const InitItem& entry :
         {InitItem{"Factory Default", "FactoryDefault1", InitializationBank::FactoryDefault},
          InitItem{"Ford", "Ford1", InitializationBank::Ford},
          InitItem{"GM", "GM1", InitializationBank::GM},
          InitItem{"HONDA", "HONDA1", InitializationBank::Honda}}) {
        QAction* item = addItem(init, QLatin1String(entry.text), entry.name);
        const InitializationBank selection = entry.selection;
        connect(item, &QAction::triggered, this, [this, selection] {
            emulatorCommand([this, selection](DeviceContext& c) {
                return SetInitializationBank(c, m_channels, selection);
            });
        });
        // Only the factory-default item carries a tooltip and status tip.
        if (selection == InitializationBank::FactoryDefault) {
            item->setToolTip(QStringLiteral(
                "Use to Set Bank Selection back to Default for use with Honda, etc."));
            item->setStatusTip(item->toolTip());
        }
    }

    QMenu* selectBank = menu->addMenu(QStringLiteral("Set Static Bank Selection"));
    selectBank->menuAction()->setObjectName(QStringLiteral("SetStaticBankSelection1"));
    numbered(
        selectBank, {0, 1, 2, 3, 4, 5, 6, 7}, QStringLiteral("static_bank_selection_%1"),
        [this](DeviceContext& c, int bank) { return SetStaticBankSelection(c, m_channels, bank); });
    // m_deviceActions lists what runDeviceOperation greys out during an operation; for each
    // sub-menu its menu action is listed, so the whole sub-menu goes grey at once.
    m_deviceActions << enable << disable << load << readBank << m_writeEecIV << m_writeEecV
                    << init->menuAction() << selectBank->menuAction();
}

void DataEditorWindow::buildProgrammerMenu(QMenu* menu) {
    // Read goes through readChip rather than a plain lambda because its outcome decides whether
    // the grid and history are rebuilt afterwards.
    auto* read = addItem(menu, QStringLiteral("Read Calibration Data"), "ReadCalibrationData1");
    connect(read, &QAction::triggered, this, &DataEditorWindow::readChip);
    auto* write = addItem(menu, QStringLiteral("Write Calibration Data"), "WriteCalibrationData2");
    connect(write, &QAction::triggered, this, [this] {
        programmerCommand([this](DeviceContext& c, const CommandTable& table) {
            return WriteCalibrationData(c, m_channels, table, m_document.image());
        });
    });
    auto* erase = addItem(menu, QStringLiteral("Erase Chip"), "EraseChip1");
    connect(erase, &QAction::triggered, this, [this] {
        programmerCommand([this](DeviceContext& c, const CommandTable& table) {
            return EraseChipBanks(c, m_channels, table);
        });
    });
    menu->addSeparator();
    auto* setup = addItem(menu, QStringLiteral("Setup"), "ZELT1Setup1");
    connect(setup, &QAction::triggered, this, &DataEditorWindow::showCommandTable);
    // Setup is not added to m_deviceActions, so it stays enabled while an operation runs.
    m_deviceActions << read << write << erase;
}

CommandTableWindow* DataEditorWindow::showCommandTable() {
    // Each Setup opens another editor of the table; this window owns them all.
    auto* window = new CommandTableWindow(m_context, this);
    // WA_DeleteOnClose frees each window when it is closed; any still open are children of this
    // window and go with it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

// Any typed cell is stored first. The table is loaded inside the operation, after the busy check,
// so a failed load is reported in the message window and ends the operation with that status.
void DataEditorWindow::programmerCommand(const ProgrammerOperation& operation) {
    if (!m_document.loaded() || !commitEdits())
        return;
    runDeviceOperation(
        [this, &operation](DeviceContext& c) {
            // The table as saved: edits still open in a table window are not the device's yet.
            CommandTable table;
            const auto loaded = xls::loadCommandTable(commandTableFile(m_context), table);
            if (!loaded) {
                c.report(loaded.message());
                return loaded.status();
            }
            return operation(c, table);
        },
        DeviceWork::MenuCommand);
}

void DataEditorWindow::readChip() {
    // programmerCommand returns nothing, so the lambda writes the outcome here; if the command
    // never runs (no document, commit refused, another operation running), outcome stays
    // default-constructed.
    ChipReadOutcome outcome;
    const AskChipFile askFile = [this]() -> std::optional<fs::path> {
        const QString chosen =
            m_context.dialogs.saveFile(this, tr("Save As"), QStringLiteral("Binary File|*.BIN"),
                                       m_context.folder.bins(), QString());
        // An empty choice, as from a cancelled dialog, becomes nullopt; otherwise the path starts
        // in the bins folder under the *.BIN filter.
        if (chosen.isEmpty())
            return std::nullopt;
        return fs::path(chosen.toStdString());
    };
    programmerCommand([&](DeviceContext& c, const CommandTable& table) {
        outcome = ReadCalibrationData(c, m_channels, table, m_document.image(), askFile);
        return outcome.status;
    });
    // Any other target leaves the window's image untouched, so there is nothing to redraw.
    if (outcome.target != ChipReadTarget::Editor)
        return;
    // The chip's bytes are the image now: the grid shows them and closing asks to save.
    if (!m_current.name.empty())
        showTag(fromAnsi(m_current.name));
    // Checksum and history restart from the new bytes, then updateModified compares them with the
    // saved copy so the title gains its modified mark.
    startChecksum();
    startHistory();
    updateModified();
}

void DataEditorWindow::prepareEmulatorMenu() {
    // ImageBankType needs an image, so with none loaded the items keep their last state.
    if (!m_document.loaded())
        return;
    // m_emulatorMenu keeps the rule's result for the image's bank type; the m_deviceBusy check
    // keeps both items grey if the menu is opened while an operation is running.
    PrepareEmulatorMenu(m_emulatorMenu, ImageBankType(m_document.image()));
    // Once disabled by the rule, an item stays disabled while the window exists.
    m_writeEecIV->setEnabled(!m_deviceBusy && m_emulatorMenu.writeEecIVEnabled);
    m_writeEecV->setEnabled(!m_deviceBusy && m_emulatorMenu.writeEecVEnabled);
}

// Returns false without running when any window sharing m_context has an operation in progress,
// and true once the operation has run, whatever its Status; that Status is not used here.
bool DataEditorWindow::runDeviceOperation(const std::function<Status(DeviceContext&)>& operation,
                                          DeviceWork work) {
    if (m_context.deviceOperationRunning)
        return false;
    // A fresh DeviceContext per operation, sharing the app's serial links, settings, clock, this
    // window's message window and the shared channels.
    DeviceContext context(m_context.serialLinks(), m_context.settings, m_context.deviceClock(),
                          m_messages, &m_context.channels);
    const bool menuCommand = work == DeviceWork::MenuCommand;
    // A menu command may take seconds: the window stays painted, the user can move windows
    // and press CONTINUE, while this window's edits and device actions wait, so the image and
    // the channel stay as the operation expects them. A hand-off is a few frames inside the
    // key or command that caused it and ends before that returns, as the edit itself does:
    // no other key or command runs in between.
    if (menuCommand)
        context.setPumpEvents([] { QCoreApplication::processEvents(); });
    // Two flags: the context's blocks operations from every window, while m_deviceBusy is this
    // window's own, read by closeEvent and prepareEmulatorMenu.
    m_context.deviceOperationRunning = true;
    m_deviceBusy = true;
    // Disabling the central widget takes focus away; a QPointer becomes null if the widget is
    // deleted while events are pumped, so restoring later cannot touch a freed widget.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    for (QAction* action : m_deviceActions)
        action->setEnabled(false);
    if (menuCommand)
        centralWidget()->setEnabled(false);

    operation(context);

    if (menuCommand)
        centralWidget()->setEnabled(true);
    for (QAction* action : m_deviceActions)
        action->setEnabled(true);
    // After all actions are re-enabled, the two write sub-menus go back to the rule's last result
    // instead of staying enabled.
    m_writeEecIV->setEnabled(m_emulatorMenu.writeEecIVEnabled);
    m_writeEecV->setEnabled(m_emulatorMenu.writeEecVEnabled);
    m_deviceBusy = false;
    m_context.deviceOperationRunning = false;
    m_messages->operationEnded();
    // Focus is restored only if the widget still exists, lost focus and can take it again.
    if (focus && !focus->hasFocus() && focus->isEnabled())
        focus->setFocus();
    return true;
}

void DataEditorWindow::emulatorCommand(const std::function<Status(DeviceContext&)>& operation) {
    if (!m_document.loaded() || !commitEdits())
        return;
    runDeviceOperation(operation, DeviceWork::MenuCommand);
}

// Nothing is sent when no range changed, when the edit came from a chart release (m_chartRelease),
// or when the emulator link is not connected. HandOff work pumps no events and leaves the central
// widget enabled.
void DataEditorWindow::handOff(const std::vector<TagSnapshot>& ranges) {
    if (ranges.empty() || m_chartRelease || !m_channels.emulator.connected())
        return;
    const BinImage& image = m_document.image();
    // The failure, if any, is the last line the operation reported in the message window.
    runDeviceOperation(
        [&](DeviceContext& c) {
            Status sent = Status::success();
            // After the first failure the remaining ranges are skipped and that failure is
            // returned: with three ranges and the second failing, the third is never sent.
            for (const TagSnapshot& range : ranges)
                if (sent)
                    sent = SendChangedBytes(c, m_channels, range, image);
            return sent;
        },
        DeviceWork::HandOff);
}

void DataEditorWindow::showDeviceLines(const std::vector<std::string>& lines) {
    // Each line is stamped with the device clock's time as it is reported.
    for (const std::string& line : lines)
        m_messages->report(QString::fromStdString(line), m_context.deviceClock());
}

QStringList DataEditorWindow::deviceMessages() const {
    return m_messages->lines();
}

} // namespace calvane
