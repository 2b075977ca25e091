#pragma once

// The OBD-II cable's framed commands and what is taken from its replies, as pure functions.
// A frame is 01, the count of parameter bytes after the command byte, the command (in a reply
// with bit 7 set), the parameters (for a vehicle message followed by the message bytes) and
// the low 8 bits of the sum of everything before it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace calvane::datalog {

using Bytes = std::vector<std::uint8_t>;

// Command bytes.
inline constexpr std::uint8_t kCmdFirmwareVersion = 0x00;
inline constexpr std::uint8_t kCmdModelNumber = 0x02;
inline constexpr std::uint8_t kCmdCurrentProtocol = 0x03;
inline constexpr std::uint8_t kCmdSerialNumber = 0x04;
inline constexpr std::uint8_t kCmdSetSpeed = 0x07;
inline constexpr std::uint8_t kCmdSupportedProtocols = 0x13;
inline constexpr std::uint8_t kCmdSetProtocol = 0x23;
inline constexpr std::uint8_t kCmdVehiclePower = 0x31;
inline constexpr std::uint8_t kCmdVehicleMessage = 0x40;
// A reply carries its command with this bit set.
inline constexpr std::uint8_t kReplyBit = 0x80;

// Protocols the driver sets: J1850 VPW (GM) and J1850 PWM (Ford).
inline constexpr int kProtocolVpw = 1;
inline constexpr int kProtocolPwm = 2;

// The J1850 header of a functional request from the tester to the engine computer.
inline constexpr std::array<std::uint8_t, 3> kRequestHeader{0x61, 0x6A, 0xF1};

// 01, parameters.size(), command, parameters, checksum.
Bytes commandFrame(std::uint8_t command, std::span<const std::uint8_t> parameters);
// A command without parameters is sent with one parameter byte 0: "01 01 02 00 04".
Bytes simpleCommandFrame(std::uint8_t command);
// 01 01 40 L, the L message bytes, checksum.
Bytes vehicleMessageFrame(std::span<const std::uint8_t> message);
// A J1979 request behind the tester header: 61 6A F1 mode pid.
Bytes obdRequestFrame(std::uint8_t mode, std::uint8_t pid);

// The speed code d of the set-speed frame (the divisor of 230400): 1, 2, 4, 6, 12 or 24 for
// 230400, 115200, 57600, 38400, 19200 and 9600 baud; any other speed is sent as 115200.
std::uint8_t speedCode(int baud);
// The baud rate a known speed code stands for (0 for an unknown code).
int speedOfCode(std::uint8_t code);
// "01 03 07 00 d 00 c".
Bytes setSpeedFrame(int baud);
// "01 02 23 p 00 c".
Bytes setProtocolFrame(int protocol);

// The text of a reply from byte 3 up to a zero byte (or the end of what came).
std::string replyText(std::span<const std::uint8_t> reply);
// "%d.%d.%d" of reply bytes 3, 4 and 5.
std::string firmwareText(std::span<const std::uint8_t> reply);

// The OBD requirement the vehicle was designed to (J1979 mode 1 PID 0x1C): "OBD-II
// (California ARB)", "OBD (Federal EPA)", "OBD and OBD-II", "OBD-I", "Not Intended to meet any
// OBD requirements", "EOBD (Europe)" for 1 to 6, else "Unknown".
std::string obdRequirementsText(std::uint8_t code);
// "B1S1=Present  " ... "B2S4=Present  " for each oxygen sensor bit set, in bit order; bit 3
// adds nothing.
std::string oxygenSensorsText(std::uint8_t mask);
// The 17 VIN characters of the mode 9 reply: byte 13, bytes 25-28, 40-43, 55-58, 70-73. Bytes
// that did not come read as 0 and end the text there.
std::string vinFromReply(std::span<const std::uint8_t> reply);

// Cable models: a serial cable answers with "LDV6S" in its model text, a USB cable with
// "LDV6U" or "ATUSB".
enum class CableKind { None, Serial, Usb };
CableKind cableKindOf(const std::string& modelText);

} // namespace calvane::datalog
