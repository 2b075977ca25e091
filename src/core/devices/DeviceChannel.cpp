/*
 * Closes and forgets the serial links of data editor windows. A channel releases its link and port
 * index, and the emulator and programmer channels also clear their connected flags. The directory
 * keeps one pointer per registered window, so that the Close functions can disconnect a channel
 * held by any window, including one other than the caller's.
 */
#include "devices/DeviceChannel.h"

#include <algorithm>

namespace calvane {

void DeviceChannel::destroy() {
    if (link)
        link->close();
    link.reset();
    portIndex = -1;
}

std::string DeviceChannel::label() const {
    return portLabel(portIndex, link ? link->deviceName() : std::string());
}

void EmulatorChannel::disconnect() {
    destroy();
    VarnoConnected = false;
    Varno2Connected = false;
}

void ProgrammerChannel::disconnect() {
    destroy();
    Zelt1Connected = false;
}

void ChannelDirectory::add(DeviceChannels& channels) {
    // Adding the same window twice keeps a single entry, so the Close loops visit each window
    // once.
    if (std::find(m_windows.begin(), m_windows.end(), &channels) == m_windows.end())
        m_windows.push_back(&channels);
}

void ChannelDirectory::remove(DeviceChannels& channels) {
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), &channels), m_windows.end());
}

void CloseEmulatorChannels(ChannelDirectory& directory) {
    for (DeviceChannels* window : directory.windows())
        if (window->emulator.connected())
            window->emulator.disconnect();
}

void CloseProgrammerChannels(ChannelDirectory& directory) {
    for (DeviceChannels* window : directory.windows())
        if (window->programmer.connected())
            window->programmer.disconnect();
}

void DisableEmulator(DeviceChannels& channels) {
    channels.emulator.disconnect();
}

} // namespace calvane
