#pragma once

#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/ProgramFolder.h"
#include "platform/QtSerialLink.h"
#include "settings/Settings.h"

#include "devices/DeviceChannel.h"
#include "devices/DeviceClock.h"

namespace calvane {

// What every window is handed by the application (or by a test): where the program's
// files live, the settings, and the services that talk to the user or other programs.
struct AppContext {
    AppContext(ProgramFolder programFolder, SettingsStore& store, Dialogs& dialogService,
               Launcher& launcherService, Clipboard& clipboardService)
        : folder(std::move(programFolder)), settings(store, folder.path().toStdString()),
          dialogs(dialogService), launcher(launcherService), clipboard(clipboardService) {}

    ProgramFolder folder;
    Settings settings;
    Dialogs& dialogs;
    Launcher& launcher;
    Clipboard& clipboard;

    // The serial ports: the system's, unless a test hands in its own bus and clock, so that
    // windows can be made and driven without touching a real port.
    SerialLinkFactory& serialLinks() { return m_links ? *m_links : m_systemLinks; }
    DeviceClock& deviceClock() { return m_clock ? *m_clock : m_systemClock; }
    void useDevices(SerialLinkFactory& links, DeviceClock& clock) {
        m_links = &links;
        m_clock = &clock;
    }
    // Every data editor's channels, so that "&Enable" in one window takes the emulator from
    // the others.
    ChannelDirectory channels;
    // True while a device operation runs anywhere: it lets events run, and no second one may
    // start on the same ports meanwhile.
    bool deviceOperationRunning = false;

private:
    QtSerialLinkFactory m_systemLinks;
    SystemDeviceClock m_systemClock;
    SerialLinkFactory* m_links = nullptr;
    DeviceClock* m_clock = nullptr;
};

} // namespace calvane
