#pragma once

#include "FakeDevices.h"
#include "TempDir.h"

#include "devices/DeviceChannel.h"
#include "devices/DeviceContext.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"

#include <string>

namespace calvane::test {

// A data editor's view of the devices: one window's channels, registered with the directory
// of all windows, a message window, settings in memory and a program folder of its own, all
// over the fake bus and clock.
struct DeviceRig {
    TempDir folder;
    FakeClock clock;
    FakeSerialBus bus{clock};
    MemorySettingsStore store;
    Settings settings{store, folder.path()};
    RecordingSink sink;
    ChannelDirectory directory;
    DeviceChannels window;
    DeviceContext context{bus, settings, clock, &sink, &directory};

    DeviceRig() { directory.add(window); }

    void setDevice(const std::string& name, const std::string& value) {
        settings.writeText(SettingsKey::Device, kConfigurationSection, name, value);
    }
    std::string device(const std::string& name) const {
        return settings.readText(SettingsKey::Device, kConfigurationSection, name);
    }
    void setVerify(bool on) { setDevice("VerifyAfterLoad", on ? "1" : "0"); }
};

} // namespace calvane::test
