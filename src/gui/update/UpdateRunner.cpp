/*
 * Runs one update at a time from the main window's thread. checkForUpdates() picks the install
 * folder, takes the folder's UpdateLock and starts a worker thread. The worker does not touch
 * widgets: it posts report lines, throttled progress and its final outcome back to this object as
 * queued calls. end() then joins the worker, drops the lock and hides Cancel. The only state the
 * two threads share is the atomic cancel flag, plus m_lastPosted, which only the worker touches
 * once it has started.
 */
#include "UpdateRunner.h"

#include "devices/DeviceMessageWindow.h"
#include "gui/AppContext.h"

#include "update/UpdateMessages.h"
#include "update/UpdateSession.h"
#include "updater/OpenSslVerifier.h"
#include "updater/RunningProgram.h"
#include "updater/UpdateBuild.h"
#include "updater/UpdateLock.h"

#include <QDir>
#include <QLayout>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

namespace calvane {

namespace {

// Progress comes with every chunk; the window needs it only a few times a second.
constexpr std::chrono::milliseconds kProgressInterval{100};

} // namespace

UpdateRunner::UpdateRunner(AppContext& context, QMainWindow& mainWindow)
    : QObject(&mainWindow), m_context(context), m_mainWindow(mainWindow),
      m_verifier(std::make_unique<OpenSslVerifier>(builtInVerifier())),
      m_checkBound(kUpdateCheckBound) {
    // Parented to the main window, so the message window and its Cancel button outlive any one
    // check and are reused by the next.
    m_messages = new DeviceMessageWindow(&mainWindow);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_messages);
    m_cancel->setObjectName(QStringLiteral("update_cancel"));
    m_cancel->setVisible(false);
    m_messages->layout()->addWidget(m_cancel);
    // Only raises the flag; the worker sees it when it next reports progress, through
    // progressed(). Disabling the button keeps a second click from looking as if it did something
    // more.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelRequested = true;
        m_cancel->setEnabled(false);
    });
}

UpdateRunner::~UpdateRunner() {
    // The window goes away: the transfer stops at its next progress call.
    m_cancelRequested = true;
    // Joining here keeps the worker from posting to, or reading fields of, an object that is being
    // destroyed.
    if (m_worker.joinable())
        m_worker.join();
}

void UpdateRunner::useVerifier(std::unique_ptr<UpdateVerifier> verifier) {
    m_verifier = std::move(verifier);
}

void UpdateRunner::useProgramFolder(std::filesystem::path folder) {
    m_programFolder = std::move(folder);
}

void UpdateRunner::useTimes(TransferTimes times, std::chrono::milliseconds checkBound) {
    m_times = times;
    m_checkBound = checkBound;
}

void UpdateRunner::report(const std::string& line) {
    m_messages->report(QString::fromStdString(line), m_context.deviceClock());
}

void UpdateRunner::showProgress(const UpdateProgress& progress) {
    QProgressBar* bar = m_messages->progressBar();
    // UpdateProgress{} from checkForUpdates() takes this branch too, so the bar is busy from the
    // start.
    if (progress.bytesTotal == 0) {
        // The check: how much is coming is not known, so the bar only shows that it works.
        bar->setRange(0, 0);
        bar->setVisible(true);
        m_messages->setStatus(std::to_string(progress.bytesDone) + " bytes received");
        return;
    }
    // Per mille, so that sizes beyond an int still fit the bar.
    m_messages->setProgress(static_cast<int>(progress.bytesDone * 1000 / progress.bytesTotal),
                            1000);
    m_messages->setStatus(std::to_string(progress.filesDone) + " of " +
                          std::to_string(progress.filesTotal) + " files, " +
                          std::to_string(progress.bytesDone) + " of " +
                          std::to_string(progress.bytesTotal) + " bytes");
}

bool UpdateRunner::progressed(const UpdateProgress& progress) {
    const auto now = std::chrono::steady_clock::now();
    const bool complete = progress.bytesTotal != 0 && progress.bytesDone == progress.bytesTotal;
    // The complete case is always posted, so throttling never drops the final full bar. For
    // example, with posts at 0 ms and chunks at 60 ms and 120 ms, only the 120 ms chunk is shown.
    if (complete || now - m_lastPosted >= kProgressInterval) {
        m_lastPosted = now;
        // The progress is captured by value, because the worker's object may be gone by the time
        // the window's thread runs the call.
        QMetaObject::invokeMethod(
            this, [this, progress] { showProgress(progress); }, Qt::QueuedConnection);
    }
    return !m_cancelRequested;
}

void UpdateRunner::checkForUpdates() {
    if (running())
        return;
    // Cleared here, because a Cancel from the previous run would otherwise stop this one at its
    // first progress call.
    m_cancelRequested = false;
    m_messages->setWindowTitle(QString::fromUtf8(kUpdateCaption.data(), kUpdateCaption.size()));
    m_messages->showWindow();
    std::filesystem::path folder;
    if (m_programFolder) {
        folder = *m_programFolder;
    } else {
        const auto running = runningProgramFolder();
        if (!running) {
            report(running.message());
            return;
        }
        folder = *running;
    }
    // The data folder stays the current folder: reports land beside the bins.
    QDir::setCurrent(m_context.folder.path());
    if (const auto managed = managedInstallationMessage(folder)) {
        report(*managed);
        emit finished();
        return;
    }
    // On failure nothing has started, so finished() is emitted at once and no worker exists to
    // join.
    auto lock = UpdateLock::take(folder);
    if (!lock) {
        report(lock.message());
        emit finished();
        return;
    }
    m_lock = *lock;
    m_cancel->setEnabled(true);
    m_cancel->setVisible(true);
    showProgress(UpdateProgress{});
    // Starts the throttle interval from now, so the worker's first chunk is shown only once the
    // interval has passed.
    m_lastPosted = std::chrono::steady_clock::now();
    // The server is read from the settings here, on the window's thread, and moved into the
    // worker, which never reads the settings itself.
    m_worker = std::thread([this, server = updateServerFromSettings(m_context.settings),
                            folder]() mutable { work(std::move(server), std::move(folder)); });
}

void UpdateRunner::work(UpdateServer server, std::filesystem::path folder) {
    const auto lines = [this](const std::string& line) {
        QMetaObject::invokeMethod(
            this, [this, line] { report(line); }, Qt::QueuedConnection);
    };
    const auto progress = [this](const UpdateProgress& p) { return progressed(p); };
    if (const auto mended = recoverInterruptedUpdate(folder, *m_verifier))
        lines(*mended);
    CurlTransfer transfer(std::move(server), m_times);
    const UpdateCheck check =
        checkForUpdate(transfer, *m_verifier, installedVersion(), lines, progress, m_checkBound);
    // Only an Available check goes on to install; every other outcome of the check is passed on
    // unchanged.
    const UpdateOutcome outcome =
        check.outcome == UpdateOutcome::Available
            ? installUpdate(transfer, *m_verifier, check.control, folder, lines, progress)
            : check.outcome;
    QMetaObject::invokeMethod(
        this, [this, outcome] { end(outcome); }, Qt::QueuedConnection);
}

void UpdateRunner::end(UpdateOutcome outcome) {
    // The worker has already returned, or is about to, because posting end() is the last thing it
    // does, so this join does not block for long.
    m_worker.join();
    m_lock.reset();
    m_cancel->setVisible(false);
    m_messages->operationEnded();
    m_messages->setStatus("");
    emit finished();
    // Closing the main window after an install ends the program, so nothing more runs from the
    // replaced files.
    if (outcome == UpdateOutcome::Installed)
        m_mainWindow.close();
}

} // namespace calvane
