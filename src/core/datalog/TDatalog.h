#pragma once

// The OBD-II cable driver: one connection to a datalog cable over a serial link, found by a
// search over ports and speeds. Every method writes one frame, waits where the cable needs
// time, and reads the reply into a zero-filled buffer, so a missing reply reads as an empty
// text or 0.

#include "datalog/CableFrames.h"
#include "devices/DeviceClock.h"
#include "devices/SerialLink.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace calvane::datalog {

// The speeds the search tries, in order, and the ports COM1 to COM16.
inline constexpr int kSearchSpeeds[] = {19200, 115200, 921600};
inline constexpr int kCablePortCount = 16;
inline constexpr QueueSizes kCableQueues{4096, 2048};
// The pause most commands leave the cable before their reply is read.
inline constexpr int kCableReplyWaitMs = 1000;

class TDatalog {
public:
    // The link factory and the clock must outlive the driver.
    TDatalog(SerialLinkFactory& links, DeviceClock& clock);
    ~TDatalog();

    TDatalog(const TDatalog&) = delete;
    TDatalog& operator=(const TDatalog&) = delete;

    // Searches COM1 to COM16 at 19200, 115200 and 921600 baud; with a port index only that
    // port. A serial cable found below 115200 baud is moved to 115200, a USB cable's host side
    // to 921600. False, with nothing held open, when no cable answered; false at once when
    // the driver is already open.
    bool open_com();
    bool open_com(int portIndex);
    // Lets the port go; the driver reads as not open afterwards.
    void close();

    std::string get_model_number();
    std::string get_serial_number();
    std::string get_firmware_version();
    bool set_baudrate(int baud);
    void init_protocol();
    void set_protocol(int protocol);
    int get_current_protocol();
    int get_supported_protocol();
    bool vehicle_power_present();
    std::string get_obd_reqs();
    std::string get_o2_config();
    std::string get_vin();
    // n times engine speed, then calculated load; the last answers are kept.
    void get_sample(int n);

    // One request of the logging loop: the bytes are sent as they stand, then up to
    // reply.size() bytes are read with the time-out. The number of bytes received (0 when
    // not open or the cable is gone).
    std::size_t exchange(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> reply,
                         int timeoutMs);
    // Drops whatever the cable sent that was not read.
    void purge();

    bool isOpen() const { return m_open; }
    // True once the cable went away (unplugged, its line closed).
    bool gone() const;
    bool usbCable() const { return m_usbCable; }
    bool serialCable() const { return m_serialCable; }
    const std::string& vin() const { return m_vin; }
    const std::string& serialNumber() const { return m_serialNumber; }
    const std::string& firmwareVersion() const { return m_firmwareVersion; }
    const std::string& modelNumber() const { return m_modelNumber; }
    const std::string& portName() const { return m_portName; }
    // The port as failure messages name it: "COM1 (/dev/ttyUSB0)".
    const std::string& portLabel() const { return m_portLabel; }
    int portIndex() const { return m_portIndex; }
    int protocol() const { return m_protocol; }
    int speed() const { return m_speed; }
    std::uint16_t engineSpeed() const { return m_engineSpeed; }
    float load() const { return m_load; }

private:
    bool tryPort(int portIndex, int baud);
    // Writes the frame, waits waitMs, then reads count bytes (or, with no count, the bytes
    // waiting) with the time-out into a zero-filled buffer of at least minSize bytes.
    Bytes request(const Bytes& frame, int waitMs, std::optional<std::size_t> count, int timeoutMs,
                  std::size_t minSize = 0);

    SerialLinkFactory& m_links;
    DeviceClock& m_clock;
    std::unique_ptr<SerialLink> m_link;

    std::string m_vin;
    std::string m_serialNumber;
    std::string m_firmwareVersion;
    std::string m_modelNumber;
    bool m_usbCable = false;
    bool m_serialCable = false;
    bool m_open = false;
    std::string m_portName;
    std::string m_portLabel;
    int m_portIndex = 0;
    int m_protocol = 0;
    int m_speed = 0;
    std::uint16_t m_engineSpeed = 0;
    float m_load = 0.0f;
};

// What the STATUS page shows after a connection: the label texts.
struct CableStatus {
    std::string vin;
    std::string connectedToPc;
    std::string connectedToVehicle;
    std::string port;
    std::string model;
    std::string serial;
    std::string firmware;
    std::string obdDesign;
    std::string oxygenSensors;
};

// Asks an open cable what the STATUS page shows: a USB cable is asked whether the vehicle has
// power, and with power the protocol is set to J1850 PWM and the VIN, the OBD requirements and
// the oxygen sensors are read; a serial cable is taken as a vehicle without power.
CableStatus readCableStatus(TDatalog& cable);

} // namespace calvane::datalog
