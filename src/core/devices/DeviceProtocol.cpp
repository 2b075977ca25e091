/*
 * Identifies attached devices over a SerialLink and keeps the table of known device kinds.
 * IdentifyDevice sends the query, SwitchSpeed raises the line speed, and FrameChecksum gives the
 * trailing byte that every emulator frame uses.
 */
#include "devices/DeviceProtocol.h"

#include "util/Format.h"

namespace calvane {

namespace {

constexpr DeviceKind kKinds[] = {
    {kCodeTrel1, "TREL1", "DevicePortTREL1"},
    {kCodeZelt1, "ZELT1", "DevicePortZELT1"},
    {kCodeVarno, "VARNO", "DevicePortVARNO"},
    {kCodeVarno2, "VARNO 2.0", "DevicePortVARNO2.0"},
};

} // namespace

const DeviceKind* findDeviceKind(int code) {
    // A linear search of the four entries; the returned pointer refers to the static table, so it
    // stays valid for the life of the program.
    for (const DeviceKind& kind : kKinds)
        if (kind.code == code)
            return &kind;
    return nullptr;
}

std::uint8_t FrameChecksum(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    // For 'B' 'R' 'R' the bytes are 0x42 + 0x52 + 0x52 = 0xE6, and any carry past 8 bits is
    // dropped.
    return static_cast<std::uint8_t>(sum & 0xFF);
}

std::optional<DeviceIdent> IdentifyDevice(SerialLink& link, int timeoutMs) {
    static constexpr std::uint8_t kQuery[] = {'V', 'V'};
    link.purge();
    link.write(kQuery);
    DeviceIdent reply{};
    if (link.read(reply, timeoutMs) != reply.size())
        return std::nullopt;
    return reply;
}

bool SwitchSpeed(SerialLink& link) {
    static constexpr std::uint8_t kSwitch[] = {'S', 0x00, 'S'};
    link.write(kSwitch);
    std::uint8_t reply[1];
    // The reply byte and its count are ignored, and the speed changes even when nothing came back.
    link.read(reply, kSpeedSwitchTimeoutMs);
    return link.setFormat(kBaud921600);
}

std::string deviceText(const DeviceKind& kind, const DeviceIdent& ident) {
    return std::string(kind.name) +
           strprintf(" v%d.%d.%c", ident[0], ident[1], static_cast<char>(ident[2]));
}

} // namespace calvane
