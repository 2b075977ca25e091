#pragma once

#include "update/UpdateVerifier.h"
#include "updater/CurlTransfer.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

class QMainWindow;
class QPushButton;

namespace calvane {

struct AppContext;
class DeviceMessageWindow;
struct UpdateProgress;
enum class UpdateOutcome;

// Help > "Check For Updates": the main window's device message window, captioned "UPDATE
// MESSAGEQUE", shows the update's lines with time stamps and its progress from the first
// byte. The check and the downloads run on a thread of their own, so the windows stay
// usable; Cancel stops them at any point before anything is replaced. The update installs
// into the folder of the running program, never the data folder. After "Update
// Successfully Installed." the main window closes, which ends the program.
class UpdateRunner : public QObject {
    Q_OBJECT
public:
    UpdateRunner(AppContext& context, QMainWindow& mainWindow);
    ~UpdateRunner() override;

    // Starts the check and returns at once; nothing happens while one runs.
    void checkForUpdates();
    bool running() const { return m_worker.joinable(); }

    // The key updates must be signed with; the build's own key unless replaced (tests).
    void useVerifier(std::unique_ptr<UpdateVerifier> verifier);
    // Where the update installs; the running program's folder unless replaced (tests).
    void useProgramFolder(std::filesystem::path folder);
    // How long the transfers wait; the defaults unless replaced (tests).
    void useTimes(TransferTimes times, std::chrono::milliseconds checkBound);

    DeviceMessageWindow* messageWindow() const { return m_messages; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void finished();

private:
    // Runs on the worker thread: mends an interrupted install, checks, installs.
    void work(UpdateServer server, std::filesystem::path folder);
    // These run on the window's thread, posted by the worker.
    void report(const std::string& line);
    void showProgress(const UpdateProgress& progress);
    void end(UpdateOutcome outcome);

    // The worker's view of progress: posts it to the window now and then and says whether to
    // go on.
    bool progressed(const UpdateProgress& progress);

    AppContext& m_context;
    QMainWindow& m_mainWindow;
    DeviceMessageWindow* m_messages = nullptr;
    QPushButton* m_cancel = nullptr;
    std::unique_ptr<UpdateVerifier> m_verifier;
    std::optional<std::filesystem::path> m_programFolder;
    TransferTimes m_times;
    std::chrono::milliseconds m_checkBound;
    // Held while the worker runs: no other update changes the folder meanwhile.
    std::shared_ptr<class UpdateLock> m_lock;
    std::thread m_worker;
    std::atomic<bool> m_cancelRequested{false};
    std::chrono::steady_clock::time_point m_lastPosted;
};

} // namespace calvane
