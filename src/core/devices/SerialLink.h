#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvane {

// The two line speeds the devices use. Every link runs 8 data bits, no parity, 1 stop bit.
inline constexpr int kBaud921600 = 921600;
inline constexpr int kBaud115200 = 115200;

// Ports are tried as COM1 to COM35.
inline constexpr int kPortCount = 35;

// The two buffer sizes a port is opened with. Which is receive and which transmit is the
// platform's business; core only passes what each operation asks for.
struct QueueSizes {
    int first = 0;
    int second = 0;
    bool operator==(const QueueSizes&) const = default;
};

// One serial port, as the device protocols see it. Platform implements it on a real port;
// tests implement it with a scripted fake that records every byte written.
//
// A link is used on one thread at a time. Reads block for at most their time-out; a link
// never calls back into core.
class SerialLink {
public:
    virtual ~SerialLink() = default;

    // Opens port index i, the port named "COM" + (i + 1). False when there is no such port
    // or it is busy; the link is then closed.
    virtual bool open(int portIndex, QueueSizes queues) = 0;
    // Sets baud, 8N1. False when the port cannot be used at that speed.
    virtual bool setFormat(int baud) = 0;
    // Queues the bytes for sending; nothing is reported back.
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    // Returns when buffer.size() bytes have arrived or timeoutMs has passed: the number of
    // bytes put into the buffer (0 on a time-out, a closed port or a device that is gone).
    virtual std::size_t read(std::span<std::uint8_t> buffer, int timeoutMs) = 0;
    // Received bytes waiting to be read. It must look at the port afresh (not only at what an
    // earlier read left behind), since wait loops poll it.
    virtual std::size_t bytesWaiting() = 0;
    // Drops whatever was received and not read yet, and whatever waits to be sent.
    virtual void purge() = 0;
    // Called once after a Varno 2.0 or a ZELT1 answered on a port opened from the settings.
    // What the vendor's library did with it is not known; a no-op is a valid implementation.
    virtual void portOperation5() = 0;
    // Releases the port. Safe to call on a closed link.
    virtual void close() = 0;
    // True once the device has gone away (unplugged, its side of a pseudo-terminal closed):
    // every later read fails at once. Stays true until the link is closed.
    virtual bool gone() const = 0;
    // The device behind the port as the system names it ("/dev/ttyUSB0"), kept after the port
    // is closed, so messages can name the port as the user knows it. Empty when the port name
    // is the device itself or nothing was opened yet.
    virtual std::string deviceName() const { return {}; }
    // After an open that failed: true when the port exists but another program holds it.
    virtual bool inUse() const { return false; }
};

// Makes links for the channels: one per open port.
class SerialLinkFactory {
public:
    virtual ~SerialLinkFactory() = default;
    virtual std::unique_ptr<SerialLink> create() = 0;
    // Runs work on a new thread, on which links may be made, used and released; returns a
    // function that waits for it to end. A std::thread unless the platform's ports need
    // threads of their own kind.
    virtual std::function<void()> startThread(std::function<void()> work);
};

// "COM" + (portIndex + 1).
std::string portName(int portIndex);

// The port as messages name it: "COM1 (/dev/ttyUSB0)", or "COM1" when the device is not known
// or is the port name itself.
std::string portLabel(int portIndex, std::string_view device);

// The port index of a stored port name: the decimal number after its first three characters,
// minus 1. Nothing when no number follows or it names no port ("COM0", "COMX").
std::optional<int> portIndexFromName(std::string_view name);

} // namespace calvane
