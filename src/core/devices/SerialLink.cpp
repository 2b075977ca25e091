/*
 * Gives link factories a default way to run work on its own thread, and converts between port
 * indexes and the "COM" names and labels that messages and stored settings use.
 */
#include "devices/SerialLink.h"

#include "util/Format.h"

#include <memory>
#include <thread>

namespace calvane {

// The thread is held by a shared pointer so the returned waiter can be copied; the first call
// joins, and later calls find it no longer joinable and return.
std::function<void()> SerialLinkFactory::startThread(std::function<void()> work) {
    auto thread = std::make_shared<std::thread>(std::move(work));
    return [thread] {
        if (thread->joinable())
            thread->join();
    };
}

std::string portName(int portIndex) {
    return "COM" + std::to_string(portIndex + 1);
}

std::string portLabel(int portIndex, std::string_view device) {
    const std::string name = portName(portIndex);
    if (device.empty() || device == name)
        return name;
    return name + " (" + std::string(device) + ")";
}

// Example: "COM3" scans 3 and gives index 2; "COM0" and "COMX" scan 0 and are refused; a name of
// three characters or fewer has no number part.
std::optional<int> portIndexFromName(std::string_view name) {
    if (name.size() <= 3)
        return std::nullopt;
    // Scanned C-style, as the stored text always was: text that is no number reads as 0.
    const long number = scanInt(name.substr(3));
    if (number < 1 || number > 0x7FFF)
        return std::nullopt;
    return static_cast<int>(number - 1);
}

} // namespace calvane
