#pragma once

#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/ProgramFolder.h"
#include "settings/Settings.h"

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
};

} // namespace calvane
