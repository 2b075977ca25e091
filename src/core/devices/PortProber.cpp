/*
 * Worker threads share one mutex-guarded port counter: each claims the next port, tries it at each
 * speed and pushes any identified device into a shared list. takeFound hands that list over,
 * waiting on the condition variable while it is empty. m_running counts workers still in their
 * loop, so finished() turns true only after the last one leaves and the list has been drained.
 * stop() only raises a flag, which workers check before claiming a port and before each speed; the
 * destructor raises it and then joins every worker.
 */
#include "devices/PortProber.h"

#include <algorithm>
#include <chrono>

namespace calvane {

PortProber::PortProber(SerialLinkFactory& links, int threads) : m_links(links) {
    // Clamped to 1..kPortCount, so zero or a negative count still starts one worker. m_running is
    // set before any thread starts, because a worker that ended before this assignment would
    // otherwise have its decrement overwritten.
    const int count = std::clamp(threads, 1, kPortCount);
    m_running = count;
    for (int i = 0; i < count; ++i)
        m_joins.push_back(links.startThread([this] { work(); }));
}

PortProber::~PortProber() {
    stop();
    for (const std::function<void()>& join : m_joins)
        join();
}

std::vector<FoundDevice> PortProber::takeFound(int waitMs) {
    std::unique_lock lock(m_mutex);
    // Wakes early when a device arrives or the last worker ends; after the time-out the returned
    // list may be empty.
    m_changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                       [this] { return !m_found.empty() || m_running == 0; });
    std::vector<FoundDevice> taken;
    taken.swap(m_found);
    return taken;
}

bool PortProber::finished() {
    const std::lock_guard lock(m_mutex);
    return m_running == 0 && m_found.empty();
}

void PortProber::stop() {
    const std::lock_guard lock(m_mutex);
    m_stop = true;
}

bool PortProber::stopping() {
    const std::lock_guard lock(m_mutex);
    return m_stop;
}

void PortProber::work() {
    for (;;) {
        int port = 0;
        {
            const std::lock_guard lock(m_mutex);
            // Once every port is claimed or stop() was called, the worker leaves; ports already
            // claimed by other workers are still finished by them.
            if (m_stop || m_nextPort >= kPortCount)
                break;
            port = m_nextPort++;
        }
        std::optional<FoundDevice> device = probe(port);
        if (device) {
            const std::lock_guard lock(m_mutex);
            m_found.push_back(std::move(*device));
            m_changed.notify_all();
        }
    }
    const std::lock_guard lock(m_mutex);
    --m_running;
    // Without this notify, a takeFound waiting for devices would sleep out its whole time-out
    // after the last worker ended.
    m_changed.notify_all();
}

std::optional<FoundDevice> PortProber::probe(int port) {
    for (int baud : {kBaud921600, kBaud115200}) {
        if (stopping())
            break;
        std::unique_ptr<SerialLink> link = m_links.create();
        // A link that cannot be made or opened only skips this speed, so the port is opened again
        // for the next speed.
        if (!link || !link->open(port, kSmallQueues))
            continue;
        if (link->setFormat(baud)) {
            const std::optional<DeviceIdent> ident =
                IdentifyDevice(*link, kStartupIdentifyTimeoutMs);
            // Only a reply whose first byte names a known device kind counts; anything else closes
            // the port and the next speed is tried.
            if (const DeviceKind* kind = ident ? findDeviceKind((*ident)[0]) : nullptr) {
                if (baud == kBaud115200)
                    SwitchSpeed(*link);
                link->close();
                return FoundDevice{kind->code, *ident, port, baud, deviceText(*kind, *ident)};
            }
        }
        link->close();
    }
    return std::nullopt;
}

} // namespace calvane
