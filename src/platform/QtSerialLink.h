#pragma once

#include "devices/SerialLink.h"

#include <memory>

class QSerialPort;

namespace calvane {

// A serial port on QSerialPort. "COMn" is found through PortResolver. The first read or
// resource error closes the port: from then on the link is gone and reads fail at once (a
// dead pseudo-terminal or an unplugged adapter otherwise reports its error endlessly).
// Errors setting DTR and RTS are ignored, since a pseudo-terminal refuses them.
class QtSerialLink : public SerialLink {
public:
    QtSerialLink();
    ~QtSerialLink() override;

    bool open(int portIndex, QueueSizes queues) override;
    bool setFormat(int baud) override;
    void write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> buffer, int timeoutMs) override;
    std::size_t bytesWaiting() override;
    void purge() override;
    // What the vendor's library did with it is not known; nothing is done.
    void portOperation5() override {}
    void close() override;
    bool gone() const override { return m_gone; }
    std::string deviceName() const override { return m_device; }
    bool inUse() const override { return m_inUse; }

private:
    // True (and the port closed) when the port reported the device gone.
    bool checkError();

    std::unique_ptr<QSerialPort> m_port;
    bool m_gone = false;
    std::string m_device;
    bool m_inUse = false;
};

class QtSerialLinkFactory : public SerialLinkFactory {
public:
    std::unique_ptr<SerialLink> create() override { return std::make_unique<QtSerialLink>(); }
    // A QSerialPort's notifiers work only on threads that Qt started.
    std::function<void()> startThread(std::function<void()> work) override;
};

} // namespace calvane
