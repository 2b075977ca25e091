#pragma once

// The simulated OBD-II cable on a port of the scripted bus, with the driver that talks to it.

#include "datalog/TDatalog.h"
#include "devsim/SimCable.h"
#include "FakeDevices.h"

#include <vector>

namespace calvane::test {

struct CableRig {
    FakeClock clock;
    FakeSerialBus bus{clock};
    devsim::SimCable cable;
    datalog::TDatalog driver{bus, clock};

    // The cable on port index `port`; every port below it exists and holds nothing.
    CableRig(devsim::CableModel model, int port, int speed = 19200, devsim::CableFault fault = {})
        : cable(model, speed, fault) {
        for (int empty = 0; empty < port; ++empty)
            bus.port(empty);
        bus.port(port).respond = [this](std::span<const std::uint8_t> frame, int baud) {
            return cable.receive(frame, baud);
        };
    }

    // The speeds the host's side of a port was set to, in order.
    std::vector<int> formats(int port) const {
        std::vector<int> out;
        for (const WireEvent& e : bus.events())
            if (e.kind == WireEvent::Format && e.port == port)
                out.push_back(e.value);
        return out;
    }
};

} // namespace calvane::test
