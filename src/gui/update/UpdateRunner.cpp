#include "UpdateRunner.h"

#include "devices/DeviceMessageWindow.h"
#include "gui/AppContext.h"

#include "update/UpdateMessages.h"
#include "update/UpdateSession.h"
#include "updater/CurlTransfer.h"
#include "updater/OpenSslVerifier.h"
#include "updater/UpdateBuild.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QMainWindow>
#include <QPushButton>

namespace calvane {

UpdateRunner::UpdateRunner(AppContext& context, QMainWindow& mainWindow)
    : QObject(&mainWindow), m_context(context), m_mainWindow(mainWindow),
      m_verifier(std::make_unique<OpenSslVerifier>(builtInVerifier())) {
    m_messages = new DeviceMessageWindow(&mainWindow);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_messages);
    m_cancel->setObjectName(QStringLiteral("update_cancel"));
    m_cancel->setVisible(false);
    m_messages->layout()->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
}

UpdateRunner::~UpdateRunner() = default;

void UpdateRunner::useVerifier(std::unique_ptr<UpdateVerifier> verifier) {
    m_verifier = std::move(verifier);
}

void UpdateRunner::report(const std::string& line) {
    m_messages->report(QString::fromStdString(line), m_context.deviceClock());
    QCoreApplication::processEvents();
}

bool UpdateRunner::showProgress(const UpdateProgress& progress) {
    // Per mille, so that sizes beyond an int still fit the bar.
    const std::uint64_t total = progress.bytesTotal ? progress.bytesTotal : 1;
    m_messages->setProgress(static_cast<int>(progress.bytesDone * 1000 / total), 1000);
    m_messages->setStatus(std::to_string(progress.filesDone) + " of " +
                          std::to_string(progress.filesTotal) + " files, " +
                          std::to_string(progress.bytesDone) + " of " +
                          std::to_string(progress.bytesTotal) + " bytes");
    // The transfer runs on this thread: the window stays painted and Cancel is heard here.
    QCoreApplication::processEvents();
    return !m_cancelRequested;
}

void UpdateRunner::checkForUpdates() {
    if (m_running)
        return;
    m_running = true;
    m_cancelRequested = false;
    m_messages->setWindowTitle(QString::fromUtf8(kUpdateCaption.data(), kUpdateCaption.size()));
    m_messages->showWindow();
    const std::filesystem::path folder = m_context.folder.path().toStdString();
    // The staging folder lies in the program folder, which is the current folder as well.
    QDir::setCurrent(m_context.folder.path());
    auto lines = [this](const std::string& line) { report(line); };

    UpdateOutcome outcome = UpdateOutcome::Failed;
    if (const auto managed = managedInstallationMessage(folder)) {
        report(*managed);
    } else {
        CurlTransfer transfer(updateServerFromSettings(m_context.settings));
        const UpdateCheck check = checkForUpdate(transfer, *m_verifier, installedVersion(), lines);
        if (check.outcome == UpdateOutcome::Available) {
            m_cancel->setVisible(true);
            outcome = installUpdate(transfer, *m_verifier, check.control, folder, lines,
                                    [this](const UpdateProgress& p) { return showProgress(p); });
            m_cancel->setVisible(false);
            m_messages->operationEnded();
        }
    }
    m_running = false;
    if (outcome == UpdateOutcome::Installed)
        m_mainWindow.close();
}

} // namespace calvane
