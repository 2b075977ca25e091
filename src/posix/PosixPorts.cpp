/*
 * Resolves a port index to a serial device path and lists the system's serial devices.
 * deviceForPort checks three sources in turn, the CALVANE_PORTS variable, the device settings
 * key's "Ports" group and the scan from systemSerialDevices, and uses the first one that is set.
 * Whichever source answers is final, so an index beyond its list gives an empty path rather than
 * trying the next source.
 */
#include "PosixPorts.h"

#include "devices/SerialLink.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace calvane {

namespace {

// Strips spaces and tabs, but no other whitespace, from both ends of a list item.
std::string trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

std::vector<std::string> systemSerialDevices() {
    std::vector<std::string> devices;
    // /dev is scanned once for each prefix, so every ttyUSB device comes before every ttyACM
    // device, and those before every ttyS device.
    for (const std::string_view prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        std::vector<std::string> names;
        std::error_code ec;
        // A failure to open /dev sets ec and yields an empty range, so nothing is thrown and that
        // prefix adds no devices.
        for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
            const std::string name = entry.path().filename().string();
            // rfind at position 0 is a starts-with test: "ttyUSB0" matches "ttyUSB" but not
            // "ttyS".
            if (name.rfind(prefix, 0) == 0)
                names.push_back(name);
        }
        // Shorter names first, then alphabetical, which gives numeric order for a shared prefix:
        // ttyS2 (5 characters) sorts before ttyS10 (6).
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const std::string& name : names)
            devices.push_back("/dev/" + name);
    }
    return devices;
}

std::string deviceForPort(int portIndex, const SettingsStore& store) {
    // A negative index has no device under any source.
    if (portIndex < 0)
        return {};
    const auto n = static_cast<std::size_t>(portIndex);
    if (const char* listed = std::getenv("CALVANE_PORTS"); listed && *listed) {
        // Empty entries are skipped, as the editor's resolver does.
        std::vector<std::string> devices;
        std::string_view rest = listed;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = rest.substr(0, comma);
            if (!item.empty())
                devices.push_back(trim(item));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        // With CALVANE_PORTS="/dev/ttyUSB1,,/dev/ttyS0" the empty middle item is dropped, so index
        // 1 gives "/dev/ttyS0" and index 2 gives an empty path.
        return n < devices.size() ? devices[n] : std::string();
    }
    if (const std::optional<std::string> configured =
            store.read(SettingsKey::Device, "Ports", portName(portIndex));
        configured && !configured->empty())
        return *configured;
    const std::vector<std::string> devices = systemSerialDevices();
    return n < devices.size() ? devices[n] : std::string();
}

} // namespace calvane
