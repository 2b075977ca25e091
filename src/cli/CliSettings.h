#pragma once

#include "CliDevices.h"
#include "posix/IniSettingsStore.h"
#include "settings/Settings.h"

namespace calvane::cli {

// The user's settings as the editor keeps them: the byte order bins load with, where the link
// list is, block sensitivities, whether edits keep the EEC checksum right.
struct CliSettings {
    IniSettingsStore store;
    Settings settings{store, cliProgramFolder()};
};

} // namespace calvane::cli
