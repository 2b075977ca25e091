/*
 * Fakes the serial hardware for tests. FakeEmulator answers command frames as a device with banked
 * memory. FakeSerialLink implements SerialLink over a FakeSerialBus whose ports may hold a respond
 * callback. Each write records an event, advances the fake clock and appends the port's reply to
 * the link's receive queue, and reads then drain that queue. Every link operation locks the bus
 * mutex because the ports, event log and open-link count belong to the bus and are shared by every
 * link it creates.
 */
#include "FakeDevices.h"

#include <algorithm>
#include <mutex>

namespace calvane::test {

namespace {

// The last byte must equal the checksum of all the bytes before it; an empty frame fails.
bool hasChecksum(std::span<const std::uint8_t> f) {
    return !f.empty() && FrameChecksum(f.first(f.size() - 1)) == f.back();
}

} // namespace

// Appends the checksum of the given bytes, giving frames that hasChecksum accepts.
Bytes framed(std::initializer_list<std::uint8_t> head) {
    Bytes frame(head);
    frame.push_back(FrameChecksum(frame));
    return frame;
}

Bytes FakeEmulator::answer(std::span<const std::uint8_t> f, int linkBaud) {
    // A frame sent at a speed other than the emulator's current baud gets no reply, and neither
    // does an empty frame.
    if (linkBaud != baud || f.empty())
        return {};
    // The identify and speed-switch frames are matched before the checksum test, so they carry no
    // checksum. After the switch, only frames at 921600 are answered.
    if (f.size() == 2 && f[0] == 'V' && f[1] == 'V')
        return {ident[0], ident[1], ident[2]};
    if (f.size() == 3 && f[0] == 'S' && f[1] == 0 && f[2] == 'S') {
        baud = kBaud921600;
        return {0x00};
    }
    if (!hasChecksum(f))
        return {};
    // "BRR" and "BES" report the read-write and persistent banks. "BR" and "BS" set them, with the
    // read-write bank masked to 0 through 7, and the reply echoes the requested value.
    if (f.size() == 4 && f[0] == 'B') {
        if (f[1] == 'R' && f[2] == 'R')
            return {static_cast<std::uint8_t>(rwBank)};
        if (f[1] == 'E' && f[2] == 'S')
            return {static_cast<std::uint8_t>(persistentBank)};
        if (f[1] == 'R')
            rwBank = f[2] & 7;
        else if (f[1] == 'S')
            persistentBank = f[2];
        return {f[2]};
    }
    if (f[0] == 'W' && f.size() >= 6) {
        // A count byte of 0 means 256. The frame is 'W', count, address high, address low, the
        // data and the checksum, so a count of 2 needs exactly 7 bytes.
        const std::size_t count = f[1] == 0 ? 256 : f[1];
        if (f.size() != count + 5)
            return {};
        const std::size_t address = std::size_t{f[2]} << 8 | f[3];
        // Data that would run past 0xFFFF is dropped rather than wrapped.
        for (std::size_t i = 0; i < count && address + i < 0x10000; ++i)
            banks[rwBank][address + i] = f[4 + i];
        // Stuck cells are forced back after every write, so a later read returns the stuck value.
        for (const Stuck& s : stuck)
            banks[s.bank][s.address] = s.value;
        // Write frames are numbered from 0 as they arrive, including those whose reply is
        // withheld; listed indexes get no 'K' even though their data was stored.
        const int index = writeFrames++;
        if (unacknowledgedWrites.count(index))
            return {};
        return {'K'};
    }
    if (f[0] == 'R' && f.size() == 5) {
        // A read returns up to 256 bytes, fewer near the top of the bank (128 from 0xFF80), then a
        // checksum that is off by one for addresses listed in badChecksumBlocks.
        const std::uint16_t address = static_cast<std::uint16_t>(f[2] << 8 | f[3]);
        Bytes reply(banks[rwBank].begin() + address,
                    banks[rwBank].begin() + std::min<std::size_t>(0x10000, address + 256u));
        std::uint8_t sum = FrameChecksum(reply);
        if (badChecksumBlocks.count(address))
            sum = static_cast<std::uint8_t>(sum + 1);
        reply.push_back(sum);
        return reply;
    }
    return {};
}

// ---------------------------------------------------------------------------------------

class FakeSerialLink : public SerialLink {
public:
    explicit FakeSerialLink(FakeSerialBus& bus) : m_bus(bus) {}
    ~FakeSerialLink() override { close(); }

    // The device name and busy flag are stored even when opening fails, so deviceName and inUse
    // describe the last attempt.
    bool open(int portIndex, QueueSizes queues) override {
        const std::lock_guard lock(m_bus.m_mutex);
        close();
        auto it = m_bus.m_ports.find(portIndex);
        m_device = it == m_bus.m_ports.end() ? std::string() : it->second.device;
        m_inUse = it != m_bus.m_ports.end() && it->second.busy;
        if (it == m_bus.m_ports.end() || it->second.busy)
            return false;
        m_port = portIndex;
        ++m_bus.m_openLinks;
        record({WireEvent::Open, m_port, queues.first, queues.second, {}});
        return true;
    }
    bool setFormat(int baud) override {
        const std::lock_guard lock(m_bus.m_mutex);
        // The speed is recorded even when it is refused or no port is open, so tests see every
        // attempt.
        record({WireEvent::Format, m_port, baud, 0, {}});
        if (m_port < 0 || port().refusedSpeeds.count(baud))
            return false;
        m_baud = baud;
        return true;
    }
    void write(std::span<const std::uint8_t> bytes) override {
        const std::lock_guard lock(m_bus.m_mutex);
        if (m_port < 0)
            return;
        record({WireEvent::Write, m_port, 0, 0, Bytes(bytes.begin(), bytes.end())});
        // Every write costs writeCostMs of fake time, even on a port that is gone.
        m_bus.m_clock.advance(m_bus.writeCostMs);
        FakePort& p = port();
        if (p.gone)
            return;
        // A non-negative goneAfterWrites lets that many writes through, and the next write marks
        // the port gone and gets no reply: with 2, the third write loses the port.
        if (p.goneAfterWrites >= 0 && p.writes >= p.goneAfterWrites) {
            p.gone = true;
            return;
        }
        ++p.writes;
        if (p.respond) {
            // The reply is computed at once with the link's current baud and waits in the queue
            // for later reads.
            const Bytes reply = p.respond(bytes, m_baud);
            m_received.insert(m_received.end(), reply.begin(), reply.end());
        }
    }
    std::size_t read(std::span<std::uint8_t> buffer, int timeoutMs) override {
        const std::lock_guard lock(m_bus.m_mutex);
        if (m_port < 0 || port().gone)
            return 0;
        const std::size_t n = std::min(buffer.size(), m_received.size());
        std::copy_n(m_received.begin(), n, buffer.begin());
        m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(n));
        // A short read advances the clock by the whole timeout, as a real wait would.
        if (n < buffer.size())
            m_bus.m_clock.advance(timeoutMs);
        return n;
    }
    std::size_t bytesWaiting() override {
        const std::lock_guard lock(m_bus.m_mutex);
        return m_port < 0 || port().gone ? 0 : m_received.size();
    }
    // Purge is recorded only when a port is open, but queued bytes are always dropped.
    void purge() override {
        const std::lock_guard lock(m_bus.m_mutex);
        if (m_port >= 0)
            record({WireEvent::Purge, m_port, 0, 0, {}});
        m_received.clear();
    }
    void portOperation5() override {
        const std::lock_guard lock(m_bus.m_mutex);
        record({WireEvent::PortOperation5, m_port, 5, 0, {}});
    }
    void close() override {
        const std::lock_guard lock(m_bus.m_mutex);
        if (m_port < 0)
            return;
        record({WireEvent::Close, m_port, 0, 0, {}});
        --m_bus.m_openLinks;
        // Resetting to -1 makes the other operations treat the link as closed.
        m_port = -1;
        m_received.clear();
    }
    bool gone() const override {
        const std::lock_guard lock(m_bus.m_mutex);
        return m_port >= 0 && m_bus.m_ports.at(m_port).gone;
    }
    std::string deviceName() const override { return m_device; }
    bool inUse() const override { return m_inUse; }

private:
    FakePort& port() { return m_bus.m_ports.at(m_port); }
    void record(WireEvent event) { m_bus.m_events.push_back(std::move(event)); }

    FakeSerialBus& m_bus;
    int m_port = -1;
    int m_baud = 0;
    std::deque<std::uint8_t> m_received;
    std::string m_device;
    bool m_inUse = false;
};

std::unique_ptr<SerialLink> FakeSerialBus::create() {
    return std::make_unique<FakeSerialLink>(*this);
}

// Gives every frame written to the port, in order, including frames written after the port went
// gone, because the write is recorded first.
std::vector<Bytes> FakeSerialBus::frames(int port) const {
    std::vector<Bytes> out;
    for (const WireEvent& e : m_events)
        if (e.kind == WireEvent::Write && e.port == port)
            out.push_back(e.bytes);
    return out;
}

// Only successful opens are recorded, so a port opened twice appears twice.
std::vector<int> FakeSerialBus::openedPorts() const {
    std::vector<int> out;
    for (const WireEvent& e : m_events)
        if (e.kind == WireEvent::Open)
            out.push_back(e.port);
    return out;
}

} // namespace calvane::test
