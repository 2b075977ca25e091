#pragma once

#include "settings/SettingsStore.h"

#include <string>
#include <vector>

namespace calvane {

// Port index i is the port named "COM" + (i + 1); on Linux its device is the i-th entry of
// CALVANE_PORTS (comma-separated device paths) when that is set, else the device key's
// "Ports" group (COM1=/dev/ttyUSB0), else the i-th of the system's serial devices
// (ttyUSB*, ttyACM*, ttyS*, each in numeric order). The same rule as the editor's.
// Empty when there is none.
std::string deviceForPort(int portIndex, const SettingsStore& store);

// /dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS* in that order, ttyS2 before ttyS10.
std::vector<std::string> systemSerialDevices();

} // namespace calvane
