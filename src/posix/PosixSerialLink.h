#pragma once

#include "devices/SerialLink.h"
#include "settings/SettingsStore.h"

namespace calvane {

// A serial port on termios, for the command-line tool (which links no Qt). Ports are named
// as in the editor (PosixPorts.h). The port is held with an advisory lock, so two of these
// links never share it. The first read error or hang-up (the device unplugged, the other side
// of a pseudo-terminal closed) releases the port, and the link then reports itself gone. A port
// locked by another of these links, or opened for exclusive use by another program, is in use.
class PosixSerialLink : public SerialLink {
public:
    explicit PosixSerialLink(const SettingsStore& store) : m_store(store) {}
    ~PosixSerialLink() override;

    bool open(int portIndex, QueueSizes queues) override;
    bool setFormat(int baud) override;
    void write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> buffer, int timeoutMs) override;
    std::size_t bytesWaiting() override;
    void purge() override;
    // The vendor library's meaning of it is not known; nothing is done.
    void portOperation5() override {}
    void close() override;
    bool gone() const override { return m_gone; }
    std::string deviceName() const override { return m_device; }
    bool inUse() const override { return m_inUse; }

private:
    // Releases the port after an error; the link stays gone until close() or open().
    void lose();

    const SettingsStore& m_store;
    int m_fd = -1;
    bool m_gone = false;
    std::string m_device;
    bool m_inUse = false;
};

class PosixSerialLinkFactory : public SerialLinkFactory {
public:
    explicit PosixSerialLinkFactory(const SettingsStore& store) : m_store(store) {}
    std::unique_ptr<SerialLink> create() override {
        return std::make_unique<PosixSerialLink>(m_store);
    }

private:
    const SettingsStore& m_store;
};

} // namespace calvane
