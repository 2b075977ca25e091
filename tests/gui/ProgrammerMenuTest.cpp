// The data editor's ZELT1 button against a simulated programmer on the scripted serial bus: a
// chip read into the editor or a file, the image written to the chip, banks erased, the
// message when no programmer answers, and "Setup" opening the command table windows. The
// operations run on the command table as its file holds it.

#include "dataeditor/DataEditorWindow.h"
#include "devices/DeviceMessageWindow.h"
#include "main/MainWindow.h"
#include "programmer/CommandGridView.h"
#include "programmer/CommandTableWindow.h"
#include "support/ButtonMenu.h"
#include "support/CommandTableFixture.h"
#include "support/FakeDevices.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"

#include "devsim/SimDevice.h"
#include "image/BinImage.h"
#include "image/Checksum.h"
#include "xls/CommandTableFile.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace calvane;
using calvane::test::chooseFromButton;
using calvane::test::CommandRows;
using calvane::test::FakeClock;
using calvane::test::FakeSerialBus;

namespace {
const QString kExamples = QStringLiteral(CALVANE_SOURCE_DIR "/examples");

// The port the device key names for the programmer when nothing was stored: COM5.
constexpr int kDefaultPort = 4;

QStringList withoutStamps(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        out << line.mid(13); // "%02d:%02d:%02d:%03d "
    return out;
}

Bytes fileBytes(const QString& path) {
    QFile file(path);
    const QByteArray all = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return Bytes(all.begin(), all.end());
}

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t length) {
    return Bytes(bytes.begin() + static_cast<long>(from),
                 bytes.begin() + static_cast<long>(from + length));
}
} // namespace

class ProgrammerMenuTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestApp> m_app;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeSerialBus> m_bus;
    std::unique_ptr<devsim::SimDevice> m_programmer;
    std::unique_ptr<MainWindow> m_main;

    QString home(const QString& name) const { return m_app->dir.filePath(name); }

    // The one-bank EEC-IV bin (A9L) in a data editor.
    DataEditorWindow* openA9l() {
        const QString bin = home("bins/eec4_a9l.bin");
        QFile::copy(kExamples + "/bins/eec4_a9l.bin", bin);
        QFile::copy(kExamples + "/definitions/A9L.def", home("definitions/A9L.def"));
        QFile::setPermissions(home("definitions/A9L.def"), QFile::ReadOwner | QFile::WriteOwner);
        m_main->DirectOpenVexo(bin);
        DataEditorWindow* editor = m_main->lastDataEditor();
        backToTheEditor();
        return editor;
    }
    // The test platform activates every window it shows, the message window included; the
    // user clicks back into the main window.
    void backToTheEditor() {
        QApplication::setActiveWindow(m_main.get());
        if (!QTest::qWaitForWindowActive(m_main.get()))
            qWarning("main window not active");
    }
    // Saves the table file and lets the simulated programmer know the same rows, as the
    // vendor's firmware knows the frames a table describes.
    void useTable(const CommandRows& rows) {
        QVERIFY(test::writeCommandTableFile(home("zelt1_config.xls"), rows).ok());
        CommandTable table;
        const auto loaded = xls::loadCommandTable(home("zelt1_config.xls").toStdString(), table);
        QVERIFY(loaded.ok() && *loaded);
        std::vector<DeviceCommand> commands;
        for (int row = 1; row < table.grid().rowCount(); ++row)
            commands.push_back(table.command(row));
        m_programmer->setProgrammerCommands(commands);
    }
    Bytes working(DataEditorWindow* editor) const {
        const BinImage& image = editor->document().image();
        return slice(image.working(), 0, image.imageLength());
    }
    QStringList choose(DataEditorWindow* editor, const QString& item) {
        const QStringList refused = chooseFromButton(editor->programmerButton(), item);
        backToTheEditor();
        return refused;
    }

private slots:
    void init() {
        m_app = std::make_unique<test::TestApp>();
        QVERIFY(m_app->dir.isValid());
        m_clock = std::make_unique<FakeClock>();
        m_bus = std::make_unique<FakeSerialBus>(*m_clock);
        // A 64 KB chip holding the A9L bank as the RX1/RX2 reader sees it: its lowest 8 KB
        // unused, the calibration from 0x2000.
        m_programmer = std::make_unique<devsim::SimDevice>(devsim::SimKind::Zelt1);
        m_programmer->chip() = fileBytes(kExamples + "/bins/eec4_a9l_64k.bin");
        QCOMPARE(m_programmer->chip().size(), std::size_t{0x10000});
        m_bus->port(kDefaultPort).respond = [this](std::span<const std::uint8_t> frame, int baud) {
            return m_programmer->receive(frame, baud);
        };
        m_app->context.useDevices(*m_bus, *m_clock);
        m_main = std::make_unique<MainWindow>(m_app->context);
        m_main->show();
    }
    void cleanup() {
        m_app->dialogs.saveAnswers =
            std::deque<Dialogs::SaveChoice>(20, Dialogs::SaveChoice::Discard);
        m_main.reset();
        m_bus.reset();
        m_programmer.reset();
        m_clock.reset();
        m_app.reset();
    }

    void theMenuOffersTheOperationsAndSetup() {
        DataEditorWindow* editor = openA9l();
        QVERIFY(editor);
        QStringList items;
        QStringList names;
        for (QAction* action : editor->programmerButton()->menu()->actions()) {
            items << action->text();
            names << action->objectName();
            QVERIFY(action->isEnabled());
        }
        QCOMPARE(items, (QStringList{"Read Calibration Data", "Write Calibration Data",
                                     "Erase Chip", "", "Setup"}));
        QCOMPARE(names, (QStringList{"ReadCalibrationData1", "WriteCalibrationData2", "EraseChip1",
                                     "", "ZELT1Setup1"}));
    }

    void aChipReadIntoTheEditorIsShownAndAsksToBeSaved() {
        // The chip holds a tune with one spark cell two degrees higher than the bin's.
        DataEditorWindow* editor = openA9l();
        editor->showTag("spark_base_table");
        const std::uint32_t addr = editor->currentTag().addr;
        QVERIFY(m_programmer->chip()[0x2000 + addr] < 0x70);
        m_programmer->chip()[0x2000 + addr] += 4; // signed bytes in 0.5° steps
        // The tune was burned with its checksum right: read into the editor, the image's rule
        // is recognised afresh, where the bin opened had none.
        fixChecksum(std::span(m_programmer->chip()).subspan(0x2000, 0xE000),
                    {ChecksumKind::EecIv, 0x9FFF});
        auto* checksum = editor->findChild<QLabel*>("checksum_label");
        QCOMPARE(checksum->text(), QStringLiteral("checksum not recognised"));
        const Bytes chipBank = slice(m_programmer->chip(), 0x2000, 0xE000);
        QVERIFY(working(editor) != chipBank);
        const TextGrid shownBefore = editor->grid();
        useTable({test::readBankRow("NO", "SAVE_TO_DISK"),
                  {"YES", "ZELT1", "RX1/RX2 EEC-IV ROM READER", "READ", "RD", "1", "YES", "00",
                   "YES", "20", "YES", "00", "E000", "0", "DFFF", "SAVE_TO_EDITOR", ""}});

        QVERIFY(chooseFromButton(editor->programmerButton(), "Read Calibration Data").isEmpty());
        QVERIFY2(working(editor) == chipBank, qPrintable(editor->deviceMessages().join('\n')));
        QCOMPARE(editor->messageWindow()->windowTitle(), QStringLiteral("ZELT1 STATUS MESSAGES"));
        const QStringList lines = withoutStamps(editor->deviceMessages());
        QCOMPARE(lines.first(),
                 QStringLiteral("Reading 57344 Bytes from RX1/RX2 EEC-IV ROM READER..."));
        QCOMPARE(lines.last(), QStringLiteral("Your editor now contains the device buffer"));
        QVERIFY(m_app->dialogs.callsOf("save").isEmpty());
        QCOMPARE(checksum->text(), QStringLiteral("checksum OK (2000\u20139FFF)"));

        // The grid shows the chip's values: the cell that differs, the others as before.
        const TextGrid shown = editor->grid();
        QVERIFY(shown != shownBefore);
        int changed = 0;
        for (int r = 0; r < shown.rowCount(); ++r)
            for (int c = 0; c < shown.colCount(); ++c)
                changed += shown.cell(r, c) != shownBefore.cell(r, c);
        QCOMPARE(changed, 1);
        editor->showTag("spark_base_table");
        QVERIFY(editor->grid() == shown);

        // Closing asks about the changed image.
        QVERIFY(editor->hasUnsavedChanges());
        m_app->dialogs.saveAnswers = {Dialogs::SaveChoice::Cancel};
        QVERIFY(!editor->close());
        QCOMPARE(m_app->dialogs.callsOf("askSave").size(), 1);
    }

    void aChipReadToDiskAsksForTheFile() {
        DataEditorWindow* editor = openA9l();
        const Bytes opened = working(editor);
        useTable({test::readBankRow("YES", "SAVE_TO_DISK")});
        m_app->dialogs.saveFileAnswers = {home("bins/from_chip.BIN")};

        QVERIFY(chooseFromButton(editor->programmerButton(), "Read Calibration Data").isEmpty());
        const auto asked = m_app->dialogs.callsOf("save");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, QStringLiteral("Binary File|*.BIN"));
        QCOMPARE(fileBytes(home("bins/from_chip.bin")),
                 slice(m_programmer->chip(), 0x2000, 0xE000));
        QCOMPARE(withoutStamps(editor->deviceMessages()).last(),
                 QStringLiteral("Saved As: from_chip.bin"));
        QVERIFY(working(editor) == opened);
        QVERIFY(!editor->hasUnsavedChanges());
    }

    void theImageIsWrittenFromTheSavedTableOnly() {
        DataEditorWindow* editor = openA9l();
        m_programmer->chip().assign(0x10000, 0xFF); // an erased chip
        // The READ row reads the bank back after the write.
        useTable({test::readBankRow("YES", "SAVE_TO_EDITOR"), test::writeBankRow("YES")});

        // A table window's edit that is not saved does not reach the device: BUFFER_START
        // stays 0 for the write.
        CommandTableWindow* setup = editor->showCommandTable();
        QApplication::setActiveWindow(setup);
        QVERIFY(QTest::qWaitForWindowActive(setup));
        QWidget* cell = test::typeIntoCell(setup->grid(), 2, kBufferStartCol, "7000");
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_Return);
        QCOMPARE(setup->table().grid().cell(2, kBufferStartCol), std::string("7000"));
        backToTheEditor();

        QVERIFY(chooseFromButton(editor->programmerButton(), "Write Calibration Data").isEmpty());
        QVERIFY2(slice(m_programmer->chip(), 0x2000, 0xE000) == working(editor),
                 qPrintable(editor->deviceMessages().join('\n')));
        QVERIFY(slice(m_programmer->chip(), 0, 0x2000) == Bytes(0x2000, 0xFF));
        const QStringList lines = withoutStamps(editor->deviceMessages());
        QCOMPARE(lines.first(), QStringLiteral("Writing 57344 Bytes to 02000 SST27SF512..."));
        QCOMPARE(lines.last(), QStringLiteral("Verify OK: the chip holds the image"));
        // Writing leaves the image as it was.
        QVERIFY(!editor->hasUnsavedChanges());
    }

    void chipBanksAreErasedOnePerDigit() {
        DataEditorWindow* editor = openA9l();
        m_programmer->chip().assign(0x80000, 0x5A);
        useTable({test::eraseRow("NO"),
                  {"YES", "ZELT1", "AM29F040", "ERASE", "ER", "13", "NO", "", "NO", "", "NO", "",
                   "", "", "", "", "banks 1 and 3"}});

        QVERIFY(chooseFromButton(editor->programmerButton(), "Erase Chip").isEmpty());
        const Bytes& chip = m_programmer->chip();
        QVERIFY(slice(chip, 0x10000, 0x10000) == Bytes(0x10000, 0xFF));
        QVERIFY(slice(chip, 0x30000, 0x10000) == Bytes(0x10000, 0xFF));
        QVERIFY(slice(chip, 0, 0x10000) == Bytes(0x10000, 0x5A));
        QVERIFY(slice(chip, 0x20000, 0x10000) == Bytes(0x10000, 0x5A));
        const QStringList lines = withoutStamps(editor->deviceMessages());
        QCOMPARE(lines.first(), QStringLiteral("Erasing 2 Banks from AM29F040..."));
        QVERIFY2(lines.last().startsWith("Erase Execution Time was "),
                 qPrintable(lines.join('\n')));
    }

    void withoutAProgrammerNothingIsSent() {
        m_bus->port(kDefaultPort).respond = nullptr; // the port opens, nothing answers
        DataEditorWindow* editor = openA9l();
        const Bytes opened = working(editor);
        useTable({test::readBankRow("YES", "SAVE_TO_EDITOR")});

        QVERIFY(chooseFromButton(editor->programmerButton(), "Read Calibration Data").isEmpty());
        QCOMPARE(withoutStamps(editor->deviceMessages()),
                 QStringList{"ZELT1 Device Not Found.  Check connections."});
        QVERIFY(working(editor) == opened);
        QVERIFY(!editor->deviceChannels().programmer.connected());
        QVERIFY(!m_app->context.deviceOperationRunning);
    }

    void setupOpensAnotherTableWindowEachTime() {
        DataEditorWindow* editor = openA9l();
        useTable({test::readBankRow("YES", "SAVE_TO_EDITOR"), test::writeBankRow("YES")});
        QVERIFY(choose(editor, "Setup").isEmpty());
        QVERIFY(choose(editor, "Setup").isEmpty());
        const auto windows = editor->findChildren<CommandTableWindow*>();
        QCOMPARE(windows.size(), 2);
        for (CommandTableWindow* window : windows) {
            QVERIFY(window->isVisible());
            QVERIFY(window->isWindow());
            QVERIFY(!window->isModal());
            QCOMPARE(window->table().commandRowCount(), 2);
        }
        // They go with their data editor.
        QPointer<CommandTableWindow> first = windows.first();
        m_app->dialogs.saveAnswers = {Dialogs::SaveChoice::Discard};
        QVERIFY(editor->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
    }
};

QTEST_MAIN(ProgrammerMenuTest)
#include "ProgrammerMenuTest.moc"
