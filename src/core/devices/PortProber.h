#pragma once

#include "devices/DeviceDiscovery.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace calvane {

// Tries COM1..COM35 for a known device on worker threads, as the start-up search does: each
// port at 921600 and then at 115200 baud, a device found at 115200 moved to 921600, the port
// released again. A link is made, used and released on the thread that tries its port, and
// nothing else is touched there: the caller lists and stores what was found.
class PortProber {
public:
    // Starts `threads` workers (at most one per port) that take the ports in turn.
    PortProber(SerialLinkFactory& links, int threads);
    // Stops and waits for the ports being tried.
    ~PortProber();
    PortProber(const PortProber&) = delete;
    PortProber& operator=(const PortProber&) = delete;

    // The devices that answered since the last call; when none has, waits up to waitMs for one.
    std::vector<FoundDevice> takeFound(int waitMs);
    // True once every port was tried (or the workers stopped) and every device was taken.
    bool finished();
    // No further port is opened; the ports being tried are finished.
    void stop();

private:
    void work();
    std::optional<FoundDevice> probe(int port);
    bool stopping();

    SerialLinkFactory& m_links;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<FoundDevice> m_found;
    int m_nextPort = 0;
    int m_running = 0;
    bool m_stop = false;
    // Each waits for one worker to end.
    std::vector<std::function<void()>> m_joins;
};

} // namespace calvane
