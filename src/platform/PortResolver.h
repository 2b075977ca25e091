#pragma once

#include <QString>
#include <QStringList>

namespace calvane {

// Port index i is the port named "COM" + (i + 1). On Windows that name is the device; here
// the i-th entry of CALVANE_PORTS (comma-separated device paths) when set, else the
// "Ports" group of the device settings (COM1=/dev/ttyUSB0), else the system's serial
// devices in a stable order.
class PortResolver {
public:
    // The device behind "COMn" (n from 1), or an empty text when there is none.
    static QString deviceFor(const QString& portName);
    // The names "COM1".."COMmax" whose device opens for reading and writing now.
    static QStringList openablePorts(int max);
    // The same for "LPT1".."LPTmax" (parallel ports exist only on Windows).
    static QStringList openableParallelPorts(int max);
};

} // namespace calvane
