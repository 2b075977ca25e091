/*
 * Plays the cable end of the datalog link. receive() buffers host bytes and cuts them into
 * checksummed frames that start with 0x01, and handle() answers each one by command through
 * reply() and textReply(). Vehicle-message frames go on to answerVehicle(), which answers J1979
 * mode 1 and the mode 9 VIN request from the SimVehicle fields, first refreshing them from an
 * attached engine through runEngine(). Between calls the cable keeps the pending bytes, its line
 * speed, the chosen protocol and the count of answered vehicle requests, which the quiet-after
 * fault compares against.
 */
#include "SimCable.h"

#include "datalog/CableFrames.h"
#include "devices/DeviceProtocol.h"

#include <charconv>

namespace calvane::devsim {

namespace {

using namespace calvane::datalog;

// The J1850 header of the engine computer's answers to the tester.
constexpr std::uint8_t kAnswerHeader[] = {0x48, 0x6B, 0x10};
// An answer's mode byte is the request's mode with this bit set: mode 0x01 is answered as 0x41,
// and the VIN answers below carry 0x49 for mode 0x09.
constexpr std::uint8_t kModeAnswerBit = 0x40;
constexpr std::uint8_t kSupportedProtocols = 0xC0; // J1850 VPW and PWM

// The cable's answer to a command carries the command byte with kReplyBit set and otherwise goes
// through the same frame builder as the host's commands.
CableBytes reply(std::uint8_t command, std::span<const std::uint8_t> parameters) {
    return commandFrame(static_cast<std::uint8_t>(kReplyBit | command), parameters);
}

// Text answers end with a zero byte, so an eight-character text goes out as nine parameter bytes.
CableBytes textReply(std::uint8_t command, const std::string& text) {
    CableBytes parameters(text.begin(), text.end());
    parameters.push_back(0);
    return reply(command, parameters);
}

// 01 01 C0 L, then the L bytes of the engine computer's message, checksum.
void appendVehicleAnswer(std::span<const std::uint8_t> message, CableBytes& out) {
    // The second byte stays 1 whatever the message length, which is the layout frameLength()
    // expects of vehicle messages, whose size comes from L at index 3.
    CableBytes frame{0x01, 0x01, static_cast<std::uint8_t>(kReplyBit | kCmdVehicleMessage),
                     static_cast<std::uint8_t>(message.size())};
    frame.insert(frame.end(), message.begin(), message.end());
    // The checksum covers every byte before it, the leading 01 01 included.
    frame.push_back(FrameChecksum(frame));
    out.insert(out.end(), frame.begin(), frame.end());
}

} // namespace

std::optional<CableModel> parseCableModel(std::string_view name) {
    if (name == "cable-serial")
        return CableModel::Serial;
    if (name == "cable-usb")
        return CableModel::Usb;
    return std::nullopt;
}

// Only the prefix followed by decimal digits to the very end is accepted: "quiet-after=3" gives 3,
// while "quiet-after=", "quiet-after=3x" and "quiet-after=-1" give nothing.
std::optional<CableFault> parseCableFault(std::string_view text) {
    constexpr std::string_view prefix = "quiet-after=";
    if (text.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    const std::string_view digits = text.substr(prefix.size());
    long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value < 0)
        return std::nullopt;
    return CableFault{value};
}

SimCable::SimCable(CableModel model, int speed, CableFault fault)
    : m_model(model), m_speed(speed), m_fault(fault) {}

std::string SimCable::modelText() const {
    return m_model == CableModel::Serial ? "LDV6S" : "LDV6U";
}

// A serial cable at another known speed throws away this call's bytes, but bytes still pending
// from earlier calls stay and may complete a frame later.
CableBytes SimCable::receive(std::span<const std::uint8_t> bytes, int lineBaud) {
    if (m_model == CableModel::Serial && lineBaud != 0 && lineBaud != m_speed)
        return {};
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    CableBytes out;
    for (;;) {
        // A byte that starts no frame is noise.
        while (!m_pending.empty() && m_pending.front() != 0x01)
            m_pending.erase(m_pending.begin());
        // With fewer than four pending bytes the length is not known yet, so the loop stops and
        // keeps them for the next call.
        const std::size_t length = frameLength();
        if (length == 0 || m_pending.size() < length)
            return out;
        const CableBytes frame(m_pending.begin(),
                               m_pending.begin() + static_cast<std::ptrdiff_t>(length));
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(length));
        // A frame whose last byte does not match the checksum of the rest is consumed without an
        // answer, and scanning resumes after it.
        if (FrameChecksum(std::span(frame).first(length - 1)) == frame.back())
            handle(frame, out);
    }
}

// Example: a vehicle message with L = 5 is 01 01 cmd 05, five message bytes and the checksum, 10
// bytes in all.
std::size_t SimCable::frameLength() const {
    if (m_pending.size() < 4)
        return 0;
    // A vehicle message carries its L message bytes after the one parameter byte L.
    if (m_pending[2] == kCmdVehicleMessage)
        return 5 + std::size_t{m_pending[3]};
    // Other frames are 0x01, the parameter count N, the command, N parameters and the checksum, so
    // N = 1 gives 5 bytes.
    return 4 + std::size_t{m_pending[1]};
}

void SimCable::handle(std::span<const std::uint8_t> frame, CableBytes& out) {
    const std::uint8_t command = frame[2];
    // Parameters are the bytes between the command byte and the checksum; for a vehicle message
    // that is L followed by the message, hence the subspan(1) below.
    const std::span<const std::uint8_t> parameters = frame.subspan(3, frame.size() - 4);
    CableBytes answer;
    // Commands not listed here return without any answer.
    switch (command) {
    case kCmdFirmwareVersion: {
        static constexpr std::uint8_t kVersion[] = {2, 1, 7};
        answer = reply(command, kVersion);
        break;
    }
    case kCmdModelNumber:
        answer = textReply(command, modelText());
        break;
    case kCmdSerialNumber:
        answer = textReply(command, kSerialNumber);
        break;
    case kCmdCurrentProtocol: {
        const std::uint8_t p[] = {static_cast<std::uint8_t>(m_protocol)};
        answer = reply(command, p);
        break;
    }
    case kCmdSupportedProtocols: {
        const std::uint8_t p[] = {kSupportedProtocols};
        answer = reply(command, p);
        break;
    }
    // The parameters are echoed back; an empty set-protocol keeps the current protocol and echoes
    // nothing.
    case kCmdSetProtocol:
        if (!parameters.empty())
            m_protocol = parameters[0];
        answer = reply(command, parameters);
        break;
    case kCmdVehiclePower: {
        const std::uint8_t p[] = {static_cast<std::uint8_t>(m_vehicle.power ? 1 : 0)};
        answer = reply(command, p);
        break;
    }
    case kCmdSetSpeed: {
        // The second parameter byte is the speed code; too few parameters, or a code that
        // speedOfCode() maps to 0, get no answer and leave the speed alone.
        const int baud = parameters.size() >= 2 ? speedOfCode(parameters[1]) : 0;
        if (baud == 0)
            return;
        answer = reply(command, parameters);
        // A USB cable answers too but keeps m_speed, since receive() checks the speed only for a
        // serial cable.
        out.insert(out.end(), answer.begin(), answer.end());
        // The answer still goes out at the old speed; the cable listens at the new one after.
        if (m_model == CableModel::Serial)
            m_speed = baud;
        return;
    }
    case kCmdVehicleMessage:
        // Skips the L byte; answerVehicle() writes its own answer frames into out.
        answerVehicle(parameters.subspan(1), out);
        return;
    default:
        return;
    }
    out.insert(out.end(), answer.begin(), answer.end());
}

void SimCable::answerVehicle(std::span<const std::uint8_t> message, CableBytes& out) {
    // Only a five-byte request is answered: the three-byte request header, the mode and the PID.
    if (message.size() != 5 || message[0] != kRequestHeader[0] || message[1] != kRequestHeader[1] ||
        message[2] != kRequestHeader[2])
        return;
    // With quiet-after=2 the first two answered requests go out and every later one gets none; -1
    // never silences. Requests that get no answer do not count.
    if (m_fault.quietAfter >= 0 && m_vehicleMessages >= m_fault.quietAfter)
        return;
    const std::uint8_t mode = message[3];
    const std::uint8_t pid = message[4];
    // Builds the answer header, the mode with kModeAnswerBit, the PID and the data into one answer
    // frame, and counts one answered request.
    const auto answerWith = [&](std::initializer_list<std::uint8_t> data) {
        CableBytes m(std::begin(kAnswerHeader), std::end(kAnswerHeader));
        m.push_back(static_cast<std::uint8_t>(kModeAnswerBit | mode));
        m.push_back(pid);
        m.insert(m.end(), data.begin(), data.end());
        appendVehicleAnswer(m, out);
        ++m_vehicleMessages;
    };
    if (mode == 0x09 && pid == 0x02) {
        // Five messages: three fill bytes and the first character, then four characters each.
        std::string vin = m_vehicle.vin;
        // The VIN is padded with spaces or cut to 17 characters, so with the three zero fill bytes
        // there are exactly 20 bytes, five chunks of four.
        vin.resize(17, ' ');
        const std::string chunks = std::string(3, '\0') + vin;
        for (std::size_t i = 0; i < 5; ++i) {
            CableBytes m(std::begin(kAnswerHeader), std::end(kAnswerHeader));
            // Each answer carries 0x49 0x02 and a sequence number from 1 to 5.
            m.insert(m.end(), {0x49, 0x02, static_cast<std::uint8_t>(i + 1)});
            m.insert(m.end(), chunks.begin() + static_cast<std::ptrdiff_t>(4 * i),
                     chunks.begin() + static_cast<std::ptrdiff_t>(4 * i + 4));
            appendVehicleAnswer(m, out);
        }
        // The five answer frames together count as a single vehicle message for the quiet-after
        // fault.
        ++m_vehicleMessages;
        return;
    }
    if (mode != 0x01)
        return;
    // The engine moves on before the PID is looked at, so a mode 1 request for an unlisted PID
    // still advances it by kSecondsPerRequest.
    runEngine();
    const SimVehicle& v = m_vehicle;
    // Unlisted PIDs get no answer and do not count toward quiet-after.
    switch (pid) {
    case 0x03:
        // Bank 2 has no fuel system of its own.
        answerWith({v.fuelStatus, 0x00});
        break;
    case 0x04:
        answerWith({v.load});
        break;
    case 0x05:
        answerWith({v.coolant});
        break;
    case 0x06:
        answerWith({v.shortTrim});
        break;
    case 0x07:
        answerWith({v.longTrim});
        break;
    case 0x0C:
        // Two-byte values go out high byte first: the default 0x1AF8 is sent as 1A F8.
        answerWith({static_cast<std::uint8_t>(v.engineSpeed >> 8),
                    static_cast<std::uint8_t>(v.engineSpeed & 0xFF)});
        break;
    case 0x0D:
        answerWith({v.speed});
        break;
    case 0x0F:
        answerWith({v.intakeAir});
        break;
    case 0x10:
        answerWith({static_cast<std::uint8_t>(v.airflow >> 8),
                    static_cast<std::uint8_t>(v.airflow & 0xFF)});
        break;
    case 0x11:
        answerWith({v.throttle});
        break;
    case 0x13:
        answerWith({v.oxygenSensors});
        break;
    case 0x1C:
        answerWith({v.obdRequirements});
        break;
    default:
        break;
    }
}

// Without an attached engine the fields keep whatever the caller set through vehicle(); with one,
// only the ten live values are replaced, and the VIN, OBD requirements, oxygen sensors and power
// flag stay as set.
void SimCable::runEngine() {
    if (!m_engine)
        return;
    m_engine->advance(kSecondsPerRequest);
    const enginesim::J1979Values e = m_engine->j1979();
    SimVehicle& v = m_vehicle;
    v.fuelStatus = e.fuelStatus;
    v.load = e.load;
    v.coolant = e.coolant;
    v.shortTrim = e.shortTrim;
    v.longTrim = e.longTrim;
    v.engineSpeed = e.engineSpeed;
    v.speed = e.speed;
    v.intakeAir = e.intakeAir;
    v.airflow = e.airflow;
    v.throttle = e.throttle;
}

} // namespace calvane::devsim
