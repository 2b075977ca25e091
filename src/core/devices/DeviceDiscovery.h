#pragma once

#include "devices/DeviceContext.h"
#include "devices/DeviceProtocol.h"

#include <string>
#include <vector>

namespace calvane {

// Opens the channel of device code 5 (ZELT1, programmer channel), 10 (VARNO) or 20
// (VARNO 2.0, both emulator channel) on the port stored for it in the device key, at 921600
// baud, and identifies it. True when that device answered (its flag is then set and the
// channel stays open), or when its flag was already set. A port name that names no port, a
// port that cannot be opened, or any other answer gives false with the channel closed.
bool OpenDeviceFromRegistry(DeviceContext& context, DeviceChannels& channels, int code);

// Searches COM1..COM35 at 921600 then at 115200 baud for a VARNO or VARNO 2.0 (ZELT1) and
// keeps the first that answers: a device found at 115200 is switched to 921600, its port is
// stored in the device key, its flag set and the channel left open. False after 70 attempts,
// and at once (without searching) when the channel's flag is already set.
bool ScanForEmulator(DeviceContext& context, DeviceChannels& channels);
bool ScanForProgrammer(DeviceContext& context, DeviceChannels& channels);

// The "ATTACHED DEVICES" list.
class StartupSearchView {
public:
    virtual ~StartupSearchView() = default;
    virtual void clear() = 0;
    virtual void addLine(const std::string& line) = 0;
    // Asked while the search runs; true ends it once the ports being tried are done
    // ("CONTINUE" while searching).
    virtual bool stopRequested() { return false; }
};

struct FoundDevice {
    int code = 0;
    DeviceIdent ident{};
    int portIndex = -1;
    int baud = 0;     // the speed it answered at (it is left at 921600)
    std::string text; // "VARNO 2.0 v20.1.A"
    bool operator==(const FoundDevice&) const = default;
};

// Tries every port at both speeds and lists each known device that answers ("Found: " +
// device text + " " + port name) as soon as it does, storing its port in the device key and
// leaving it at 921600 baud; no port stays open. Several devices are found in one pass. Up to
// `concurrency` ports are tried at once on threads of their own (each port is its own device,
// so a search of ports that never answer takes one port's time, not 35 of them); 1 tries them
// one at a time. Events run and the view is asked whether to stop on the calling thread, which
// also does all listing and storing. Ends with "...search complete" or the four "No devices
// were found" lines, unless the view asked to stop. Returns the devices found in the order a
// search of one port at a time finds them: those at 921600 baud first, each speed from COM1
// upwards.
std::vector<FoundDevice> StartupDeviceSearch(DeviceContext& context, StartupSearchView& view,
                                             int concurrency = kPortCount);

} // namespace calvane
