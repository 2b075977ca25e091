#pragma once

#include "devices/SerialLink.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvane {

// Device codes: the first byte of an identification reply.
inline constexpr int kCodeTrel1 = 2;
inline constexpr int kCodeZelt1 = 5;
inline constexpr int kCodeVarno = 10;
inline constexpr int kCodeVarno2 = 20;

struct DeviceKind {
    int code;
    std::string_view name;      // as the attached-devices list shows it
    std::string_view portValue; // value in the device key's Configuration section
};

// The four known devices, TREL1, ZELT1, VARNO, VARNO 2.0; nullptr for any other code.
const DeviceKind* findDeviceKind(int code);

// Identification reply: device code, version byte, version character.
using DeviceIdent = std::array<std::uint8_t, 3>;

// The low 8 bits of the sum of the bytes: the last byte of every device frame.
std::uint8_t FrameChecksum(std::span<const std::uint8_t> bytes);

// The queue sizes a port is opened with: a VARNO's channel and the searches for an emulator or
// programmer take the large ones; the start-up search, a VARNO 2.0 and a ZELT1 the small ones.
inline constexpr QueueSizes kLargeQueues{8192, 8192};
inline constexpr QueueSizes kSmallQueues{4096, 2048};

// Time-outs of the identification read: operations and scans wait 200 ms, the start-up
// search 300 ms. The speed switch reply is awaited 200 ms.
inline constexpr int kIdentifyTimeoutMs = 200;
inline constexpr int kStartupIdentifyTimeoutMs = 300;
inline constexpr int kSpeedSwitchTimeoutMs = 200;

// Sends "VV" and reads the three-byte answer. Nothing when fewer than three bytes came.
// Bytes left over from an earlier exchange are dropped first, so they cannot pass for an
// answer.
std::optional<DeviceIdent> IdentifyDevice(SerialLink& link, int timeoutMs);

// Moves a device found at 115200 baud to 921600: sends 'S' 0x00 'S', reads one reply byte
// (its value is not checked), then sets the host's side to 921600. False when the port
// refuses the new speed.
bool SwitchSpeed(SerialLink& link);

// "VARNO 2.0 v20.1.A": the shown name, then " v%d.%d.%c" of the code, the version byte and
// the version character.
std::string deviceText(const DeviceKind& kind, const DeviceIdent& ident);

} // namespace calvane
