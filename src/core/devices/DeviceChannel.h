#pragma once

#include "devices/DeviceProtocol.h"
#include "devices/SerialLink.h"
#include "util/FileIO.h"

#include <memory>
#include <string>
#include <vector>

namespace calvane {

// One open serial port of a data editor window. Closed while it holds no link.
struct DeviceChannel {
    std::unique_ptr<SerialLink> link;
    int portIndex = -1;

    bool isOpen() const { return link != nullptr; }
    // The open port as messages name it: "COM1 (/dev/ttyUSB0)".
    std::string label() const;
    // Releases the port (a closed channel stays closed).
    void destroy();
};

// The emulator channel: at most one of the two flags is set, and a set flag means the window
// is in real-time mode.
struct EmulatorChannel : DeviceChannel {
    bool VarnoConnected = false;
    bool Varno2Connected = false;
    // The identification of the emulator last identified by a scan or an open of a Varno.
    DeviceIdent ident{};
    // ImageBankType as computed at the last "&Enable": real-time writes map offsets with it.
    int bankType = 0;

    bool connected() const { return VarnoConnected || Varno2Connected; }
    // Destroys the link and clears both flags.
    void disconnect();
};

struct ProgrammerChannel : DeviceChannel {
    bool Zelt1Connected = false;
    DeviceIdent ident{};
    // The window's device buffer: what the last chip read brought (empty before the first).
    Bytes deviceBuffer;
    // Start and end of the window's last programmer operation (DeviceClock milliseconds).
    std::int64_t lastStartMs = 0;
    std::int64_t lastEndMs = 0;

    bool connected() const { return Zelt1Connected; }
    void disconnect();
};

// The two channels one data editor window owns; both closed at first.
struct DeviceChannels {
    EmulatorChannel emulator;
    ProgrammerChannel programmer;
};

// The channels of every open data editor window, so that an operation in one window can take
// a device away from another. The application adds a window's channels when it opens and
// removes them when it closes (closing a window also destroys its channels).
class ChannelDirectory {
public:
    void add(DeviceChannels& channels);
    void remove(DeviceChannels& channels);
    const std::vector<DeviceChannels*>& windows() const { return m_windows; }

private:
    std::vector<DeviceChannels*> m_windows;
};

// Destroys the emulator (programmer) channel of every window whose flag is set and clears
// the flags, so that a device is only ever held by the window that last used it.
void CloseEmulatorChannels(ChannelDirectory& directory);
void CloseProgrammerChannels(ChannelDirectory& directory);

// "&Disable": destroys this window's emulator channel and clears both flags; no message.
void DisableEmulator(DeviceChannels& channels);

} // namespace calvane
