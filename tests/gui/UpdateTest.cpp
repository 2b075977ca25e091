// Help > Check For Updates in the main window, against a file:// update folder signed with a
// key made for the run.

#include "devices/DeviceMessageWindow.h"
#include "main/MainWindow.h"
#include "support/MenuAction.h"
#include "support/TestApp.h"
#include "update/UpdateRunner.h"

#include "../updater/support/UpdateKeys.h"

#include "update/UpdateControl.h"
#include "updater/OpenSslVerifier.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <memory>

using namespace calvane;

namespace {

std::string readText(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const QString& path, const std::string& text) {
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}

std::string programText(const std::string& version) {
    std::string text;
    while (text.size() < 200000)
        text += "calvane " + version + " " + std::to_string(text.size()) + "\n";
    return text;
}

// The lines without their "hh:mm:ss:mmm " stamps.
QStringList withoutStamps(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        out << line.mid(13);
    return out;
}

} // namespace

class UpdateTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_app = std::make_unique<test::TestApp>();
        writeText(m_app->path("calvane"), programText("3.0"));
        m_app->store.write(SettingsKey::Main, kConfigurationSection, "UpdateServer",
                           "file://" + m_server.path().toStdString());
        m_window = std::make_unique<MainWindow>(m_app->context);
        m_window->show();
        m_runner = m_window->findChild<UpdateRunner*>();
        QVERIFY(m_runner);
        m_runner->useVerifier(std::make_unique<OpenSslVerifier>(m_key.publicKey()));
    }
    void cleanup() {
        m_window.reset();
        m_app.reset();
    }

    void aNewerVersionIsInstalledAndTheProgramCloses() {
        publish("3.1", {{"calvane", programText("3.1")}, {"calvane.hlp", "help for 3.1"}});
        checkForUpdates();
        QCOMPARE(m_runner->messageWindow()->windowTitle(), QStringLiteral("UPDATE MESSAGEQUE"));
        QCOMPARE(withoutStamps(m_runner->messageWindow()->lines()),
                 (QStringList{"checking for updates...", "Current Version: 3.0",
                              "New Version    : 3.1", "downloading: calvane",
                              "downloading: calvane.hlp", "Update Successfully Installed."}));
        QCOMPARE(readText(m_app->path("calvane")), programText("3.1"));
        QCOMPARE(readText(m_app->path("calvane.hlp")), std::string("help for 3.1"));
        QVERIFY(!m_window->isVisible());
    }

    void theSameVersionIsUpToDate() {
        publish("3.0", {{"calvane", programText("3.0")}});
        checkForUpdates();
        QCOMPARE(withoutStamps(m_runner->messageWindow()->lines()),
                 (QStringList{"checking for updates...", "Software is already up to date"}));
        QVERIFY(m_runner->messageWindow()->isVisible());
        QVERIFY(m_window->isVisible());
    }

    void cancelDuringTheDownloadLeavesTheProgramFolderAlone() {
        publish("3.1", {{"calvane", programText("3.1")}});
        QPushButton* cancel = m_runner->cancelButton();
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, this, [&] {
            if (cancel->isVisible())
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        clicker.start(0);
        checkForUpdates();
        QCOMPARE(withoutStamps(m_runner->messageWindow()->lines()).last(),
                 QStringLiteral("Update cancelled: nothing was changed."));
        QCOMPARE(readText(m_app->path("calvane")), programText("3.0"));
        QVERIFY(!QFile::exists(m_app->path(".calvane-update")));
        QVERIFY(!cancel->isVisible());
        QVERIFY(m_window->isVisible());
    }

    void aServerThatIsNotThereIsNoInternetConnection() {
        m_app->store.write(SettingsKey::Main, kConfigurationSection, "UpdateServer",
                           "file://" + m_app->path("unplugged").toStdString());
        checkForUpdates();
        QCOMPARE(withoutStamps(m_runner->messageWindow()->lines()),
                 QStringList{"Internet Connection Not Found"});
    }

private:
    void checkForUpdates() {
        QAction* item =
            test::menuAction(m_window.get(), QStringLiteral("Help"), "CheckForUpdates1");
        QVERIFY(item);
        QVERIFY(item->isEnabled());
        item->trigger();
    }

    void publish(const std::string& version, const std::map<std::string, std::string>& files) {
        OpenSslVerifier hasher({});
        UpdateControl control;
        control.version = version;
        for (const auto& [name, text] : files) {
            writeText(m_server.filePath(QString::fromStdString(name)), text);
            const Bytes bytes(text.begin(), text.end());
            control.files.push_back({name, bytes.size(), hasher.sha256(bytes)});
        }
        const std::string controlText = formatUpdateControl(control);
        writeText(m_server.filePath("calvanev3.INF"), controlText);
        const auto signature = m_key.sign(controlText);
        writeText(m_server.filePath("calvanev3.INF.sig"),
                  std::string(signature.begin(), signature.end()));
    }

    test::TestSigningKey m_key;
    QTemporaryDir m_server;
    std::unique_ptr<test::TestApp> m_app;
    std::unique_ptr<MainWindow> m_window;
    UpdateRunner* m_runner = nullptr;
};

QTEST_MAIN(UpdateTest)
#include "UpdateTest.moc"
