/*
 * Builds the cable's command frames and takes text out of its replies. Every frame is built by
 * commandFrame or vehicleMessageFrame and ends with FrameChecksum over all its earlier bytes.
 * Reply readers index bytes by position, and byteAt reads bytes that did not come as 0.
 */
#include "datalog/CableFrames.h"

#include "devices/DeviceProtocol.h"
#include "util/Format.h"

namespace calvane::datalog {

namespace {

void appendChecksum(Bytes& frame) {
    // The checksum must be appended last, because it covers every byte already in the frame.
    frame.push_back(FrameChecksum(frame));
}

struct SpeedCode {
    int baud;
    std::uint8_t code;
};

// Each code is 230400 divided by its baud rate. speedCode and speedOfCode search this one table in
// opposite directions.
constexpr SpeedCode kSpeedCodes[] = {{230400, 1}, {115200, 2}, {57600, 4},
                                     {38400, 6},  {19200, 12}, {9600, 24}};

std::uint8_t byteAt(std::span<const std::uint8_t> reply, std::size_t i) {
    // A short reply reads as zero past its end instead of being indexed out of range.
    return i < reply.size() ? reply[i] : 0;
}

} // namespace

Bytes commandFrame(std::uint8_t command, std::span<const std::uint8_t> parameters) {
    // The second byte counts the parameter bytes. Example: parameters 00 0C 00 give 01 03, the
    // command, 00 0C 00 and then the checksum.
    Bytes frame{0x01, static_cast<std::uint8_t>(parameters.size()), command};
    frame.insert(frame.end(), parameters.begin(), parameters.end());
    appendChecksum(frame);
    return frame;
}

Bytes simpleCommandFrame(std::uint8_t command) {
    static constexpr std::uint8_t kNoParameter[] = {0x00};
    return commandFrame(command, kNoParameter);
}

Bytes vehicleMessageFrame(std::span<const std::uint8_t> message) {
    // The length L is the one parameter byte, so the count stays 01 while the L message bytes
    // follow it.
    Bytes frame{0x01, 0x01, kCmdVehicleMessage, static_cast<std::uint8_t>(message.size())};
    frame.insert(frame.end(), message.begin(), message.end());
    appendChecksum(frame);
    return frame;
}

Bytes obdRequestFrame(std::uint8_t mode, std::uint8_t pid) {
    const std::uint8_t message[] = {kRequestHeader[0], kRequestHeader[1], kRequestHeader[2], mode,
                                    pid};
    return vehicleMessageFrame(message);
}

std::uint8_t speedCode(int baud) {
    for (const SpeedCode& s : kSpeedCodes)
        if (s.baud == baud)
            return s.code;
    // A rate not in the table falls back to code 2, which is 115200 baud.
    return 2;
}

int speedOfCode(std::uint8_t code) {
    for (const SpeedCode& s : kSpeedCodes)
        if (s.code == code)
            return s.baud;
    return 0;
}

Bytes setSpeedFrame(int baud) {
    const std::uint8_t parameters[] = {0x00, speedCode(baud), 0x00};
    return commandFrame(kCmdSetSpeed, parameters);
}

Bytes setProtocolFrame(int protocol) {
    const std::uint8_t parameters[] = {static_cast<std::uint8_t>(protocol), 0x00};
    return commandFrame(kCmdSetProtocol, parameters);
}

std::string replyText(std::span<const std::uint8_t> reply) {
    std::string text;
    // Bytes 0 to 2 are the frame's start byte, its count and its command, so the text begins at
    // byte 3.
    for (std::size_t i = 3; i < reply.size() && reply[i] != 0; ++i)
        text.push_back(static_cast<char>(reply[i]));
    return text;
}

std::string firmwareText(std::span<const std::uint8_t> reply) {
    return strprintf("%d.%d.%d", byteAt(reply, 3), byteAt(reply, 4), byteAt(reply, 5));
}

std::string obdRequirementsText(std::uint8_t code) {
    switch (code) {
    case 1:
        return "OBD-II (California ARB)";
    case 2:
        return "OBD (Federal EPA)";
    case 3:
        return "OBD and OBD-II";
    case 4:
        return "OBD-I";
    case 5:
        return "Not Intended to meet any OBD requirements";
    case 6:
        return "EOBD (Europe)";
    default:
        return "Unknown";
    }
}

std::string oxygenSensorsText(std::uint8_t mask) {
    static constexpr const char* kSensors[8] = {
        "B1S1=Present  ", "B1S2=Present  ", "B1S3=Present  ", "",
        "B2S1=Present  ", "B2S2=Present  ", "B2S3=Present  ", "B2S4=Present  "};
    std::string text;
    for (int bit = 0; bit < 8; ++bit)
        if (mask & (1u << bit))
            text += kSensors[bit];
    return text;
}

std::string vinFromReply(std::span<const std::uint8_t> reply) {
    static constexpr std::size_t kPositions[] = {13, 25, 26, 27, 28, 40, 41, 42, 43,
                                                 55, 56, 57, 58, 70, 71, 72, 73};
    std::string vin;
    for (std::size_t position : kPositions) {
        const std::uint8_t c = byteAt(reply, position);
        // A zero byte ends the VIN early, and so does any position past the end of a short reply,
        // since byteAt reads it as 0.
        if (c == 0)
            break;
        vin.push_back(static_cast<char>(c));
    }
    return vin;
}

CableKind cableKindOf(const std::string& modelText) {
    // The USB models are tested first, so a text naming both a USB and a serial model counts as
    // USB.
    if (modelText.find("LDV6U") != std::string::npos ||
        modelText.find("ATUSB") != std::string::npos)
        return CableKind::Usb;
    if (modelText.find("LDV6S") != std::string::npos)
        return CableKind::Serial;
    return CableKind::None;
}

} // namespace calvane::datalog
