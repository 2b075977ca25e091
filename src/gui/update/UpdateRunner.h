#pragma once

#include "update/UpdateVerifier.h"

#include <QObject>

#include <memory>

class QMainWindow;
class QPushButton;

namespace calvane {

struct AppContext;
class DeviceMessageWindow;
struct UpdateProgress;

// Help > "Check For Updates": the main window's device message window, captioned "UPDATE
// MESSAGEQUE", shows the update's lines with time stamps, the progress of the download in
// bytes and files, and a Cancel that stops it before anything is replaced. After "Update
// Successfully Installed." the main window closes, which ends the program.
class UpdateRunner : public QObject {
    Q_OBJECT
public:
    UpdateRunner(AppContext& context, QMainWindow& mainWindow);
    ~UpdateRunner() override;

    void checkForUpdates();

    // The key updates must be signed with; the build's own key unless replaced (tests).
    void useVerifier(std::unique_ptr<UpdateVerifier> verifier);

    DeviceMessageWindow* messageWindow() const { return m_messages; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void report(const std::string& line);
    bool showProgress(const UpdateProgress& progress);

    AppContext& m_context;
    QMainWindow& m_mainWindow;
    DeviceMessageWindow* m_messages = nullptr;
    QPushButton* m_cancel = nullptr;
    std::unique_ptr<UpdateVerifier> m_verifier;
    bool m_running = false;
    bool m_cancelRequested = false;
};

} // namespace calvane
