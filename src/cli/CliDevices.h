#pragma once

#include "devices/DeviceChannel.h"
#include "devices/DeviceClock.h"
#include "devices/DeviceContext.h"
#include "posix/IniSettingsStore.h"
#include "posix/PosixSerialLink.h"
#include "settings/Settings.h"

#include <filesystem>

namespace calvane::cli {

// The program folder of the command line: CALVANE_HOME when set, else the current folder.
std::filesystem::path cliProgramFolder();

// Device message lines go to standard output as they come, time stamps included.
class StdoutMessageSink : public DeviceMessageSink {
public:
    void addLine(const std::string& line) override;
};

// A context whose bank utilities, finding no emulator, say what to run rather than what to
// click.
DeviceContext cliContext(SerialLinkFactory& links, Settings& settings, DeviceClock& clock,
                         DeviceMessageSink& sink, ChannelDirectory& directory);

// What one device command works with: the user's settings files, termios ports, the system
// clock, and one window's channels (closed at first: every command opens the device afresh
// and lets it go when it ends).
struct CliDeviceSession {
    explicit CliDeviceSession(std::filesystem::path programFolder = cliProgramFolder())
        : settings(store, std::move(programFolder)) {}

    IniSettingsStore store;
    Settings settings;
    PosixSerialLinkFactory links{store};
    SystemDeviceClock clock;
    StdoutMessageSink sink;
    ChannelDirectory directory;
    DeviceChannels window;
    DeviceContext context = cliContext(links, settings, clock, sink, directory);

    CliDeviceSession(const CliDeviceSession&) = delete;
    CliDeviceSession& operator=(const CliDeviceSession&) = delete;
};

} // namespace calvane::cli
