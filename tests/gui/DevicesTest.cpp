// The device windows over the scripted serial bus: the start-up search and its CONTINUE, the
// emulator's tool button loading a four-bank bin, real-time edits, undos and redos reaching
// the emulator's bank byte for byte (with the checksum's correction word), and a device that
// vanishes in the middle of a load.

#include "dataeditor/DataEditorWindow.h"
#include "devices/AttachedDevicesWindow.h"
#include "devices/DeviceMessageWindow.h"
#include "graph/DragChartView.h"
#include "graph/TagChart.h"
#include "main/MainWindow.h"
#include "support/FakeDevices.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"
#include "widgets/GridView.h"

#include "devices/EmulatorFrames.h"
#include "image/BinImage.h"
#include "image/Checksum.h"
#include "util/FileIO.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace calvane;
using calvane::test::FakeClock;
using calvane::test::FakeEmulator;
using calvane::test::FakeSerialBus;
using calvane::test::typeIntoCell;

namespace {
const QString kExamples = QStringLiteral(CALVANE_SOURCE_DIR "/examples");

// The port the device key names when nothing was stored: COM5.
constexpr int kDefaultPort = 4;

// Once the open menu is up, picks the items of `path` one level after another with the
// keyboard, as a person does; an item that is missing or disabled closes the menus instead
// and is noted in `refused`.
void pickFromOpenMenu(QStringList path, QStringList* refused) {
    QMetaObject::invokeMethod(
        qApp,
        [path, refused]() mutable {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                refused->append(QStringLiteral("no menu open"));
                return;
            }
            const QString text = path.takeFirst();
            QAction* item = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    item = action;
            if (!item || !item->isEnabled()) {
                refused->append(text);
                while (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                    open->close();
                return;
            }
            menu->setActiveAction(item);
            if (item->menu() && !path.isEmpty()) {
                pickFromOpenMenu(path, refused);
                QTest::keyClick(menu, Qt::Key_Right);
            } else {
                QTest::keyClick(menu, Qt::Key_Return);
            }
        },
        Qt::QueuedConnection);
}

// Clicks a drop-down tool button and chooses an item of its menu. The items refused (empty
// when the item was chosen).
QStringList chooseFromButton(QToolButton* button, const QStringList& path) {
    QStringList refused;
    pickFromOpenMenu(path, &refused);
    QTest::mouseClick(button, Qt::LeftButton);
    return refused;
}

// The 56 KB of a slot as the emulator holds them at addresses 0x2000..0xFFFF of a bank.
Bytes slot(const Bytes& working, std::uint32_t base) {
    return Bytes(working.begin() + base, working.begin() + base + 0xE000);
}
Bytes bankContents(const FakeEmulator& emulator, int bank) {
    const Bytes& all = emulator.banks[static_cast<std::size_t>(bank)];
    return Bytes(all.begin() + 0x2000, all.end());
}

// Everything the emulator should hold after loading a four-bank image: emulator banks 4, 5,
// 6, 7 hold engine banks 0, 1, 8, 9, which the image keeps in slots 2, 1, 0, 3.
void verifyBanksHoldImage(const FakeEmulator& emulator, const Bytes& working) {
    QVERIFY(bankContents(emulator, 4) == slot(working, 0x1C000));
    QVERIFY(bankContents(emulator, 5) == slot(working, 0x0E000));
    QVERIFY(bankContents(emulator, 6) == slot(working, 0x00000));
    QVERIFY(bankContents(emulator, 7) == slot(working, 0x2A000));
}

QStringList withoutStamps(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        out << line.mid(13); // "%02d:%02d:%02d:%03d "
    return out;
}
} // namespace

class DevicesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestApp> m_app;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeSerialBus> m_bus;
    std::unique_ptr<FakeEmulator> m_emulator;
    std::unique_ptr<MainWindow> m_main;

    QString home(const QString& name) const { return m_app->dir.filePath(name); }

    // With `balancedChecksum` the bin's correction word is set as in a stock bin, so that the
    // editor recognises its checksum.
    DataEditorWindow* openFourBank(bool balancedChecksum = false) {
        const QString bin = home("bins/eec5_four_bank.bin");
        QFile::copy(kExamples + "/bins/eec5_four_bank.bin", bin);
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner);
        if (balancedChecksum) {
            auto bytes = readFileBytes(bin.toStdString());
            auto fixed = bytes ? fixChecksumInFile(*bytes, {ChecksumKind::EecV, 0}, "four bank")
                               : Result<Bytes>(bytes.status());
            if (!fixed || !writeFileAtomic(bin.toStdString(), *fixed))
                qWarning("cannot balance the checksum of %s", qPrintable(bin));
        }
        QFile::copy(kExamples + "/definitions/QZX41.def", home("definitions/QZX41.def"));
        QFile::setPermissions(home("definitions/QZX41.def"), QFile::ReadOwner | QFile::WriteOwner);
        m_main->DirectOpenVexo(bin);
        DataEditorWindow* editor = m_main->lastDataEditor();
        m_main->activateWindow();
        if (!QTest::qWaitForWindowActive(m_main.get()))
            qWarning("main window not active");
        return editor;
    }
    Bytes working(DataEditorWindow* editor) const { return editor->document().image().working(); }

    // "&Enable" from the emulator button; true when the window is in real-time mode after.
    bool enable(DataEditorWindow* editor) {
        const QStringList refused = chooseFromButton(editor->emulatorButton(), {"&Enable"});
        if (!refused.isEmpty())
            qWarning("refused: %s", qPrintable(refused.join(", ")));
        // The test platform activates every window it shows, the message window included;
        // the user clicks back into the editor.
        QApplication::setActiveWindow(m_main.get());
        if (!QTest::qWaitForWindowActive(m_main.get()))
            qWarning("main window not active");
        return editor->deviceChannels().emulator.connected();
    }
    std::vector<Bytes> writesTo(int port) const {
        std::vector<Bytes> out;
        for (const Bytes& frame : m_bus->frames(port))
            if (!frame.empty() && frame[0] == 'W')
                out.push_back(frame);
        return out;
    }
    QToolButton* toolButton(DataEditorWindow* editor, const char* action) {
        auto* bar = editor->findChild<QToolBar*>("editing_toolbar");
        return qobject_cast<QToolButton*>(
            bar->widgetForAction(editor->findChild<QAction*>(action)));
    }

private slots:
    void init() {
        m_app = std::make_unique<test::TestApp>();
        QVERIFY(m_app->dir.isValid());
        m_clock = std::make_unique<FakeClock>();
        m_bus = std::make_unique<FakeSerialBus>(*m_clock);
        m_emulator = std::make_unique<FakeEmulator>();
        m_app->context.useDevices(*m_bus, *m_clock);
        m_main = std::make_unique<MainWindow>(m_app->context);
        m_main->show();
    }
    void cleanup() {
        m_app->dialogs.saveAnswers =
            std::deque<Dialogs::SaveChoice>(20, Dialogs::SaveChoice::Discard);
        m_main.reset();
        m_emulator.reset();
        m_bus.reset();
        m_clock.reset();
        m_app.reset();
    }

    void theStartupSearchListsEveryDevice() {
        FakeEmulator varno2(DeviceIdent{kCodeVarno2, 1, 'A'});
        FakeEmulator programmer(DeviceIdent{kCodeZelt1, 2, 'B'});
        m_bus->attach(1, varno2);
        m_bus->attach(3, programmer);
        m_bus->port(6); // a port that opens and answers nothing

        AttachedDevicesWindow* window = m_main->showAttachedDevices();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("ATTACHED DEVICES"));
        QVERIFY(window->lines().isEmpty()); // the search waits for the event loop
        QCoreApplication::processEvents();
        QVERIFY(!window->searching());
        // The ports are tried at once: each device is listed as it answers.
        const auto sortedLines = [window] {
            QStringList lines = window->lines();
            std::sort(lines.begin() + 1, lines.end() - 1);
            return lines;
        };
        const QStringList expected = {"Please wait while I search for Quillon devices...",
                                      "Found: VARNO 2.0 v20.1.A COM2", "Found: ZELT1 v5.2.B COM4",
                                      "...search complete"};
        QCOMPARE(window->lines().size(), expected.size());
        QCOMPARE(sortedLines(), expected);
        const Settings& settings = m_app->context.settings;
        QCOMPARE(
            settings.readText(SettingsKey::Device, kConfigurationSection, "DevicePortVARNO2.0"),
            std::string("COM2"));
        QCOMPARE(settings.readText(SettingsKey::Device, kConfigurationSection, "DevicePortZELT1"),
                 std::string("COM4"));
        QCOMPARE(m_bus->openLinks(), 0);

        // RETRY runs the whole search again from an empty list.
        m_bus->clearEvents();
        QTest::mouseClick(window->retryButton(), Qt::LeftButton);
        QCOMPARE(sortedLines(), expected);
        // A port is asked at 115200 only when nothing answered it at 921600.
        std::vector<int> opened = m_bus->openedPorts();
        std::sort(opened.begin(), opened.end());
        QCOMPARE(opened, (std::vector<int>{1, 3, 6, 6}));

        // CONTINUE closes the window.
        QTest::mouseClick(window->continueButton(), Qt::LeftButton);
        QVERIFY(!window->isVisible());
    }

    void theSettingTurnsTheStartupSearchOff() {
        FakeEmulator varno2(DeviceIdent{kCodeVarno2, 1, 'A'});
        m_bus->attach(1, varno2);
        m_app->context.settings.writeText(SettingsKey::Main, kConfigurationSection,
                                          "SearchAtStartup", "0");
        QVERIFY(m_main->searchDevicesAtStartup() == nullptr);
        QCoreApplication::processEvents();
        QVERIFY(m_main->attachedDevices() == nullptr);
        QVERIFY(m_bus->openedPorts().empty());

        m_app->context.settings.writeText(SettingsKey::Main, kConfigurationSection,
                                          "SearchAtStartup", "1");
        AttachedDevicesWindow* window = m_main->searchDevicesAtStartup();
        QVERIFY(window && window->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(window->lines().contains("Found: VARNO 2.0 v20.1.A COM2"));
    }

    void continueStopsASearchUnderWay() {
        FakeEmulator varno2(DeviceIdent{kCodeVarno2, 1, 'A'});
        m_bus->attach(1, varno2);
        AttachedDevicesWindow* window = m_main->showAttachedDevices();
        std::atomic<bool> pressed = false;
        connect(window->continueButton(), &QPushButton::clicked, [&pressed] { pressed = true; });
        // While COM7 is asked the user presses CONTINUE; the click is heard when the search
        // lets events run, and COM7 holds its answer until then.
        m_bus->port(6).respond = [&](std::span<const std::uint8_t>, int) {
            QMetaObject::invokeMethod(
                window, [window] { QTest::mouseClick(window->continueButton(), Qt::LeftButton); },
                Qt::QueuedConnection);
            for (int i = 0; i < 500 && !pressed; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return Bytes{};
        };
        QCoreApplication::processEvents();

        QVERIFY(pressed);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->searching());
        // The search ended without its closing lines, and no port stays open.
        QVERIFY(!window->lines().contains("...search complete"));
        QVERIFY(!window->lines().contains("No devices were found"));
        QCOMPARE(m_bus->openLinks(), 0);
        QVERIFY(!m_app->context.deviceOperationRunning);
    }

    void enableLoadsEveryBankOfAFourBankBin() {
        DataEditorWindow* editor = openFourBank();
        QVERIFY(editor);
        QCOMPARE(editor->document().image().imageLength(), 0x38000u);
        m_bus->attach(kDefaultPort, *m_emulator);
        QAction* enableItem = editor->findChild<QAction*>("Enable1");
        QVERIFY(enableItem);
        // Half-way through the load: the device actions and the grid wait, the bar moves.
        struct Seen {
            bool enableItem = true;
            bool grid = true;
            bool progressShown = false;
            int progress = 0;
        } seen;
        int writes = 0;
        m_bus->port(kDefaultPort).respond = [&](std::span<const std::uint8_t> frame, int baud) {
            if (!frame.empty() && frame[0] == 'W' && ++writes == 448) {
                seen = {enableItem->isEnabled(), editor->gridView()->isEnabled(),
                        editor->messageWindow()->progressBar()->isVisible(),
                        editor->messageWindow()->progressBar()->value()};
            }
            return m_emulator->answer(frame, baud);
        };

        QVERIFY(enable(editor));
        QCOMPARE(editor->messageWindow()->windowTitle(), QStringLiteral("VARNO STATUS MESSAGES"));
        QVERIFY(editor->messageWindow()->isVisible());
        QCOMPARE(m_emulator->persistentBank, 8);
        verifyBanksHoldImage(*m_emulator, working(editor));
        const QStringList lines = withoutStamps(editor->deviceMessages());
        QVERIFY2(lines.contains("Writing bank 0 to device") &&
                     lines.contains("Writing bank 9 to device"),
                 qPrintable(lines.join('\n')));
        QCOMPARE(lines.last(), QStringLiteral("You are now in REAL TIME editing mode!"));

        QVERIFY(!seen.enableItem);
        QVERIFY(!seen.grid);
        QVERIFY(seen.progressShown);
        QVERIFY2(seen.progress > 0, qPrintable(QString::number(seen.progress)));
        // Afterwards the window is usable again.
        QVERIFY(enableItem->isEnabled());
        QVERIFY(editor->gridView()->isEnabled());
        QVERIFY(!editor->messageWindow()->progressBar()->isVisible());
        QVERIFY(!m_app->context.deviceOperationRunning);

        // A four-bank image has no EEC-IV static bank writes.
        QCOMPARE(chooseFromButton(editor->emulatorButton(), {"Write EEC-IV To Static Bank", "3"}),
                 QStringList{"Write EEC-IV To Static Bank"});

        // A bank utility from a sub-menu reaches the emulator.
        QVERIFY(chooseFromButton(editor->emulatorButton(), {"Set Static Bank Selection", "3"})
                    .isEmpty());
        QCOMPARE(m_emulator->rwBank, 3);
        QCOMPARE(withoutStamps(editor->deviceMessages()).mid(lines.size()),
                 (QStringList{"Set Static bank to 3", "Set bank 3 done"}));

        // CONTINUE empties the message window and hides it.
        QTest::mouseClick(editor->messageWindow()->continueButton(), Qt::LeftButton);
        QVERIFY(!editor->messageWindow()->isVisible());
        QVERIFY(editor->deviceMessages().isEmpty());
    }

    void aTypedValueReachesTheEmulatorByteForByte() {
        DataEditorWindow* editor = openFourBank();
        m_bus->attach(kDefaultPort, *m_emulator);
        QVERIFY(enable(editor));
        const Bytes loaded = working(editor);

        // Signed words in quarter degrees: a quarter degree more changes only the low byte
        // when it does not carry.
        editor->showTag("spark_base_table");
        const std::uint32_t addr = editor->currentTag().addr;
        QVERIFY(loaded[addr] < 0xFF);
        const double old = QString::fromStdString(editor->grid().cell(1, 1)).toDouble();
        m_bus->clearEvents();
        QWidget* cell = typeIntoCell(editor->gridView(), 1, 1, QString::number(old + 0.25));
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_Return);

        Bytes expected = loaded;
        expected[addr] = static_cast<std::uint8_t>(loaded[addr] + 1);
        QVERIFY(working(editor) == expected);
        const auto place = emulatorAddressFor(addr, 4);
        QVERIFY(place.has_value());
        const std::uint8_t value = expected[addr];
        QCOMPARE(m_bus->frames(kDefaultPort),
                 (std::vector<Bytes>{selectRwBankFrame(place->bank),
                                     writeFrame(place->address, std::span(&value, 1))}));
        verifyBanksHoldImage(*m_emulator, expected);
    }

    void aTypedValueTakesTheCorrectionWordToTheEmulator() {
        DataEditorWindow* editor = openFourBank(true);
        QCOMPARE(editor->findChild<QLabel*>("checksum_label")->text(),
                 QStringLiteral("checksum OK (banks 8,1,0,9)"));
        m_bus->attach(kDefaultPort, *m_emulator);
        QVERIFY(enable(editor));
        const Bytes loaded = working(editor);

        editor->showTag("spark_base_table");
        const std::uint32_t addr = editor->currentTag().addr;
        const double old = QString::fromStdString(editor->grid().cell(1, 1)).toDouble();
        m_bus->clearEvents();
        QWidget* cell = typeIntoCell(editor->gridView(), 1, 1, QString::number(old + 0.25));
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_Return);

        // The typed cell changed, and of the rest only the correction word at bank 1 CPU
        // 0x2004 (image offset 0xE004); the hand-off sends them in that order, byte by byte.
        const Bytes edited = working(editor);
        std::vector<std::uint32_t> sent = {addr};
        for (std::uint32_t o = 0; o < loaded.size(); ++o)
            if (o != addr && edited[o] != loaded[o]) {
                QVERIFY2(o == 0xE004 || o == 0xE005, qPrintable(QString::number(o, 16)));
                sent.push_back(o);
            }
        QVERIFY(sent.size() > 1);
        std::vector<Bytes> frames;
        for (std::uint32_t o : sent) {
            const auto place = emulatorAddressFor(o, 4);
            QVERIFY(place.has_value());
            frames.push_back(selectRwBankFrame(place->bank));
            frames.push_back(writeFrame(place->address, std::span(&edited[o], 1)));
        }
        QCOMPARE(m_bus->frames(kDefaultPort), frames);
        verifyBanksHoldImage(*m_emulator, edited);
        QCOMPARE(editor->findChild<QLabel*>("checksum_label")->text(),
                 QStringLiteral("checksum OK (banks 8,1,0,9)"));
    }

    void undoAllResendsOnlyTheCurrentTag() {
        DataEditorWindow* editor = openFourBank();
        m_bus->attach(kDefaultPort, *m_emulator);
        QVERIFY(enable(editor));
        const Bytes loaded = working(editor);
        editor->findChild<QLineEdit*>("numeric_data")->setText("2");
        std::vector<TagDef> tags;
        for (const char* tag : {"spark_base_table", "fuel_open_loop_table"}) {
            editor->showTag(tag);
            tags.push_back(editor->currentTag());
            editor->gridView()->setCurrentIndex(editor->gridView()->model()->index(1, 1));
            QTest::mouseClick(toolButton(editor, "add_button"), Qt::LeftButton);
        }
        const Bytes edited = working(editor);
        verifyBanksHoldImage(*m_emulator, edited);
        const ByteRange spark = tagRange(loaded.size(), tags[0]);
        const ByteRange fuel = tagRange(loaded.size(), tags[1]);
        const auto differs = [&](ByteRange range) {
            return !std::equal(loaded.begin() + range.first,
                               loaded.begin() + range.first + range.count,
                               edited.begin() + range.first);
        };
        QVERIFY(differs(spark) && differs(fuel));

        m_bus->clearEvents();
        QTest::mouseClick(toolButton(editor, "undo_all_button"), Qt::LeftButton);
        QVERIFY(working(editor) == loaded);
        // Only the fuel table, the tag shown, went back to the emulator: it now holds the
        // image as opened with the spark table's edit still in it.
        QVERIFY(!writesTo(kDefaultPort).empty());
        Bytes emulatorImage = loaded;
        std::copy(edited.begin() + spark.first, edited.begin() + spark.first + spark.count,
                  emulatorImage.begin() + spark.first);
        verifyBanksHoldImage(*m_emulator, emulatorImage);
    }

    void undoAndRedoKeepTheEmulatorInStep() {
        DataEditorWindow* editor = openFourBank(true);
        m_bus->attach(kDefaultPort, *m_emulator);
        QVERIFY(enable(editor));
        const Bytes loaded = working(editor);
        editor->findChild<QLineEdit*>("numeric_data")->setText("2");
        std::vector<Bytes> states{loaded};
        for (const char* tag : {"spark_base_table", "fuel_open_loop_table"}) {
            editor->showTag(tag);
            editor->gridView()->setCurrentIndex(editor->gridView()->model()->index(1, 1));
            QTest::mouseClick(toolButton(editor, "add_button"), Qt::LeftButton);
            states.push_back(working(editor));
        }
        QVERIFY(states[1] != loaded && states[2] != states[1]);
        verifyBanksHoldImage(*m_emulator, states[2]);

        // Each undo and redo reaches the emulator byte for byte, correction word included.
        const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(editor->gridView(), k, modifiers);
        };
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(working(editor) == states[1]);
        verifyBanksHoldImage(*m_emulator, states[1]);
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(working(editor) == loaded);
        verifyBanksHoldImage(*m_emulator, loaded);
        key(Qt::Key_Y, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(working(editor) == states[2]);
        verifyBanksHoldImage(*m_emulator, states[2]);

        // Undo All sends only the tag shown; undoing it sends every byte it had changed.
        QTest::mouseClick(toolButton(editor, "undo_all_button"), Qt::LeftButton);
        QVERIFY(working(editor) == loaded);
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(working(editor) == states[2]);
        verifyBanksHoldImage(*m_emulator, states[2]);
    }

    void aPointDraggedOnAChartStaysOffTheEmulator() {
        DataEditorWindow* editor = openFourBank();
        m_bus->attach(kDefaultPort, *m_emulator);
        QVERIFY(enable(editor));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(editor->parentWidget()))
            sub->resize(1100, 900);
        editor->showTag("x_spark_rpm");
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(); // chart layouts come from posted events
        const Bytes loaded = working(editor);

        auto* graph2 = editor->findChild<TagChart*>("graph2");
        QVERIFY(graph2);
        const QPointF point = graph2->lineSeries()->points().last();
        QWidget* viewport = graph2->chartView()->viewport();
        const QPoint from = graph2->chartView()->valueToViewport(point).toPoint();
        const QPoint to =
            graph2->chartView()->valueToViewport({point.x(), point.y() - 3.5}).toPoint();
        QVERIFY(to.y() - from.y() > 20);
        m_bus->clearEvents();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);

        // The image took the dragged point; the emulator did not hear of it.
        QVERIFY(working(editor) != loaded);
        QVERIFY(m_bus->events().empty());
        verifyBanksHoldImage(*m_emulator, loaded);
        QVERIFY(editor->deviceChannels().emulator.connected());
    }

    void aDeviceLostMidLoadEndsWithItsMessage() {
        DataEditorWindow* editor = openFourBank();
        m_bus->attach(kDefaultPort, *m_emulator).goneAfterWrites = 300;
        const Bytes opened = working(editor);
        QVERIFY(!enable(editor));
        QCOMPARE(withoutStamps(editor->deviceMessages()).last(),
                 QStringLiteral("Lost the emulator on COM5: the operation was stopped."));
        QVERIFY(working(editor) == opened);
        QCOMPARE(m_bus->openLinks(), 0);

        // The window is usable: an edit is stored and nothing goes to the wire.
        m_bus->clearEvents();
        editor->showTag("spark_base_table");
        QWidget* cell = typeIntoCell(editor->gridView(), 1, 1, "10");
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_Return);
        QVERIFY(working(editor) != opened);
        QVERIFY(m_bus->events().empty());
        QVERIFY(editor->findChild<QAction*>("Enable1")->isEnabled());
        QVERIFY(!m_app->context.deviceOperationRunning);
        m_app->dialogs.saveAnswers = {Dialogs::SaveChoice::Discard};
        QVERIFY(editor->close());
    }

    void blockMessagesGoToTheMessageWindow() {
        DataEditorWindow* editor = openFourBank();
        editor->showTag("spark_base_table");
        QFile block(home("short.blk"));
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.write(QByteArray(10, char(4)));
        block.close();
        m_app->dialogs.openAnswers = {home("short.blk")};
        QTest::mouseClick(toolButton(editor, "load_block_button"), Qt::LeftButton);
        QVERIFY(editor->messageWindow()->isVisible());
        QCOMPARE(withoutStamps(editor->deviceMessages()),
                 (QStringList{"You are reading in a data block smaller than the field you",
                              "are editing.  Some data will not be overwritten."}));
        // 09:05:07.250 on the fake clock.
        QVERIFY(editor->deviceMessages().first().startsWith("09:05:07:250 "));
    }
};

QTEST_MAIN(DevicesTest)
#include "DevicesTest.moc"
