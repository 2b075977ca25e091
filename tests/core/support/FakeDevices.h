#pragma once

// Scripted stand-ins for the serial ports, the clock and the message window, so device
// protocols run in-process and instantly while every byte on the wire is recorded.

#include "devices/DeviceClock.h"
#include "devices/DeviceContext.h"
#include "devices/DeviceDiscovery.h"
#include "devices/DeviceProtocol.h"
#include "devices/EmulatorFrames.h"
#include "devices/SerialLink.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace calvane::test {

// Time moves only when an operation sleeps or a read waits out its time-out.
class FakeClock : public DeviceClock {
public:
    std::int64_t nowMs() override { return m_now; }
    LocalTime localTime() override {
        const std::int64_t ms = m_start + m_now;
        return {static_cast<int>(ms / 3600000 % 24), static_cast<int>(ms / 60000 % 60),
                static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
    }
    void sleepMs(int ms) override { advance(ms); }
    void advance(std::int64_t ms) { m_now += ms > 0 ? ms : 0; }

private:
    // 09:05:07.250 when the test starts.
    std::int64_t m_start = 9 * 3600000 + 5 * 60000 + 7 * 1000 + 250;
    std::int64_t m_now = 0;
};

// What a device on a port answers to one frame, given the speed the host's side runs at.
using Responder = std::function<Bytes(std::span<const std::uint8_t> frame, int baud)>;

// Replays one scripted reply per frame written, then answers nothing.
inline Responder scriptedReplies(std::vector<Bytes> replies) {
    auto queue = std::make_shared<std::deque<Bytes>>(replies.begin(), replies.end());
    return [queue](std::span<const std::uint8_t>, int) {
        if (queue->empty())
            return Bytes{};
        Bytes next = queue->front();
        queue->pop_front();
        return next;
    };
}

// A Varno-like device: identification, the speed switch, eight 64 KB banks, the read/write
// and persistent banks and the B/W/R frames. It answers only at its own speed. Faults are
// switches a test sets.
struct FakeEmulator {
    DeviceIdent ident{kCodeVarno2, 1, 'A'};
    int baud = kBaud921600;
    std::array<Bytes, kEmulatorBankCount> banks;
    int rwBank = 0;
    int persistentBank = 0;
    // Write frames (counted from 0) that are stored but never acknowledged.
    std::set<int> unacknowledgedWrites;
    int writeFrames = 0;
    // Bank addresses whose block replies carry a wrong checksum, every time.
    std::set<std::uint16_t> badChecksumBlocks;
    // Stored bytes are changed after a write, as a faulty memory would: bank, address, value.
    struct Stuck {
        int bank;
        std::uint16_t address;
        std::uint8_t value;
    };
    std::vector<Stuck> stuck;

    FakeEmulator() {
        for (Bytes& bank : banks)
            bank.assign(0x10000, 0x00);
    }
    explicit FakeEmulator(DeviceIdent id, int speed = kBaud921600) : FakeEmulator() {
        ident = id;
        baud = speed;
    }

    Bytes answer(std::span<const std::uint8_t> f, int linkBaud);
};

// One port of the fake bus.
struct FakePort {
    Responder respond;  // nothing answers when empty
    bool busy = false;  // opening fails: another program holds the port
    std::string device; // what the system calls the port ("/dev/ttyUSB0"); empty: not known
    std::set<int> refusedSpeeds;
    // The device vanishes when this many frames have been written to it (-1: never).
    int goneAfterWrites = -1;
    int writes = 0;
    bool gone = false;
};

// Everything that happened on the wire, in order.
struct WireEvent {
    enum Kind { Open, Format, Write, PortOperation5, Purge, Close } kind;
    int port = -1;
    int value = 0;  // Format: the baud rate; Open: the first queue size
    int value2 = 0; // Open: the second queue size
    Bytes bytes;    // Write: the frame
};

class FakeSerialBus : public SerialLinkFactory {
public:
    explicit FakeSerialBus(FakeClock& clock) : m_clock(clock) {}

    FakePort& port(int index) { return m_ports[index]; }
    // A port whose device is the emulator; the emulator must outlive the bus.
    FakePort& attach(int index, FakeEmulator& device) {
        FakePort& p = m_ports[index];
        p.respond = [&device](std::span<const std::uint8_t> f, int baud) {
            return device.answer(f, baud);
        };
        return p;
    }

    std::unique_ptr<SerialLink> create() override;

    const std::vector<WireEvent>& events() const { return m_events; }
    void clearEvents() { m_events.clear(); }
    // The frames written to a port, one per write call.
    std::vector<Bytes> frames(int port) const;
    // The ports opened, in order.
    std::vector<int> openedPorts() const;
    int openLinks() const { return m_openLinks; }
    // Clock time every write takes, as the line would (0: writes take no time).
    int writeCostMs = 0;

private:
    friend class FakeSerialLink;
    FakeClock& m_clock;
    // Links may be used on several threads at once (the start-up search): each call holds it.
    std::recursive_mutex m_mutex;
    std::map<int, FakePort> m_ports;
    std::vector<WireEvent> m_events;
    int m_openLinks = 0;
};

// Lines of the message window.
class RecordingSink : public DeviceMessageSink {
public:
    void showWindow() override { ++shown; }
    void addLine(const std::string& line) override { lines.push_back(line); }
    void setStatus(const std::string& text) override { status = text; }
    void setProgress(int done, int total) override { progress = {done, total}; }

    // The lines without their 13-character time stamps.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            out.push_back(line.size() >= 13 ? line.substr(13) : line);
        return out;
    }

    std::vector<std::string> lines;
    int shown = 0;
    std::string status;
    std::pair<int, int> progress{0, 0};
};

// The list of the start-up search window.
class RecordingSearchView : public StartupSearchView {
public:
    void clear() override { lines.clear(); }
    void addLine(const std::string& line) override { lines.push_back(line); }
    bool stopRequested() override { return stopAfterPorts >= 0 && ++portsSeen > stopAfterPorts; }

    std::vector<std::string> lines;
    int stopAfterPorts = -1;
    int portsSeen = 0;
};

// A frame as it should appear on the wire, checksum included.
Bytes framed(std::initializer_list<std::uint8_t> head);

} // namespace calvane::test
