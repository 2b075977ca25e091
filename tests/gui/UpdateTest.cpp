// Help > Check For Updates in the main window, against a file:// update folder signed with a
// key made for the run, or servers on 127.0.0.1 that hold a download or never answer. The
// program folder the update installs into is a folder of its own, apart from the data
// folder that holds the bins.

#include "devices/DeviceMessageWindow.h"
#include "main/MainWindow.h"
#include "support/MenuAction.h"
#include "support/TestApp.h"
#include "update/UpdateRunner.h"

#include "../updater/support/TestServers.h"
#include "../updater/support/UpdateKeys.h"

#include "update/UpdateControl.h"
#include "updater/OpenSslVerifier.h"

#include <QDirIterator>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

using namespace calvane;

namespace {

// Tests drive Help > Check For Updates through the main window's menu item and watch the
// UpdateRunner that the window holds as a child. Each test reads the result from the runner's
// message window, with the time stamps cut off, and from the files in the program folder. init()
// creates the data folder, the program folder holding a 3.0 program, and the window, then gives
// the runner a verifier for this run's public key, the program folder and short time bounds.
// publish() writes the files and a signed control file into m_server. useServer() rewrites the
// UpdateServer setting after the window exists and before the check is triggered.
std::string readText(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const QString& path, const std::string& text) {
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}

// The loop runs while the text is shorter than 200000 bytes, so it ends just past that size. Each
// line carries the version, so the 3.0 and 3.1 texts differ all through and a partly replaced
// program cannot compare equal to either.
std::string programText(const std::string& version) {
    std::string text;
    while (text.size() < 200000)
        text += "calvane " + version + " " + std::to_string(text.size()) + "\n";
    return text;
}

// The lines without their "hh:mm:ss:mmm " stamps.
QStringList withoutStamps(const QStringList& lines) {
    // "hh:mm:ss:mmm " has 12 characters and a space, so mid(13) keeps only the message text.
    QStringList out;
    for (const QString& line : lines)
        out << line.mid(13);
    return out;
}

// Every file and folder under `root` with the content of the files.
std::map<QString, std::string> snapshot(const QString& root) {
    // Folders map to an empty string, so two snapshots differ on any added, removed or changed
    // file or folder, hidden ones included.
    std::map<QString, std::string> files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = it.fileInfo().isFile() ? readText(path) : "";
    }
    return files;
}

} // namespace

class UpdateTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_app = std::make_unique<test::TestApp>();
        // A bin in the data folder before the window opens, so the data snapshot is not empty.
        writeText(m_app->path("bins/tune.bin"), "a tune");
        m_program = std::make_unique<QTemporaryDir>();
        writeText(programPath("calvane"), programText("3.0"));
        m_app->store.write(SettingsKey::Main, kConfigurationSection, "UpdateServer",
                           "file://" + m_server.path().toStdString());
        m_window = std::make_unique<MainWindow>(m_app->context);
        m_window->show();
        // The runner can only be found and configured once the window has been constructed.
        m_runner = m_window->findChild<UpdateRunner*>();
        QVERIFY(m_runner);
        m_runner->useVerifier(std::make_unique<OpenSslVerifier>(m_key.publicKey()));
        m_runner->useProgramFolder(m_program->path().toStdString());
        // A check bound short enough to wait for, and a stall time longer than it.
        m_runner->useTimes({std::chrono::seconds(10), std::chrono::seconds(10)},
                           std::chrono::seconds(3));
    }
    void cleanup() {
        // The read-only test removes write permission. Restoring it before m_program is reset lets
        // the QTemporaryDir delete the calvane file inside.
        QFile::setPermissions(m_program->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The window goes first because it was built from m_app's context.
        m_window.reset();
        m_app.reset();
        m_program.reset();
    }

    void aNewerVersionIsInstalledInTheProgramFolderAndTheProgramCloses() {
        publish("3.1", {{"calvane", programText("3.1")}, {"calvane.hlp", "help for 3.1"}});
        // Taken before the check and compared afterwards: the install may change only the program
        // folder.
        const auto data = snapshot(m_app->dir.path());
        checkForUpdates();
        QVERIFY(m_runner->running());
        waitUntilEnded();
        QCOMPARE(m_runner->messageWindow()->windowTitle(), QStringLiteral("UPDATE MESSAGEQUE"));
        QCOMPARE(withoutStamps(m_runner->messageWindow()->lines()),
                 (QStringList{"checking for updates...", "Current Version: 3.0",
                              "New Version    : 3.1", "downloading: calvane",
                              "downloading: calvane.hlp", "Update Successfully Installed."}));
        QCOMPARE(readText(programPath("calvane")), programText("3.1"));
        QCOMPARE(readText(programPath("calvane.hlp")), std::string("help for 3.1"));
        QVERIFY(snapshot(m_app->dir.path()) == data);
        // A successful install hides the main window, which is how the program closing shows here.
        QVERIFY(!m_window->isVisible());
    }

    void theSameVersionIsUpToDate() {
        publish("3.0", {{"calvane", programText("3.0")}});
        checkForUpdates();
        waitUntilEnded();
        QCOMPARE(withoutStamps(m_runner->messageWindow()->lines()),
                 (QStringList{"checking for updates...", "Software is already up to date"}));
        QVERIFY(m_runner->messageWindow()->isVisible());
        // The cancel button stays visible only while a check is running.
        QVERIFY(!m_runner->cancelButton()->isVisible());
        QVERIFY(m_window->isVisible());
    }

    void cancelDuringTheDownloadLeavesTheProgramFolderAlone() {
        publish("3.1", {{"calvane", programText("3.1")}});
        // The server sends half the program and then nothing: the download waits there.
        test::CuttingHttpServer http(m_server.path().toStdString(), "calvane",
                                     test::AfterHalf::Hold);
        useServer("http://127.0.0.1:" + std::to_string(http.port()));
        checkForUpdates();
        QLabel* status = m_runner->messageWindow()->findChild<QLabel*>("status_line");
        // "0 of 1 files" means the download has started and no file has finished yet, so the
        // cancel lands in the middle of the held transfer.
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith("0 of 1 files"), 10000);
        QTest::mouseClick(m_runner->cancelButton(), Qt::LeftButton);
        waitUntilEnded();
        QCOMPARE(withoutStamps(m_runner->messageWindow()->lines()).last(),
                 QStringLiteral("Update cancelled: nothing was changed."));
        QCOMPARE(readText(programPath("calvane")), programText("3.0"));
        // No staging file named .calvane-update may remain after a cancel.
        QVERIFY(!QFile::exists(programPath(".calvane-update")));
        QVERIFY(!m_runner->cancelButton()->isVisible());
        QVERIFY(m_window->isVisible());
    }

    void theWindowStaysResponsiveWhileAServerNeverAnswersAndCancelEndsTheCheck() {
        test::SilentServer silent;
        useServer("http://127.0.0.1:" + std::to_string(silent.port()));
        checkForUpdates();
        QPushButton* cancel = m_runner->cancelButton();
        QVERIFY(cancel->isVisible());
        QVERIFY(m_runner->messageWindow()->progressBar()->isVisible());
        // The window's thread keeps serving events: a timer ticks on while the check waits.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(10);
        // With a 10 ms timer, 500 ms gives about 50 ticks. Asking for at least 10 allows for a
        // slow machine but fails if the check blocks the event loop.
        QTest::qWait(500);
        QVERIFY(m_runner->running());
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        // Exactly one connection shows that the check reached the server and is waiting on it.
        QCOMPARE(silent.connections(), 1);
        QElapsedTimer sinceCancel;
        sinceCancel.start();
        QTest::mouseClick(cancel, Qt::LeftButton);
        waitUntilEnded();
        // Cancel must end the check well before the 3 s stall time set in init could end it.
        QVERIFY(sinceCancel.elapsed() < 3000);
        QCOMPARE(
            withoutStamps(m_runner->messageWindow()->lines()),
            (QStringList{"checking for updates...", "Update cancelled: nothing was changed."}));
        QCOMPARE(readText(programPath("calvane")), programText("3.0"));
    }

    void aServerThatNeverAnswersEndsTheCheckWithinItsBound() {
        test::SilentServer silent;
        useServer("http://127.0.0.1:" + std::to_string(silent.port()));
        QElapsedTimer clock;
        clock.start();
        checkForUpdates();
        waitUntilEnded();
        // The stall time of 3 s ends the check, so it finishes under 7000 ms, long before the 10 s
        // bound and the 30 s wait.
        QVERIFY(clock.elapsed() < 7000);
        QCOMPARE(withoutStamps(m_runner->messageWindow()->lines()),
                 (QStringList{"checking for updates...",
                              "The update server did not complete the check within 3 s. Nothing "
                              "was changed."}));
    }

    void aReadOnlyProgramFolderIsLeftToThePackageManagerWithoutARequest() {
        test::SilentServer silent;
        useServer("http://127.0.0.1:" + std::to_string(silent.port()));
        // Owner read and execute without write: the runner has to refuse before it starts
        // anything.
        QFile::setPermissions(m_program->path(), QFile::ReadOwner | QFile::ExeOwner);
        checkForUpdates();
        QVERIFY(!m_runner->running());
        QCOMPARE(withoutStamps(m_runner->messageWindow()->lines()),
                 QStringList{"The program folder " + m_program->path() +
                             " is not writable: the package manager updates this installation. "
                             "Nothing was changed."});
        // Zero connections: the refusal comes before any request to the server.
        QCOMPARE(silent.connections(), 0);
    }

    void aServerThatIsNotThereIsNoInternetConnection() {
        useServer("file://" + m_app->path("unplugged").toStdString());
        checkForUpdates();
        waitUntilEnded();
        QCOMPARE(withoutStamps(m_runner->messageWindow()->lines()),
                 QStringList{"Internet Connection Not Found"});
    }

private:
    void checkForUpdates() {
        // The item is found by the Help menu's title and its object name, and it must be enabled
        // before it is triggered.
        QAction* item =
            test::menuAction(m_window.get(), QStringLiteral("Help"), "CheckForUpdates1");
        QVERIFY(item);
        QVERIFY(item->isEnabled());
        item->trigger();
    }
    // 30 s is longer than any of the runner's bounds, so only a check that never ends fails here.
    void waitUntilEnded() { QTRY_VERIFY_WITH_TIMEOUT(!m_runner->running(), 30000); }
    void useServer(const std::string& url) {
        m_app->store.write(SettingsKey::Main, kConfigurationSection, "UpdateServer", url);
    }
    QString programPath(const QString& name) const { return m_program->filePath(name); }

    void publish(const std::string& version, const std::map<std::string, std::string>& files) {
        // Built with an empty key because only its sha256 is used.
        OpenSslVerifier hasher({});
        UpdateControl control;
        control.version = version;
        for (const auto& [name, text] : files) {
            writeText(m_server.filePath(QString::fromStdString(name)), text);
            const Bytes bytes(text.begin(), text.end());
            // Every entry records the name, the byte size and the SHA-256 of the exact text
            // written to the server folder.
            control.files.push_back({name, bytes.size(), hasher.sha256(bytes)});
        }
        const std::string controlText = formatUpdateControl(control);
        writeText(m_server.filePath("calvanev3.INF"), controlText);
        // The signature covers the control text byte for byte. It matches only because init gave
        // the runner m_key's public key.
        const auto signature = m_key.sign(controlText);
        writeText(m_server.filePath("calvanev3.INF.sig"),
                  std::string(signature.begin(), signature.end()));
    }

    test::TestSigningKey m_key;
    // Lives as long as the test object, so files published by an earlier test stay there unless a
    // later publish overwrites them.
    QTemporaryDir m_server;
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<test::TestApp> m_app;
    std::unique_ptr<MainWindow> m_window;
    // Owned by the window, so it points nowhere after cleanup() until the next init() finds the
    // new runner.
    UpdateRunner* m_runner = nullptr;
};

QTEST_MAIN(UpdateTest)
#include "UpdateTest.moc"
