/*
 * Finds, identifies and drives the cable. open_com tries ports and speeds until a link answers
 * with a known model number; tryPort then raises the speed and reads the port name and serial
 * number. Each command goes through request, which purges the link, writes the frame, waits and
 * reads into a buffer filled with zeros, so a command that gets no answer reads zeros. exchange is
 * the bare send-and-read that runLog uses, and readCableStatus gathers the status fields from a
 * fixed order of these calls.
 */
#include "datalog/TDatalog.h"

#include <algorithm>

namespace calvane::datalog {

namespace {

// Read sizes and time-outs of the commands.
constexpr int kModelReadMs = 100;
constexpr std::size_t kSerialReplyBytes = 15;
constexpr int kSerialReadMs = 125;
constexpr int kStatusReadMs = 300;
constexpr std::size_t kShortReplyBytes = 10;
constexpr int kProtocolInitReadMs = 125;
constexpr int kQuickReadMs = 100;
constexpr std::size_t kObdReplyBytes = 30;
constexpr int kObdReadMs = 125;
constexpr std::size_t kVinReplyBytes = 128;
constexpr int kVinReadMs = 300;
constexpr std::size_t kEngineSpeedReplyBytes = 12;
constexpr std::size_t kLoadReplyBytes = 11;
constexpr int kSampleReadMs = 125;

// J1979 modes and PIDs the driver asks for.
constexpr std::uint8_t kModeCurrentData = 0x01;
constexpr std::uint8_t kModeVehicleInfo = 0x09;
constexpr std::uint8_t kPidLoad = 0x04;
constexpr std::uint8_t kPidEngineSpeed = 0x0C;
constexpr std::uint8_t kPidOxygenSensors = 0x13;
constexpr std::uint8_t kPidObdRequirements = 0x1C;
constexpr std::uint8_t kPidVin = 0x02;

// The reply byte from which get_obd_reqs, get_o2_config and get_sample read their values.
constexpr std::size_t kValueByte = 9;

// Target link speeds after a cable is found: one for USB cables, one for serial cables.
constexpr int kUsbHostSpeed = 921600;
constexpr int kSerialCableSpeed = 115200;

} // namespace

// Only references are kept, so the factory and the clock must outlive the driver.
TDatalog::TDatalog(SerialLinkFactory& links, DeviceClock& clock) : m_links(links), m_clock(clock) {}

TDatalog::~TDatalog() {
    close();
}

bool TDatalog::open_com() {
    // An open driver does not search again; it must be closed first.
    if (m_open)
        return false;
    // The speed is the outer loop, so every port is tried at the first speed before any port is
    // tried at the next.
    for (int baud : kSearchSpeeds)
        for (int port = 0; port < kCablePortCount; ++port)
            if (tryPort(port, baud))
                return true;
    return false;
}

bool TDatalog::open_com(int portIndex) {
    if (m_open)
        return false;
    for (int baud : kSearchSpeeds)
        if (tryPort(portIndex, baud))
            return true;
    return false;
}

bool TDatalog::tryPort(int portIndex, int baud) {
    // Each try makes a new link; a failed try closes it and resets it, so no failed link is kept.
    m_link = m_links.create();
    if (!m_link->open(portIndex, kCableQueues) || !m_link->setFormat(baud)) {
        close();
        return false;
    }
    m_speed = baud;
    // The cable kind comes from the model number that the cable sends back; a link with no known
    // cable behind it is not kept.
    m_modelNumber = get_model_number();
    const CableKind kind = cableKindOf(m_modelNumber);
    if (kind == CableKind::None) {
        close();
        return false;
    }
    m_usbCable = kind == CableKind::Usb;
    m_serialCable = kind == CableKind::Serial;
    // This is set before the speed is raised because set_baudrate does nothing while the driver is
    // not open.
    m_open = true;
    m_portIndex = portIndex;
    if (m_usbCable && m_speed < kUsbHostSpeed) {
        // A USB cable takes any host speed: nothing is said to the cable.
        if (m_link->setFormat(kUsbHostSpeed))
            m_speed = kUsbHostSpeed;
    } else if (m_serialCable && m_speed < kSerialCableSpeed) {
        // The serial cable is asked first, and the host side follows only if the cable agreed, so
        // both ends stay at the same speed.
        if (set_baudrate(kSerialCableSpeed))
            m_link->setFormat(kSerialCableSpeed);
    }
    m_portName = calvane::portName(portIndex);
    m_portLabel = calvane::portLabel(portIndex, m_link->deviceName());
    get_serial_number();
    return true;
}

void TDatalog::close() {
    // Only the link and the flags are reset; the port name, model and serial number stay as they
    // were. A second call finds no link and only clears the flags again.
    if (m_link)
        m_link->close();
    m_link.reset();
    m_open = false;
    m_usbCable = false;
    m_serialCable = false;
}

bool TDatalog::gone() const {
    return m_link && m_link->gone();
}

Bytes TDatalog::request(const Bytes& frame, int waitMs, std::optional<std::size_t> count,
                        int timeoutMs, std::size_t minSize) {
    // The buffer holds at least minSize bytes, so callers that index fixed bytes, such as byte 3,
    // read 0 instead of going out of range when nothing came.
    Bytes reply(std::max(count.value_or(0), minSize), 0);
    if (!m_link)
        return reply;
    // Bytes of an earlier answer that came late must not pass for this one.
    m_link->purge();
    m_link->write(frame);
    if (waitMs > 0)
        m_clock.sleepMs(waitMs);
    // With no count, the reply is whatever has arrived by the end of the wait.
    const std::size_t wanted = count ? *count : m_link->bytesWaiting();
    if (reply.size() < wanted)
        reply.resize(wanted, 0);
    if (wanted > 0)
        m_link->read(std::span<std::uint8_t>(reply.data(), wanted), timeoutMs);
    return reply;
}

std::string TDatalog::get_model_number() {
    return replyText(
        request(simpleCommandFrame(kCmdModelNumber), kCableReplyWaitMs, {}, kModelReadMs));
}

std::string TDatalog::get_serial_number() {
    m_serialNumber = replyText(request(simpleCommandFrame(kCmdSerialNumber), kCableReplyWaitMs,
                                       kSerialReplyBytes, kSerialReadMs));
    return m_serialNumber;
}

std::string TDatalog::get_firmware_version() {
    if (!m_open)
        return {};
    m_firmwareVersion = firmwareText(
        request(simpleCommandFrame(kCmdFirmwareVersion), kCableReplyWaitMs, {}, kStatusReadMs));
    return m_firmwareVersion;
}

bool TDatalog::set_baudrate(int baud) {
    if (!m_open)
        return false;
    const Bytes reply = request(setSpeedFrame(baud), kCableReplyWaitMs, {}, kStatusReadMs, 3);
    // minSize 3 makes sure these three bytes exist. The speed is changed only when the cable
    // echoes this exact reply.
    if (reply[0] != 0x01 || reply[1] != 0x03 || reply[2] != (kReplyBit | kCmdSetSpeed))
        return false;
    // m_speed is taken from the speed code of baud, not from baud itself.
    m_speed = speedOfCode(speedCode(baud));
    return true;
}

void TDatalog::init_protocol() {
    // This has no open check and always sets PWM; the reply is read and dropped.
    request(setProtocolFrame(kProtocolPwm), kCableReplyWaitMs, kShortReplyBytes,
            kProtocolInitReadMs);
}

void TDatalog::set_protocol(int protocol) {
    // Any protocol other than VPW or PWM is ignored. The one asked for is recorded whatever the
    // cable answers.
    if (!m_open || (protocol != kProtocolVpw && protocol != kProtocolPwm))
        return;
    request(setProtocolFrame(protocol), kCableReplyWaitMs, kShortReplyBytes, kStatusReadMs);
    m_protocol = protocol;
}

int TDatalog::get_current_protocol() {
    return request(simpleCommandFrame(kCmdCurrentProtocol), kCableReplyWaitMs, kShortReplyBytes,
                   kQuickReadMs)[3];
}

int TDatalog::get_supported_protocol() {
    if (!m_open)
        return 0;
    return request(simpleCommandFrame(kCmdSupportedProtocols), kCableReplyWaitMs, {}, kStatusReadMs,
                   4)[3];
}

bool TDatalog::vehicle_power_present() {
    // Only a value of exactly 1 in byte 3 counts as power; a missing reply reads 0.
    return request(simpleCommandFrame(kCmdVehiclePower), kCableReplyWaitMs, kShortReplyBytes,
                   kQuickReadMs)[3] == 1;
}

std::string TDatalog::get_obd_reqs() {
    if (!m_open)
        return "Unknown";
    // OBD requests use no wait before reading; the read time-out alone covers the reply.
    const Bytes reply = request(obdRequestFrame(kModeCurrentData, kPidObdRequirements), 0,
                                kObdReplyBytes, kObdReadMs);
    return obdRequirementsText(reply[kValueByte]);
}

std::string TDatalog::get_o2_config() {
    if (!m_open)
        return {};
    const Bytes reply = request(obdRequestFrame(kModeCurrentData, kPidOxygenSensors), 0,
                                kObdReplyBytes, kObdReadMs);
    return oxygenSensorsText(reply[kValueByte]);
}

std::string TDatalog::get_vin() {
    m_vin = vinFromReply(request(obdRequestFrame(kModeVehicleInfo, kPidVin), kCableReplyWaitMs,
                                 kVinReplyBytes, kVinReadMs));
    return m_vin;
}

void TDatalog::get_sample(int n) {
    // Each round overwrites the last, so only the final round's values are kept.
    for (int i = 0; i < n; ++i) {
        const Bytes speed = request(obdRequestFrame(kModeCurrentData, kPidEngineSpeed), 0,
                                    kEngineSpeedReplyBytes, kSampleReadMs);
        // The two bytes are big-endian, then divided by 4: 0x1A then 0xF8 give 6904, that is 1726.
        m_engineSpeed =
            static_cast<std::uint16_t>((speed[kValueByte] * 256 + speed[kValueByte + 1]) / 4);
        const Bytes load =
            request(obdRequestFrame(kModeCurrentData, kPidLoad), 0, kLoadReplyBytes, kSampleReadMs);
        // Divided by 255, a byte of 0 to 255 gives a load from 0 to 1.
        m_load = static_cast<float>(load[kValueByte]) / 255.0f;
    }
}

std::size_t TDatalog::exchange(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> reply,
                               int timeoutMs) {
    // With no link, or a link that is gone, nothing is sent and 0 bytes count as received, which
    // runLog treats as no answer.
    if (!m_link || m_link->gone())
        return 0;
    m_link->purge();
    m_link->write(bytes);
    // An empty reply buffer still sends the request but reads nothing.
    return reply.empty() ? 0 : m_link->read(reply, timeoutMs);
}

void TDatalog::purge() {
    if (m_link)
        m_link->purge();
}

CableStatus readCableStatus(TDatalog& cable) {
    CableStatus status;
    // Vehicle power is asked only of a USB cable, and before the other fields are read.
    const bool power = cable.usbCable() && cable.vehicle_power_present();
    status.port = cable.portName();
    status.model = cable.get_model_number();
    status.serial = cable.serialNumber();
    status.firmware = cable.get_firmware_version();
    if (cable.usbCable()) {
        status.connectedToVehicle = power ? "Yes" : "No";
        if (power) {
            // PWM is set before the VIN and the OBD queries that follow it.
            cable.set_protocol(kProtocolPwm);
            status.vin = cable.get_vin();
            status.obdDesign = cable.get_obd_reqs();
            status.oxygenSensors = cable.get_o2_config();
        } else {
            status.vin = "Not Available";
        }
    } else {
        status.vin = "Not Available";
        status.connectedToVehicle = "No";
    }
    // This is reported as "Yes" whatever the calls above returned.
    status.connectedToPc = "Yes";
    return status;
}

} // namespace calvane::datalog
