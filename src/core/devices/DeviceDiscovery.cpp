#include "devices/DeviceDiscovery.h"

#include "devices/PortProber.h"
#include "settings/Settings.h"

#include <algorithm>
#include <initializer_list>

namespace calvane {

namespace {

constexpr int kSearchSpeeds[] = {kBaud921600, kBaud115200};
// How often the start-up search lets events run and asks whether to stop while ports answer.
constexpr int kSearchPollMs = 20;

Status storePort(DeviceContext& context, const DeviceKind& kind, int portIndex) {
    return context.settings().writeText(SettingsKey::Device, kConfigurationSection, kind.portValue,
                                        portName(portIndex));
}

// The channel and its flag for a device code; the programmer channel serves only code 5.
DeviceChannel& channelFor(DeviceChannels& channels, int code) {
    if (code == kCodeZelt1)
        return channels.programmer;
    return channels.emulator;
}

bool& flagFor(DeviceChannels& channels, int code) {
    if (code == kCodeZelt1)
        return channels.programmer.Zelt1Connected;
    if (code == kCodeVarno2)
        return channels.emulator.Varno2Connected;
    return channels.emulator.VarnoConnected;
}

// A link opened on the port and set to the speed, or nothing (the link released). A port
// another program holds is noted in the context.
std::unique_ptr<SerialLink> openAt(DeviceContext& context, int portIndex, QueueSizes queues,
                                   int baud) {
    std::unique_ptr<SerialLink> link = context.links().create();
    if (!link)
        return nullptr;
    if (!link->open(portIndex, queues)) {
        if (link->inUse())
            context.notePortInUse(portLabel(portIndex, link->deviceName()));
        return nullptr;
    }
    if (!link->setFormat(baud)) {
        link->close();
        return nullptr;
    }
    return link;
}

bool scan(DeviceContext& context, DeviceChannels& channels, std::initializer_list<int> codes) {
    for (int baud : kSearchSpeeds) {
        for (int port = 0; port < kPortCount; ++port) {
            std::unique_ptr<SerialLink> link = openAt(context, port, kLargeQueues, baud);
            if (!link) {
                context.pumpEvents();
                continue;
            }
            const std::optional<DeviceIdent> ident = IdentifyDevice(*link, kIdentifyTimeoutMs);
            const int code = ident ? (*ident)[0] : -1;
            const bool wanted = std::find(codes.begin(), codes.end(), code) != codes.end();
            // A device left at 115200 that refuses the move is of no use at 921600.
            if (!wanted || (baud == kBaud115200 && !SwitchSpeed(*link))) {
                link->close();
                context.pumpEvents();
                continue;
            }
            if (code == kCodeZelt1)
                channels.programmer.ident = *ident;
            else
                channels.emulator.ident = *ident;
            storePort(context, *findDeviceKind(code), port);
            DeviceChannel& channel = channelFor(channels, code);
            channel.link = std::move(link);
            channel.portIndex = port;
            flagFor(channels, code) = true;
            return true;
        }
    }
    return false;
}

} // namespace

bool OpenDeviceFromRegistry(DeviceContext& context, DeviceChannels& channels, int code) {
    const DeviceKind* kind = findDeviceKind(code);
    if (!kind || code == kCodeTrel1)
        return false;
    const std::string name =
        context.settings().readText(SettingsKey::Device, kConfigurationSection, kind->portValue);
    if (flagFor(channels, code))
        return true;
    const std::optional<int> port = portIndexFromName(name);
    if (!port)
        return false;

    // A channel holds one device: whatever it held before is let go.
    if (code == kCodeZelt1)
        channels.programmer.disconnect();
    else
        channels.emulator.disconnect();
    DeviceChannel& channel = channelFor(channels, code);
    const QueueSizes queues = code == kCodeVarno ? kLargeQueues : kSmallQueues;
    std::unique_ptr<SerialLink> link = openAt(context, *port, queues, kBaud921600);
    if (!link)
        return false;
    const std::optional<DeviceIdent> ident = IdentifyDevice(*link, kIdentifyTimeoutMs);
    if (!ident || (*ident)[0] != code) {
        link->close();
        return false;
    }
    if (code == kCodeVarno)
        channels.emulator.ident = *ident;
    else
        link->portOperation5();
    channel.link = std::move(link);
    channel.portIndex = *port;
    flagFor(channels, code) = true;
    context.pumpEvents();
    return true;
}

bool ScanForEmulator(DeviceContext& context, DeviceChannels& channels) {
    if (channels.emulator.connected())
        return false;
    return scan(context, channels, {kCodeVarno, kCodeVarno2});
}

bool ScanForProgrammer(DeviceContext& context, DeviceChannels& channels) {
    if (channels.programmer.connected())
        return false;
    return scan(context, channels, {kCodeZelt1});
}

std::vector<FoundDevice> StartupDeviceSearch(DeviceContext& context, StartupSearchView& view,
                                             int concurrency) {
    view.clear();
    view.addLine("Please wait while I search for Quillon devices...");
    std::vector<FoundDevice> found;
    if (view.stopRequested())
        return found;
    PortProber prober(context.links(), std::max(1, concurrency));
    while (!prober.finished()) {
        for (FoundDevice& device : prober.takeFound(kSearchPollMs)) {
            storePort(context, *findDeviceKind(device.code), device.portIndex);
            view.addLine("Found: " + device.text + " " + portName(device.portIndex));
            found.push_back(std::move(device));
        }
        context.pumpEvents();
        if (view.stopRequested()) {
            // The user has moved on: the ports being tried finish, unlisted, and no further
            // port is opened.
            prober.stop();
            return found;
        }
    }
    // The order a search of one port at a time gives: 921600 before 115200, then COM1 upwards.
    std::stable_sort(found.begin(), found.end(), [](const FoundDevice& a, const FoundDevice& b) {
        return std::make_pair(a.baud != kBaud921600, a.portIndex) <
               std::make_pair(b.baud != kBaud921600, b.portIndex);
    });
    if (!found.empty()) {
        view.addLine("...search complete");
    } else {
        view.addLine("No devices were found");
        view.addLine("The program will automatically search for");
        view.addLine("hardware when needed. Press continue");
        view.addLine("to use the program.");
    }
    return found;
}

} // namespace calvane
