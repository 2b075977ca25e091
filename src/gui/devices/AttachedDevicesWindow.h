#pragma once

#include "devices/DeviceDiscovery.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class QListWidget;
class QPushButton;

namespace calvane {

struct AppContext;

// "ATTACHED DEVICES": the search of every port for known devices, run at start-up (unless the
// setting SearchAtStartup is off) and again with "RETRY". The list `devlist` fills as devices
// answer; "CONTINUE" closes the window at any time, a search under way included (it ends once
// the ports being tried are done).
class AttachedDevicesWindow : public QDialog, private StartupSearchView {
    Q_OBJECT
public:
    explicit AttachedDevicesWindow(AppContext& context, QWidget* parent = nullptr);

    // Shows the window centred on its parent and starts the search once events run again,
    // so the caller (start-up) goes on creating its windows.
    void showAndSearch();
    // Runs the search now, letting events run while the ports are tried. Does nothing while
    // another device operation runs.
    void search();

    bool searching() const { return m_searching; }
    const std::vector<FoundDevice>& found() const { return m_found; }
    QStringList lines() const;
    QListWidget* list() const { return m_list; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* continueButton() const { return m_continue; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the window as CONTINUE does.
    void reject() override;

private:
    // StartupSearchView
    void clear() override;
    void addLine(const std::string& line) override;
    // CONTINUE, or the main window closing: the program is on its way out.
    bool stopRequested() override;

    void continueClicked();

    AppContext& m_context;
    QListWidget* m_list = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_continue = nullptr;
    std::vector<FoundDevice> m_found;
    bool m_searching = false;
    bool m_stop = false;
};

using TForm5 = AttachedDevicesWindow;

} // namespace calvane
