/*
 * Tests the setup window against an in-memory store, a store that refuses writes and the real
 * QSettings-backed store, checking its layout, the values it shows at start, what OK, Cancel and
 * its other buttons store, and what its accessors read while it is open. Each test builds a
 * Fixture around a store it owns, constructs SetupWindow from the fixture's context, then reads
 * fields by object name with fieldText and changes them with enterText and click as a user would.
 * kMainDefaults is the expected table behind most checks, and its row count is the number of
 * values any save must leave in the store. initTestCase and init point the port probe at a path
 * that does not exist and QSettings at a fresh temporary folder, so no test sees the machine's
 * serial devices or another test's settings.
 */
#include "gui/setup/SetupWindow.h"
#include "gui/AppContext.h"
#include "platform/PortResolver.h"
#include "platform/ProgramFolder.h"
#include "platform/QtSettingsStore.h"
#include "settings/MemorySettingsStore.h"
#include "support/FakeServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <memory>

using namespace calvane;
using namespace calvane::test;

namespace {

// One main-key setting: where it lives in the store, the control that shows it, and its default
// both as stored and as shown; the two texts differ only for the byte order box, where stored "1"
// shows as the second item.
struct MainDefault {
    const char* section;
    const char* name;
    // Object name of the window's control for this value, as looked up by field() and fieldText().
    const char* field;
    const char* stored; // default text in the store
    const char* shown;  // what the field shows for it
};

// Written out here rather than taken from the settings table, so a wrong table shows up.
const MainDefault kMainDefaults[] = {
    {"Configuration", "ByteConfig", "pcm_format", "1", "FORD(MSB/LSB)"},
    {"Configuration", "ScalarSens", "scalar_sens", "8", "8"},
    {"Configuration", "TableSens", "table_sens", "10", "10"},
    {"Configuration", "FunctionSens", "function_sens", "10", "10"},
    {"Configuration", "EraseDelay", "erase_delay", "500", "500"},
    {"Configuration", "ReadDelay", "read_delay", "200", "200"},
    {"Configuration", "WriteDelay", "write_delay", "200", "200"},
    {"Configuration", "NumHistoryFiles", "maxhist", "10", "10"},
    {"Configuration", "HexEditorLink", "hexeditorlnk",
     "C:\\Program Files\\BreakPoint Software\\Hex Workshop 4.0\\hworks32.exe",
     "C:\\Program Files\\BreakPoint Software\\Hex Workshop 4.0\\hworks32.exe"},
    {"Configuration", "LogPort", "port1", "COM1", "COM1"},
    {"Configuration", "TunerPort", "port2", "COM1", "COM1"},
    {"Configuration", "Zelt1DevicePort", "zelt1port", "COM3", "COM3"},
    {"Configuration", "ViewChangesAfterEdit", "view_changes", "1", "1"},
    {"Configuration", "KeepChecksum", "keep_checksum", "1", "1"},
    {"Configuration", "SearchAtStartup", "startup_search", "1", "1"},
    {"VexoView", "TableLevel1Color", "tablel1", "00FFECEC", "00FFECEC"},
    {"VexoView", "TableLevel2Color", "tablel2", "00FFDFDF", "00FFDFDF"},
    {"VexoView", "TableLevel3Color", "tablel3", "00FFCACA", "00FFCACA"},
    {"VexoView", "TableLevel4Color", "tablel4", "00FFD554", "00FFD554"},
    {"VexoView", "TableLevel5Color", "tablel5", "00FFCACA", "00FFCACA"},
    {"VexoView", "User1FColor", "user1_label", "00E2FAE7", "00E2FAE7"},
    {"VexoView", "User2FColor", "user2_label", "00D3D3D3", "00D3D3D3"},
};
// The number of rows, 22; OK and RESET DELAY are expected to leave exactly this many values, so a
// row here without a matching write in the window, or a write without a row, fails those tests.
constexpr std::size_t kMainValueCount = std::size(kMainDefaults);

// A store that keeps nothing and refuses every write.
class FailingStore : public SettingsStore {
public:
    // Answers every read with nothing, so the window falls back to its defaults for all fields.
    std::optional<std::string> read(SettingsKey, std::string_view,
                                    std::string_view) const override {
        return std::nullopt;
    }
    // Fails each write with a message naming the value; okReportsStoreFailure looks for
    // "read-only" in the text the window shows.
    Status write(SettingsKey, std::string_view, std::string_view name, std::string_view) override {
        return Status::failure("settings file is read-only: " + std::string(name));
    }
};

// Remembers the colour each colour dialog starts from.
class ColorDialogs : public ScriptedDialogs {
public:
    // The start colour of each chooseColor call, in call order; colourButtons expects exactly one
    // entry.
    QList<QColor> initials;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override {
        initials << initial;
        // Hands on to the scripted base, so the queued answer is still returned and the call still
        // shows up in callsOf("color").
        return ScriptedDialogs::chooseColor(parent, initial);
    }
};

// Members are built in declaration order, not initializer order: dir, dialogs, launcher and
// clipboard exist before context receives them, and context is destroyed first. The store is owned
// by the caller and must outlive the fixture.
struct Fixture {
    explicit Fixture(SettingsStore& store)
        : context(ProgramFolder(dir.path()), store, dialogs, launcher, clipboard) {}
    // The program folder for this fixture; it and its contents are removed when the fixture goes.
    QTemporaryDir dir;
    ColorDialogs dialogs;
    RecordingLauncher launcher;
    MemoryClipboard clipboard;
    AppContext context;
};

// Searches all descendants and returns the first control with that object name; on a miss it warns
// and returns null, which fieldText turns into "<no field>" and enterText into a failure.
QWidget* field(const SetupWindow& window, const QString& name) {
    auto* w = window.findChild<QWidget*>(name);
    if (!w)
        qWarning("no control named %s", qPrintable(name));
    return w;
}

// The text a field shows; a check box reads "1" or "0" as it is stored.
QString fieldText(const SetupWindow& window, const QString& name) {
    // Combo boxes are tried before line edits because an editable combo is found by name as the
    // combo itself, and its text is the box's current text.
    QWidget* w = field(window, name);
    if (auto* box = qobject_cast<QComboBox*>(w))
        return box->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* check = qobject_cast<QCheckBox*>(w))
        return check->isChecked() ? "1" : "0";
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    // Matches no expected value, so a missing or unhandled control fails the comparison that
    // called it.
    return "<no field>";
}

// Changes a field the way a user would.
void enterText(SetupWindow& window, const QString& name, const QString& text) {
    QWidget* w = field(window, name);
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        // An editable box is typed into: select all and Delete first, so the typed text replaces
        // the old one instead of adding to it.
        if (box->isEditable()) {
            box->lineEdit()->selectAll();
            QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
            QTest::keyClicks(box->lineEdit(), text);
        } else {
            // A fixed list is chosen by item text; text that is not an item gives findText -1,
            // which leaves the box with no current item.
            box->setCurrentIndex(box->findText(text));
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Same replace-then-type order as the editable combo, so key events reach the field as
        // from a keyboard.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
        // Clicks only when the state must change; "1" means checked and any other text unchecked,
        // so enterText(..., "0") on a checked box clicks once and on an unchecked one not at all.
        if (check->isChecked() != (text == "1"))
            QTest::mouseClick(check, Qt::LeftButton);
    } else {
        // Labels, such as the colour swatches, cannot be typed into; the failure is recorded and
        // enterText returns.
        QFAIL(qPrintable("cannot type into " + name));
    }
}

// Presses a push button found by object name; when none exists the failure names the button and
// the helper returns without clicking.
void click(SetupWindow& window, const char* button) {
    auto* b = window.findChild<QPushButton*>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Reads only under the main key, so values the tests plant under the device key are never seen
// through it.
std::optional<std::string> readMain(const SettingsStore& store, const char* section,
                                    const char* name) {
    return store.read(SettingsKey::Main, section, name);
}

} // namespace

// Each private slot is a test; a slot with a _data partner runs once per row that partner adds.
class SetupWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void windowFrame();
    void namedControls_data();
    void namedControls();
    void labelsBesideFields_data();
    void labelsBesideFields();
    void itemsAndHints();

    void firstStartShowsDefaults_data();
    void firstStartShowsDefaults();
    void storedValueIsShown_data();
    void storedValueIsShown();
    void portLists_data();
    void portLists();

    void firstOkWritesEveryDefault();
    void okWritesTypedValue_data();
    void okWritesTypedValue();
    void okReportsStoreFailure();
    void cancelKeepsTypedValueWithoutWriting();
    void liveAccessors_data();
    void liveAccessors();
    void resetDelaySetsEraseDelayAndSaves();

    void colourButtons_data();
    void colourButtons();
    void hexEditorBrowse_data();
    void hexEditorBrowse();

    void realStoreRoundTrip();
    void updateServerNote_data();
    void updateServerNote();

private:
    // Only its "absent" path is used, and that path is never created, so the port probe finds no
    // device.
    QTemporaryDir m_ports;
    // Held by pointer so init can swap in a new folder before every test.
    std::unique_ptr<QTemporaryDir> m_config;
};

// Runs once before all tests; the port variable is set here as well as in init.
void SetupWindowTest::initTestCase() {
    QVERIFY(m_ports.isValid());
    // Never probe the machine's own serial devices.
    qputenv("CALVANE_PORTS", QFile::encodeName(m_ports.filePath("absent")));
}

// A fresh folder per test: QSettings caches files by name, so reusing one would carry values
// across tests.
void SetupWindowTest::init() {
    // A fresh folder per test: QSettings caches files by name, so reusing one would
    // carry values across tests.
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    // Sends user-scope native-format settings into the new folder; realStoreRoundTrip checks the
    // files really land there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config->path());
    // portLists replaces the port variable with its own list, so each test starts again from the
    // missing path.
    qputenv("CALVANE_PORTS", QFile::encodeName(m_ports.filePath("absent")));
}

// Checks the frame: title, fixed size, minimize without maximize, hidden when constructed, and the
// four tab captions in order.
void SetupWindowTest::windowFrame() {
    MemorySettingsStore store;
    Fixture f(store);
    SetupWindow window(f.context);
    // Compiles only if SetupWindow converts to TForm4*, so code written against that type keeps
    // working.
    TForm4* alias = &window;
    QVERIFY(alias);

    QCOMPARE(window.windowTitle(), QString("Setup"));
    QCOMPARE(window.size(), QSize(626, 481));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::Window));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!window.isVisible());

    auto* pages = window.findChild<QTabWidget*>();
    QVERIFY(pages);
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    // Captions are compared exactly, trailing space of the first tab included.
    QCOMPARE(captions, QStringList({"PCM ", "User", "Data Color", "COM"}));
    QCOMPARE(pages->currentIndex(), 0);

    // The buttons stand to the right of the pages, OK above CANCEL.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* ok = window.findChild<QPushButton*>("ok_button");
    auto* cancel = window.findChild<QPushButton*>("cancel_button");
    QVERIFY(ok && cancel);
    // OK's left edge is at or past the tab widget's right edge, and CANCEL sits lower than OK.
    QVERIFY(ok->geometry().left() >= pages->geometry().right());
    QVERIFY(cancel->geometry().top() > ok->geometry().top());
}

// One row per named control: its class, the caption for buttons and check boxes, the tab page that
// holds it, and whether it is enabled.
void SetupWindowTest::namedControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text"); // caption of a button or check box
    // -1 marks a control on no page; namedControls then expects no page to contain it.
    QTest::addColumn<int>("page");     // tab holding it, -1 beside the pages
    QTest::addColumn<bool>("enabled");

    const struct {
        const char* name;
        const char* cls;
        const char* text;
        int page;
        bool enabled;
    } rows[] = {
        {"ok_button", "QPushButton", "OK", -1, true},
        {"cancel_button", "QPushButton", "CANCEL", -1, true},
        {"pcm_format", "QComboBox", "", 0, true},
        {"scalar_sens", "QComboBox", "", 0, true},
        {"table_sens", "QComboBox", "", 0, true},
        {"function_sens", "QComboBox", "", 0, true},
        {"keep_checksum", "QCheckBox", "Keep the EEC checksum right after every edit", 0, true},
        {"startup_search", "QCheckBox", "Search the ports for devices when the program starts", 0,
         true},
        {"hexeditorlnk", "QLineEdit", "", 1, true},
        {"hexeditor_browse_button", "QPushButton", "...", 1, true},
        {"maxhist", "QLineEdit", "", 1, true},
        {"view_changes", "QCheckBox", "Display changes when saving bin or pbf files", 1, true},
        {"table_c1_button", "QPushButton", "Table C1", 2, true},
        {"table_c2_button", "QPushButton", "Table C2", 2, true},
        {"table_c3_button", "QPushButton", "Table C3", 2, true},
        {"table_c4_button", "QPushButton", "Table C4", 2, false},
        {"table_c5_button", "QPushButton", "Table C5", 2, false},
        {"function_odd_button", "QPushButton", "Function Odd", 2, true},
        {"function_even_button", "QPushButton", "Function Even", 2, true},
        {"tablel1", "QLabel", "", 2, true},
        {"tablel2", "QLabel", "", 2, true},
        {"tablel3", "QLabel", "", 2, true},
        {"tablel4", "QLabel", "", 2, true},
        {"tablel5", "QLabel", "", 2, true},
        {"user1_label", "QLabel", "", 2, true},
        {"user2_label", "QLabel", "", 2, true},
        {"zelt1port", "QComboBox", "", 3, true},
        {"write_delay", "QLineEdit", "", 3, true},
        {"read_delay", "QLineEdit", "", 3, true},
        {"erase_delay", "QLineEdit", "", 3, true},
        {"port2", "QComboBox", "", 3, true},
        {"port1", "QComboBox", "", 3, true},
        {"reset_delay_button", "QPushButton", "RESET DELAY", 3, true},
    };
    // The object name doubles as the row tag, so a failing row names its control.
    for (const auto& r : rows)
        QTest::newRow(r.name) << r.name << r.cls << r.text << r.page << r.enabled;
}

void SetupWindowTest::namedControls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(int, page);
    QFETCH(bool, enabled);

    MemorySettingsStore store;
    Fixture f(store);
    SetupWindow window(f.context);
    const QList<QWidget*> found = window.findChildren<QWidget*>(name);
    // Exactly one match, so a second control sharing the name fails here as well as a missing one.
    QCOMPARE(found.size(), 1);
    QWidget* w = found.first();
    // inherits() also accepts subclasses, so a derived box still passes; the message names the
    // class found.
    QVERIFY2(w->inherits(qPrintable(className)), w->metaObject()->className());
    // Captions are only given for buttons and check boxes, which are the rows the cast to
    // QAbstractButton is taken on.
    if (!text.isEmpty())
        QCOMPARE(qobject_cast<QAbstractButton*>(w)->text(), text);
    QCOMPARE(w->isEnabled(), enabled);

    auto* pages = window.findChild<QTabWidget*>();
    // Each page must contain the control when its index equals page and not otherwise; for -1
    // every page must not contain it.
    for (int i = 0; i < pages->count(); ++i)
        QCOMPARE(pages->widget(i)->isAncestorOf(w), i == page);

    // The disabled Table C4 and C5 buttons are clicked too; a click on a disabled widget reaches
    // no handler, so no dialog may be asked for.
    if (!enabled) {
        QTest::mouseClick(w, Qt::LeftButton);
        QVERIFY(f.dialogs.calls.isEmpty());
    }
}

// Pairs each label's exact text, trailing colons and blanks included, with the object name of the
// field it names.
void SetupWindowTest::labelsBesideFields_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("buddy");

    QTest::newRow("byte configuration") << 0 << "Byte Configuration For BIN File"
                                        << "pcm_format";
    QTest::newRow("scalars") << 0 << "Scalars"
                             << "scalar_sens";
    QTest::newRow("tables") << 0 << "Tables"
                            << "table_sens";
    QTest::newRow("functions") << 0 << "Functions"
                               << "function_sens";
    QTest::newRow("hex editor") << 1 << "HexEditorLink"
                                << "hexeditorlnk";
    QTest::newRow("history") << 1 << "Max History Files"
                             << "maxhist";
    QTest::newRow("zelt1") << 3 << "Zelt1 Device Port:"
                           << "zelt1port";
    QTest::newRow("write delay") << 3 << "WriteDelay (milliseconds)"
                                 << "write_delay";
    QTest::newRow("read delay") << 3 << "ReadDelay (milliseconds)"
                                << "read_delay";
    QTest::newRow("erase delay") << 3 << "EraseDelay (milliseconds)"
                                 << "erase_delay";
    QTest::newRow("sorrel") << 3 << "Sorrel Port"
                            << "port2";
    QTest::newRow("datalog") << 3 << "OBD-II Datalog Port: "
                             << "port1";
}

void SetupWindowTest::labelsBesideFields() {
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(QString, buddy);

    MemorySettingsStore store;
    Fixture f(store);
    SetupWindow window(f.context);
    QWidget* tab = window.findChild<QTabWidget*>()->widget(page);
    QLabel* label = nullptr;
    // Finds the label by text on its own page only; with two equal texts the last one found is
    // used.
    for (QLabel* l : tab->findChildren<QLabel*>())
        if (l->text() == text)
            label = l;
    QVERIFY2(label, qPrintable(text));
    // The label must have a buddy, and that buddy must be the field the row names.
    QVERIFY(label->buddy());
    QCOMPARE(label->buddy()->objectName(), buddy);

    // Beside it: on the same row, to its right.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The page is made current before geometry is read.
    window.findChild<QTabWidget*>()->setCurrentIndex(page);
    // Both rectangles are mapped into window coordinates, since the label and its field need not
    // share a parent.
    const QRect l = QRect(label->mapTo(&window, QPoint(0, 0)), label->size());
    const QRect b = QRect(label->buddy()->mapTo(&window, QPoint(0, 0)), label->buddy()->size());
    QVERIFY(b.left() >= l.right());
    // The rectangles overlap vertically, so the field stands on the label's row rather than below
    // it.
    QVERIFY(b.top() < l.bottom() && l.top() < b.bottom());
}

// Checks the items of the drop-down lists, which boxes accept free text, the two group boxes and
// four tooltips, each compared as exact text.
void SetupWindowTest::itemsAndHints() {
    MemorySettingsStore store;
    Fixture f(store);
    SetupWindow window(f.context);

    auto items = [&](const char* name) {
        auto* box = window.findChild<QComboBox*>(name);
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    // Item order matters: index 0 is GM and index 1 FORD, which is why the stored default "1"
    // shows as FORD and choosing GM stores "0".
    QCOMPARE(items("pcm_format"), QStringList({"GM (LSB/MSB)", "FORD(MSB/LSB)"}));
    QVERIFY(!window.findChild<QComboBox*>("pcm_format")->isEditable());
    const QStringList oneToTen{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (const char* name : {"scalar_sens", "table_sens", "function_sens"}) {
        QCOMPARE(items(name), oneToTen);
        // Editable sensitivity boxes also take text outside 1 to 10; okWritesTypedValue stores a
        // typed "12".
        QVERIFY(window.findChild<QComboBox*>(name)->isEditable());
    }
    // Port boxes are editable so a name not in the probed list, such as a device path, can be
    // typed.
    for (const char* name : {"port1", "port2", "zelt1port"})
        QVERIFY(window.findChild<QComboBox*>(name)->isEditable());

    auto* group = window.findChild<QGroupBox*>("block_sensitivity");
    QVERIFY(group);
    QCOMPARE(group->title(), QString("Block Sensitivity"));
    for (const char* name : {"scalar_sens", "table_sens", "function_sens"})
        QVERIFY(group->isAncestorOf(window.findChild<QWidget*>(name)));
    auto* colours = window.findChild<QGroupBox*>("table_color_coding");
    QVERIFY(colours);
    QCOMPARE(colours->title(), QString("Table Color Coding"));
    for (const char* name : {"table_c1_button", "function_even_button", "tablel5", "user2_label"})
        QVERIFY(colours->isAncestorOf(window.findChild<QWidget*>(name)));

    // Tooltips are compared character for character, doubled blank in the port tip included.
    QCOMPARE(field(window, "pcm_format")->toolTip(),
             QString("This changes the byte order read by the program; FORD=MSB->LSB, "
                     "GM=LSB->MSB"));
    QCOMPARE(field(window, "write_delay")->toolTip(),
             QString("(increase if sys hangs/slower, decrease for faster writes or until errors "
                     "occur)"));
    QCOMPARE(field(window, "read_delay")->toolTip(),
             QString("decrease for faster reads/increase to prevent errors or slower)"));
    QCOMPARE(field(window, "port1")->toolTip(),
             QString("Port to Log Data From; Make sure this port is NOT in use by windows  for "
                     "modem, mouse, etc. "));
}

// One row per kMainDefaults entry, tagged by field name, with the text that field shows at first
// start.
void SetupWindowTest::firstStartShowsDefaults_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    for (const MainDefault& d : kMainDefaults)
        QTest::newRow(d.field) << d.field << d.shown;
}

void SetupWindowTest::firstStartShowsDefaults() {
    QFETCH(QString, name);
    QFETCH(QString, shown);

    // An empty store: the window must fall back to its own defaults for every field.
    MemorySettingsStore store;
    Fixture f(store);
    SetupWindow window(f.context);
    QCOMPARE(fieldText(window, name), shown);
    // Reading never writes a default back.
    QCOMPARE(store.size(), std::size_t(0));
}

// Each row plants one value before the window is built and names the one field that should show
// it; device-key rows name no field, because the window must read only main-key values.
void SetupWindowTest::storedValueIsShown_data() {
    QTest::addColumn<bool>("deviceKey");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("name"); // field expected to change, empty for none
    QTest::addColumn<QString>("shown");

    auto row = [](const char* tag, const char* section, const char* value, const char* stored,
                  const char* name, const char* shown, bool device = false) {
        QTest::newRow(tag) << device << section << value << stored << name << shown;
    };
    row("byte order GM", "Configuration", "ByteConfig", "0", "pcm_format", "GM (LSB/MSB)");
    // Byte order 2 has no item at that index, so the box shows empty text.
    row("byte order out of range", "Configuration", "ByteConfig", "2", "pcm_format", "");
    row("scalar sensitivity", "Configuration", "ScalarSens", "3", "scalar_sens", "3");
    row("table sensitivity", "Configuration", "TableSens", "4", "table_sens", "4");
    row("function sensitivity free text", "Configuration", "FunctionSens", "abc", "function_sens",
        "abc");
    row("erase delay", "Configuration", "EraseDelay", "750", "erase_delay", "750");
    row("read delay", "Configuration", "ReadDelay", "50", "read_delay", "50");
    // Stored text is shown as it is, not parsed: "75 ms" stays "75 ms".
    row("write delay as typed", "Configuration", "WriteDelay", "75 ms", "write_delay", "75 ms");
    row("history", "Configuration", "NumHistoryFiles", "4", "maxhist", "4");
    row("hex editor", "Configuration", "HexEditorLink", "/usr/bin/ghex", "hexeditorlnk",
        "/usr/bin/ghex");
    row("log port", "Configuration", "LogPort", "COM7", "port1", "COM7");
    row("tuner port", "Configuration", "TunerPort", "COM2", "port2", "COM2");
    row("programmer port", "Configuration", "Zelt1DevicePort", "COM4", "zelt1port", "COM4");
    row("view changes off", "Configuration", "ViewChangesAfterEdit", "0", "view_changes", "0");
    row("checksum kept off", "Configuration", "KeepChecksum", "0", "keep_checksum", "0");
    row("no search at start-up", "Configuration", "SearchAtStartup", "0", "startup_search", "0");
    row("colour 1", "VexoView", "TableLevel1Color", "00010203", "tablel1", "00010203");
    row("colour 2", "VexoView", "TableLevel2Color", "00040506", "tablel2", "00040506");
    row("colour 3", "VexoView", "TableLevel3Color", "00070809", "tablel3", "00070809");
    row("colour 4", "VexoView", "TableLevel4Color", "000A0B0C", "tablel4", "000A0B0C");
    row("colour 5", "VexoView", "TableLevel5Color", "000D0E0F", "tablel5", "000D0E0F");
    row("function odd", "VexoView", "User1FColor", "00101112", "user1_label", "00101112");
    row("function even", "VexoView", "User2FColor", "00131415", "user2_label", "00131415");
    // Same section and name as main-key values but under the device key; every field must keep its
    // default.
    row("device write delay not read", "Configuration", "WriteDelay", "300", "", "", true);
    row("device byte order not read", "Configuration", "ByteConfig", "0", "", "", true);
}

void SetupWindowTest::storedValueIsShown() {
    QFETCH(bool, deviceKey);
    QFETCH(QString, section);
    QFETCH(QString, valueName);
    QFETCH(QString, stored);
    QFETCH(QString, name);
    QFETCH(QString, shown);

    MemorySettingsStore store;
    // The value is written before the Fixture and window are built, since the window reads the
    // store when it is constructed.
    QVERIFY(store.write(deviceKey ? SettingsKey::Device : SettingsKey::Main, section.toStdString(),
                        valueName.toStdString(), stored.toStdString()));
    Fixture f(store);
    SetupWindow window(f.context);
    // Every other field keeps its default, so each value lands in its own field only.
    for (const MainDefault& d : kMainDefaults)
        QCOMPARE(fieldText(window, d.field), d.field == name ? shown : QString(d.shown));
}

// Each flag says whether the file standing for COM1, COM2 and so on exists; the third row has nine
// ports present and expects only the first seven.
void SetupWindowTest::portLists_data() {
    QTest::addColumn<QList<bool>>("devices"); // whether the device behind COM1, COM2... exists
    QTest::addColumn<QStringList>("serial");

    QTest::newRow("none free") << QList<bool>{false} << QStringList();
    QTest::newRow("first and third")
        << QList<bool>{true, false, true} << QStringList{"COM1", "COM3"};
    QTest::newRow("only seven probed")
        << QList<bool>(9, true)
        << QStringList{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7"};
}

void SetupWindowTest::portLists() {
    QFETCH(QList<bool>, devices);
    QFETCH(QStringList, serial);

    QStringList paths;
    // Position i in the path list stands for COM(i+1); only the paths flagged true get a file, so
    // "first and third" lists COM1 and COM3.
    for (int i = 0; i < devices.size(); ++i) {
        const QString path = m_config->filePath(QString("tty%1").arg(i));
        if (devices[i]) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        paths << path;
    }
    // The probe reads this comma-joined list; init restores the missing path for the next test.
    qputenv("CALVANE_PORTS", QFile::encodeName(paths.join(',')));

    MemorySettingsStore store;
    // COM6 is stored for the log port and is absent from every probed list, to show a stored name
    // survives the list being filled.
    QVERIFY(store.write(SettingsKey::Main, "Configuration", "LogPort", "COM6"));
    Fixture f(store);
    SetupWindow window(f.context);

    auto items = [&](const char* name) {
        auto* box = window.findChild<QComboBox*>(name);
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    QCOMPARE(items("port2"), serial);
    QCOMPARE(items("zelt1port"), serial);
    // Parallel ports only ever go to the datalog port's list.
    QCOMPARE(items("port1"), serial + PortResolver::openableParallelPorts(8));

    // Filling the lists leaves the stored names standing, listed or not.
    QCOMPARE(fieldText(window, "port1"), QString("COM6"));
    // COM1 and COM3 are the defaults for these ports; they are shown whether or not the probe
    // listed them.
    QCOMPARE(fieldText(window, "port2"), QString("COM1"));
    QCOMPARE(fieldText(window, "zelt1port"), QString("COM3"));
}

// OK with nothing changed writes every default, hides the window and asks for no dialog.
void SetupWindowTest::firstOkWritesEveryDefault() {
    MemorySettingsStore store;
    Fixture f(store);
    SetupWindow window(f.context);
    window.show();
    click(window, "ok_button");

    QVERIFY(!window.isVisible());
    for (const MainDefault& d : kMainDefaults) {
        const auto value = readMain(store, d.section, d.name);
        QVERIFY2(value, d.name);
        QCOMPARE(QString::fromStdString(*value), QString(d.stored));
    }
    // Nothing else: no device key values, no BuildDEF\Files values.
    QCOMPARE(store.size(), kMainValueCount);
    QVERIFY(f.dialogs.calls.isEmpty());
}

// Each row types into one field and gives the text OK must store for it; the stored text is the
// typed text, not a parsed number.
void SetupWindowTest::okWritesTypedValue_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("stored");

    auto row = [](const char* tag, const char* name, const char* typed, const char* section,
                  const char* value, const char* stored) {
        QTest::newRow(tag) << name << typed << section << value << stored;
    };
    // The byte order box stores the chosen item's index: "GM (LSB/MSB)" is item 0, so "0" is
    // stored.
    row("byte order as index", "pcm_format", "GM (LSB/MSB)", "Configuration", "ByteConfig", "0");
    row("scalar sensitivity", "scalar_sens", "3", "Configuration", "ScalarSens", "3");
    row("table sensitivity beyond items", "table_sens", "12", "Configuration", "TableSens", "12");
    row("function sensitivity free text", "function_sens", "x7", "Configuration", "FunctionSens",
        "x7");
    row("erase delay", "erase_delay", "650", "Configuration", "EraseDelay", "650");
    row("read delay as typed", "read_delay", "250ms", "Configuration", "ReadDelay", "250ms");
    // The leading blank is kept in the stored text.
    row("write delay", "write_delay", " 90", "Configuration", "WriteDelay", " 90");
    row("history", "maxhist", "25", "Configuration", "NumHistoryFiles", "25");
    row("hex editor", "hexeditorlnk", "/usr/bin/okteta", "Configuration", "HexEditorLink",
        "/usr/bin/okteta");
    row("log port", "port1", "LPT1", "Configuration", "LogPort", "LPT1");
    row("tuner port", "port2", "COM2", "Configuration", "TunerPort", "COM2");
    row("programmer port", "zelt1port", "/dev/ttyUSB0", "Configuration", "Zelt1DevicePort",
        "/dev/ttyUSB0");
    row("view changes as boolean", "view_changes", "0", "Configuration", "ViewChangesAfterEdit",
        "0");
    row("checksum kept off", "keep_checksum", "0", "Configuration", "KeepChecksum", "0");
    row("no search at start-up", "startup_search", "0", "Configuration", "SearchAtStartup", "0");
}

void SetupWindowTest::okWritesTypedValue() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, section);
    QFETCH(QString, valueName);
    QFETCH(QString, stored);

    MemorySettingsStore store;
    Fixture f(store);
    SetupWindow window(f.context);
    window.show();
    // The window must be exposed first so the key clicks reach visible fields.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    enterText(window, name, typed);
    // Typing alone stores nothing; only the OK click below writes.
    QCOMPARE(store.size(), std::size_t(0)); // typing alone stores nothing
    click(window, "ok_button");

    QVERIFY(!window.isVisible());
    // A single change still stores all 22 values, the untouched ones as their defaults.
    QCOMPARE(store.size(), kMainValueCount);
    for (const MainDefault& d : kMainDefaults) {
        const auto value = readMain(store, d.section, d.name);
        QVERIFY2(value, d.name);
        // Exactly one row matches the typed field's section and name; it alone must hold the typed
        // text.
        const bool changed = section == d.section && valueName == d.name;
        QCOMPARE(QString::fromStdString(*value), changed ? stored : QString(d.stored));
    }
}

// Every one of the 22 writes fails, yet exactly one message with the caption "Setup" is expected,
// and the window still closes.
void SetupWindowTest::okReportsStoreFailure() {
    FailingStore store;
    Fixture f(store);
    SetupWindow window(f.context);
    window.show();
    click(window, "ok_button");

    const auto messages = f.dialogs.callsOf("message");
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].caption, QString("Setup"));
    QVERIFY2(messages[0].text.contains("read-only"), qPrintable(messages[0].text));
    QVERIFY(!window.isVisible());
}

// Cancel hides the window and writes nothing, but the typed text stays in the field and the
// accessors read it at once.
void SetupWindowTest::cancelKeepsTypedValueWithoutWriting() {
    MemorySettingsStore store;
    Fixture f(store);
    SetupWindow window(f.context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    enterText(window, "read_delay", "350");
    click(window, "cancel_button");

    QVERIFY(!window.isVisible());
    QCOMPARE(store.size(), std::size_t(0));
    // readDelayMs and values() read the field as it stands now, not the store.
    QCOMPARE(window.readDelayMs(), 350);
    QCOMPARE(window.values().read_delay, std::string("350"));

    // Shown again, the typed value is still there; a later OK stores it.
    window.show();
    QCOMPARE(fieldText(window, "read_delay"), QString("350"));
    click(window, "ok_button");
    QCOMPARE(readMain(store, "Configuration", "ReadDelay"), std::optional<std::string>("350"));
}

// How the integer accessors read a field: leading blanks skipped, trailing text ignored ("120ms"
// gives 120), no number or empty gives 0, a minus sign is kept, and a value too big for int gives
// INT_MAX.
void SetupWindowTest::liveAccessors_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");

    QTest::newRow("read delay") << "read_delay"
                                << "350" << 350;
    QTest::newRow("leading blanks") << "read_delay"
                                    << "  42" << 42;
    QTest::newRow("trailing text ignored") << "read_delay"
                                           << "120ms" << 120;
    QTest::newRow("not a number") << "read_delay"
                                  << "fast" << 0;
    QTest::newRow("empty") << "read_delay"
                           << "" << 0;
    QTest::newRow("negative") << "read_delay"
                              << "-5" << -5;
    QTest::newRow("saturates") << "read_delay"
                               << "99999999999" << INT_MAX;
    QTest::newRow("scalar sensitivity") << "scalar_sens"
                                        << "3" << 3;
    QTest::newRow("table sensitivity") << "table_sens"
                                       << "7" << 7;
    QTest::newRow("function sensitivity text") << "function_sens"
                                               << "x" << 0;
    QTest::newRow("function sensitivity") << "function_sens"
                                          << "9" << 9;
    QTest::newRow("history") << "maxhist"
                             << "15" << 15;
}

void SetupWindowTest::liveAccessors() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(int, expected);

    MemorySettingsStore store;
    Fixture f(store);
    SetupWindow window(f.context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    enterText(window, name, typed);

    // Member pointers to each integer accessor, with the default it returns while its own field is
    // untouched; these match the kMainDefaults rows 200, 8, 10, 10 and 10.
    const struct {
        const char* name;
        int (SetupWindow::*read)() const;
        int untouched; // the default, for the accessors whose box was not typed into
    } accessors[] = {
        {"read_delay", &SetupWindow::readDelayMs, 200},
        {"scalar_sens", &SetupWindow::scalarSens, 8},
        {"table_sens", &SetupWindow::tableSens, 10},
        {"function_sens", &SetupWindow::functionSens, 10},
        {"maxhist", &SetupWindow::maxHistory, 10},
    };
    // Only the accessor for the typed field may change, so typing into one box cannot leak into
    // another accessor.
    for (const auto& a : accessors)
        QCOMPARE((window.*a.read)(), name == a.name ? expected : a.untouched);
}

// RESET DELAY sets the erase delay back to 500, replacing the typed 900, then saves every value as
// OK does and closes; the typed read delay of 123 is stored with it.
void SetupWindowTest::resetDelaySetsEraseDelayAndSaves() {
    MemorySettingsStore store;
    Fixture f(store);
    SetupWindow window(f.context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    enterText(window, "erase_delay", "900");
    enterText(window, "read_delay", "123");
    click(window, "reset_delay_button");

    QCOMPARE(fieldText(window, "erase_delay"), QString("500"));
    QVERIFY(!window.isVisible());
    QCOMPARE(store.size(), kMainValueCount);
    QCOMPARE(readMain(store, "Configuration", "EraseDelay"), std::optional<std::string>("500"));
    QCOMPARE(readMain(store, "Configuration", "ReadDelay"), std::optional<std::string>("123"));
}

// Stored colour text reads as "00" then blue, green and red bytes: QColor(0x12, 0x34, 0x56) shows
// as "00563412", and pure red (255, 0, 0) as "000000FF". The initial column is the stored default
// read the same way, so "00FFECEC" starts the dialog at red EC, green EC, blue FF.
void SetupWindowTest::colourButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("initial"); // what the stored default stands for
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QColor>("chosen");
    QTest::addColumn<QString>("shown");

    QTest::newRow("table C1") << "table_c1_button"
                              << "tablel1" << QColor(0xEC, 0xEC, 0xFF) << true
                              << QColor(0x12, 0x34, 0x56) << "00563412";
    QTest::newRow("table C2 red") << "table_c2_button"
                                  << "tablel2" << QColor(0xDF, 0xDF, 0xFF) << true
                                  << QColor(255, 0, 0) << "000000FF";
    QTest::newRow("table C3 blue")
        << "table_c3_button"
        << "tablel3" << QColor(0xCA, 0xCA, 0xFF) << true << QColor(0, 0, 255) << "00FF0000";
    QTest::newRow("function odd") << "function_odd_button"
                                  << "user1_label" << QColor(0xE7, 0xFA, 0xE2) << true
                                  << QColor(0, 0x80, 0) << "00008000";
    QTest::newRow("function even") << "function_even_button"
                                   << "user2_label" << QColor(0xD3, 0xD3, 0xD3) << true
                                   << QColor(0xAB, 0xCD, 0xEF) << "00EFCDAB";
    // Cancelled dialogs leave the swatch showing its stored default.
    QTest::newRow("table C1 cancelled")
        << "table_c1_button"
        << "tablel1" << QColor(0xEC, 0xEC, 0xFF) << false << QColor() << "00FFECEC";
    QTest::newRow("function even cancelled")
        << "function_even_button"
        << "user2_label" << QColor(0xD3, 0xD3, 0xD3) << false << QColor() << "00D3D3D3";
}

void SetupWindowTest::colourButtons() {
    QFETCH(QString, button);
    QFETCH(QString, label);
    QFETCH(QColor, initial);
    QFETCH(bool, accepted);
    QFETCH(QColor, chosen);
    QFETCH(QString, shown);

    MemorySettingsStore store;
    Fixture f(store);
    // One answer is queued before the click; nullopt stands for a cancelled dialog.
    f.dialogs.colorAnswers.push_back(accepted ? std::optional<QColor>(chosen) : std::nullopt);
    SetupWindow window(f.context);
    window.show();
    click(window, qPrintable(button));

    QCOMPARE(f.dialogs.callsOf("color").size(), 1);
    // The dialog opens at the colour currently shown, not at black or the last choice.
    QCOMPARE(f.dialogs.initials, QList<QColor>{initial});
    // Only the swatch tied to the pressed button changes; every other field keeps its default.
    for (const MainDefault& d : kMainDefaults) {
        const bool target = label == d.field;
        QCOMPARE(fieldText(window, d.field), target ? shown : QString(d.shown));
    }
    // The colour is stored only by OK.
    QCOMPARE(store.size(), std::size_t(0));
    // Picking a colour does not close the window.
    QVERIFY(window.isVisible());
}

// The dialog's answer and what the hex editor field shows afterwards; an empty answer is a
// cancelled dialog.
void SetupWindowTest::hexEditorBrowse_data() {
    QTest::addColumn<QString>("answer"); // empty: the dialog is cancelled
    QTest::addColumn<QString>("shown");

    QTest::newRow("accepted") << "/opt/hex/bin/hexedit"
                              << "/opt/hex/bin/hexedit";
    // A cancelled browse puts back the default path, not the text typed before it.
    QTest::newRow("cancelled resets to default")
        << ""
        << "C:\\Program Files\\BreakPoint Software\\Hex Workshop 4.0\\hworks32.exe";
}

void SetupWindowTest::hexEditorBrowse() {
    QFETCH(QString, answer);
    QFETCH(QString, shown);

    MemorySettingsStore store;
    Fixture f(store);
    f.dialogs.openAnswers.push_back(answer);
    SetupWindow window(f.context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A path is typed first so both rows show the dialog's outcome replacing the typed text.
    enterText(window, "hexeditorlnk", "/tmp/typed-editor");
    click(window, "hexeditor_browse_button");

    QCOMPARE(f.dialogs.callsOf("open").size(), 1);
    QVERIFY(f.dialogs.unexpected.isEmpty());
    QCOMPARE(fieldText(window, "hexeditorlnk"), shown);
    // Browsing only changes the field; nothing is stored until OK.
    QCOMPARE(store.size(), std::size_t(0));
}

// Uses the QSettings-backed store, whose files land in the folder init set up, to check that main
// and device values go to separate files and that a later window reads back what OK wrote.
void SetupWindowTest::realStoreRoundTrip() {
    QtSettingsStore store;
    // Device key values share names with main-key ones; the Setup window must not touch them.
    QVERIFY(store.write(SettingsKey::Device, "Configuration", "WriteDelay", "300"));
    // Device values are planted before any window exists, under the same section and names as
    // main-key values.
    QVERIFY(store.write(SettingsKey::Device, "Configuration", "ByteConfig", "1"));

    {
        Fixture f(store);
        SetupWindow window(f.context);
        // The main default is shown, not the device's 300.
        QCOMPARE(fieldText(window, "write_delay"), QString("200"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        enterText(window, "write_delay", "999");
        enterText(window, "pcm_format", "GM (LSB/MSB)");
        enterText(window, "view_changes", "0");
        click(window, "ok_button");
        QVERIFY(f.dialogs.calls.isEmpty());
        // After OK the device values are unchanged, while the main byte order is now the GM index
        // 0.
        QCOMPARE(f.context.settings.deviceWriteDelay(), 300);
        QCOMPARE(f.context.settings.byteConfigDevice(), 1);
        QCOMPARE(f.context.settings.byteConfigMain(), 0);
    }

    QSettings main(QSettings::NativeFormat, QSettings::UserScope, "Marrowick", "Calvane");
    // The main settings file must sit inside the temporary folder, which shows setPath took
    // effect.
    QVERIFY2(main.fileName().startsWith(m_config->path()), qPrintable(main.fileName()));
    QVERIFY(QFile::exists(main.fileName()));
    QStringList groups = main.childGroups();
    groups.sort();
    QCOMPARE(groups, QStringList({"Configuration", "VexoView"}));
    // Exactly 22 keys in two groups: OK wrote every main value and nothing more.
    QCOMPARE(main.allKeys().size(), qsizetype(kMainValueCount));
    QCOMPARE(main.value("Configuration/WriteDelay").toString(), QString("999"));
    QCOMPARE(main.value("Configuration/ByteConfig").toString(), QString("0"));
    QCOMPARE(main.value("Configuration/ViewChangesAfterEdit").toString(), QString("0"));
    QCOMPARE(main.value("Configuration/HexEditorLink").toString(),
             QString("C:\\Program Files\\BreakPoint Software\\Hex Workshop 4.0\\hworks32.exe"));
    // An untouched default is written too, not only the edited values.
    QCOMPARE(main.value("VexoView/TableLevel4Color").toString(), QString("00FFD554"));

    QSettings device(QSettings::NativeFormat, QSettings::UserScope, "Calvane", "Calvane");
    QVERIFY(device.fileName() != main.fileName());
    QStringList deviceKeys = device.allKeys();
    deviceKeys.sort();
    // The device file holds only the two values planted at the start; OK added nothing there.
    QCOMPARE(deviceKeys, QStringList({"Configuration/ByteConfig", "Configuration/WriteDelay"}));
    QCOMPARE(device.value("Configuration/WriteDelay").toString(), QString("300"));
    QCOMPARE(device.value("Configuration/ByteConfig").toString(), QString("1"));

    // A later start reads back what was written.
    Fixture f(store);
    SetupWindow again(f.context);
    for (const MainDefault& d : kMainDefaults) {
        QString expected = d.shown;
        if (QString(d.name) == "WriteDelay")
            expected = "999";
        else if (QString(d.name) == "ByteConfig")
            expected = "GM (LSB/MSB)";
        else if (QString(d.name) == "ViewChangesAfterEdit")
            expected = "0";
        QCOMPARE(fieldText(again, d.field), expected);
    }
}

// The User page shows the update server; a plain ftp:// one is said to send the password
// unprotected, a protected one is not.
void SetupWindowTest::updateServerNote_data() {
    // The value stored as UpdateServer and the exact note text the User page must show for it.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ftp") << "ftp://updates.example.com/"
                         << "Update server: ftp://updates.example.com/\nA plain ftp:// server "
                            "sends the update password unprotected: use ftps:// where the server "
                            "offers it.";
    QTest::newRow("ftps") << "ftps://updates.example.com/"
                          << "Update server: ftps://updates.example.com/";
    QTest::newRow("none") << ""
                          << "Update server: none set";
}

void SetupWindowTest::updateServerNote() {
    QFETCH(QString, server);
    QFETCH(QString, shown);
    MemorySettingsStore store;
    // With no server given nothing is stored, and the note reads "none set".
    if (!server.isEmpty())
        QVERIFY(
            store.write(SettingsKey::Main, "Configuration", "UpdateServer", server.toStdString()));
    Fixture f(store);
    SetupWindow window(f.context);
    auto* note = window.findChild<QLabel*>(QStringLiteral("update_server_note"));
    QVERIFY(note);
    QCOMPARE(note->text(), shown);
    // The note's direct parent must be the User page widget, named "user_page".
    QCOMPARE(note->parentWidget()->objectName(), QStringLiteral("user_page"));
}

// Builds the application object, runs initTestCase once, then init before each test function and
// each of its data rows.
QTEST_MAIN(SetupWindowTest)
#include "SetupWindowTest.moc"
