/*
 * Tests the platform helpers. ProgramFolder is resolved from CALVANE_HOME and creates its sub
 * folders, toQtFilter turns bar-separated filter text into Qt filter strings, and PortResolver
 * maps COMn names onto the CALVANE_PORTS list. cleanup unsets both variables after each test so
 * one test's environment never reaches the next.
 */
#include "platform/Dialogs.h"
#include "platform/PortResolver.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace calvane;

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        qunsetenv("CALVANE_HOME");
        qunsetenv("CALVANE_PORTS");
    }

    void programFolderFromTheEnvironmentGetsItsSubFolders() {
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        // The home folder does not exist yet, so the sub folder checks below pass only because
        // prepare creates it and its subfolders.
        qputenv("CALVANE_HOME", home.toUtf8());
        const ProgramFolder folder = ProgramFolder::resolve();
        QCOMPARE(folder.path(), QDir(home).absolutePath());
        QVERIFY(folder.prepare());
        for (const char* sub : {"bins", "definitions", "tunes", "reports"})
            QVERIFY2(QFileInfo(QDir(home).filePath(sub)).isDir(), sub);
        QCOMPARE(folder.reports(), QDir(home).filePath("reports"));
        QCOMPARE(folder.file("eec_def.cfg"), QDir(home).filePath("eec_def.cfg"));
    }

    void qtFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // Each upper-case pattern gets a lower-case twin after it, and the entries are joined by
        // ";;": "Binary Files|*.BIN" becomes "Binary Files (*.BIN *.bin)".
        QTest::newRow("two entries") << "Binary Files|*.BIN|All Files|*.*"
                                     << "Binary Files (*.BIN *.bin);;All Files (*.*)";
        QTest::newRow("blank before the bar") << "Binary Files |*.BIN"
                                              << "Binary Files (*.BIN *.bin)";
        QTest::newRow("lower case kept") << "Text|*.txt"
                                         << "Text (*.txt)";
        // Semicolon-separated patterns each get their twin, in the order written.
        QTest::newRow("several patterns") << "Defs|*.DEF;*.RDT"
                                          << "Defs (*.DEF *.def *.RDT *.rdt)";
    }
    void qtFilters() {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(toQtFilter(filter), expected);
    }

    void portsComeFromTheEnvironmentList() {
        // Entries are split at commas and trimmed; COMn takes entry n-1, so COM3 and non-COM names
        // get an empty string.
        qputenv("CALVANE_PORTS", "/dev/null, /nonexistent/tty");
        QCOMPARE(PortResolver::deviceFor("COM1"), QStringLiteral("/dev/null"));
        QCOMPARE(PortResolver::deviceFor("COM2"), QStringLiteral("/nonexistent/tty"));
        QCOMPARE(PortResolver::deviceFor("COM3"), QString());
        QCOMPARE(PortResolver::deviceFor("LPT1"), QString());
        // Only the ports whose device opens are offered.
        QCOMPARE(PortResolver::openablePorts(7), QStringList{"COM1"});
    }
};

QTEST_MAIN(PlatformTest)
#include "PlatformTest.moc"
