// The program's own serial ports against the device simulator on a pseudo-terminal: the
// start-up search finds it, "&Enable" loads a four-bank bin, a value typed into a cell lands
// in the simulated bank (read back from its dump) and "&Disable" lets go of the port.

#include "dataeditor/DataEditorWindow.h"
#include "devices/AttachedDevicesWindow.h"
#include "main/MainWindow.h"
#include "support/SimProcess.h"
#include "support/TestApp.h"
#include "support/TypeIntoCell.h"
#include "widgets/GridView.h"

#include "devices/EmulatorFrames.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace calvane;
using calvane::test::typeIntoCell;

namespace {
const QString kExamples = QStringLiteral(CALVANE_SOURCE_DIR "/examples");

// Once the menu is up, chooses its top-level item `text` with the keyboard.
void chooseFromButton(QToolButton* button, const QString& text) {
    QMetaObject::invokeMethod(
        qApp,
        [text] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        },
        Qt::QueuedConnection);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Bank n of the simulator's last dump: 64 KB, addresses 0 to 0xFFFF.
Bytes dumpedBank(const QString& folder, int n) {
    QFile file(QStringLiteral("%1/bank%2.bin").arg(folder).arg(n));
    const QByteArray all = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return Bytes(all.begin(), all.end());
}
} // namespace

class DevicesSimTest : public QObject {
    Q_OBJECT

private slots:
    void anEditReachesTheSimulatedBank() {
        if (!test::pseudoTerminalsAvailable())
            QSKIP("no pseudo-terminals on this system");
        test::TestApp app;
        const QString dump = app.path("dump");
        QVERIFY(QDir().mkpath(dump));
        test::SimProcess sim({"--device", "varno2", "--dump", dump.toStdString()});
        QVERIFY(sim.started());
        // COM1 is the simulator; no other port exists.
        qputenv("CALVANE_PORTS", QByteArray::fromStdString(sim.path()));

        MainWindow main(app.context);
        main.show();
        AttachedDevicesWindow* search = main.showAttachedDevices();
        QCoreApplication::processEvents();
        QVERIFY(!search->searching());
        QCOMPARE(search->lines().size(), 3);
        QVERIFY2(search->lines()[1].startsWith("Found: VARNO 2.0 v20.") &&
                     search->lines()[1].endsWith(" COM1"),
                 qPrintable(search->lines().join('\n')));
        QTest::mouseClick(search->continueButton(), Qt::LeftButton);

        const QString bin = app.path("bins/eec5_four_bank.bin");
        QVERIFY(QFile::copy(kExamples + "/bins/eec5_four_bank.bin", bin));
        QVERIFY(
            QFile::copy(kExamples + "/definitions/QZX41.def", app.path("definitions/QZX41.def")));
        QFile::setPermissions(app.path("definitions/QZX41.def"),
                              QFile::ReadOwner | QFile::WriteOwner);
        main.DirectOpenVexo(bin);
        DataEditorWindow* editor = main.lastDataEditor();
        QVERIFY(editor);
        chooseFromButton(editor->emulatorButton(), "&Enable");
        QVERIFY2(editor->deviceChannels().emulator.connected(),
                 qPrintable(editor->deviceMessages().join('\n')));

        // The test platform activates every window it shows; the user clicks back into the
        // editor and types a value.
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        editor->showTag("spark_base_table");
        const std::uint32_t addr = editor->currentTag().addr;
        const Bytes before = editor->document().image().working();
        QWidget* cell = typeIntoCell(editor->gridView(), 1, 1, "-12.75");
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_Return);
        const Bytes after = editor->document().image().working();
        QVERIFY(after != before);
        chooseFromButton(editor->emulatorButton(), "&Disable");
        QVERIFY(!editor->deviceChannels().emulator.connected());

        QVERIFY(sim.dump(dump.toStdString()));
        // Every slot of the image, the edited one included, is in its emulator bank.
        for (std::uint32_t base : {0x0u, 0xE000u, 0x1C000u, 0x2A000u}) {
            const auto place = emulatorAddressFor(base, 4);
            QVERIFY(place.has_value());
            const Bytes bank = dumpedBank(dump, place->bank);
            QCOMPARE(bank.size(), std::size_t{0x10000});
            QVERIFY2(std::equal(bank.begin() + 0x2000, bank.end(), after.begin() + base),
                     qPrintable(QStringLiteral("slot at %1").arg(base, 0, 16)));
        }
        const auto place = emulatorAddressFor(addr, 4);
        const Bytes edited = dumpedBank(dump, place->bank);
        QCOMPARE(edited[place->address], after[addr]);
        QCOMPARE(edited[place->address + 1u], after[addr + 1]);
        QVERIFY(after[addr] != before[addr] || after[addr + 1] != before[addr + 1]);
    }
};

QTEST_MAIN(DevicesSimTest)
#include "DevicesSimTest.moc"
