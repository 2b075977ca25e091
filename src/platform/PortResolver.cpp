/*
 * Maps port names such as "COM3" to device paths and probes which of them open now. deviceFor
 * returns the name itself on Windows; elsewhere it takes the number after "COM" and looks it up in
 * CALVANE_PORTS, then the settings, then the sorted serial devices under /dev. The openable
 * functions walk names from 1 to max and keep those whose device opens for reading and writing.
 */
#include "PortResolver.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <algorithm>

namespace calvane {

namespace {

// The prefix test ignores case, so "com4" gives 4; a name without a valid number after the prefix
// gives 0, which deviceFor treats as no port.
int portNumber(const QString& portName) {
    if (!portName.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int n = portName.mid(3).toInt(&ok);
    return ok ? n : 0;
}

QStringList systemSerialDevices() {
    QStringList devices;
    const QDir dev(QStringLiteral("/dev"));
    // Each pattern's names are sorted on their own and appended in this order, so with ttyUSB0 and
    // ttyS0 present COM1 is ttyUSB0 and COM2 ttyS0; QDir::System is needed to list device files.
    for (const char* pattern : {"ttyUSB*", "ttyACM*", "ttyS*"}) {
        QStringList names = dev.entryList({QString::fromLatin1(pattern)}, QDir::System);
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            // ttyS2 before ttyS10
            if (a.size() != b.size())
                return a.size() < b.size();
            return a < b;
        });
        for (const QString& name : names)
            devices << dev.filePath(name);
    }
    return devices;
}

// Opening and closing at once tests access without holding the port; ExistingOnly keeps a missing
// path from being created.
bool opens(const QString& device) {
    if (device.isEmpty())
        return false;
    QFile file(device);
    const bool ok = file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly |
                              QIODevice::Unbuffered);
    file.close();
    return ok;
}

} // namespace

QString PortResolver::deviceFor(const QString& portName) {
#ifdef Q_OS_WIN
    return portName;
#else
    const int n = portNumber(portName);
    if (n < 1)
        return {};
    const QString listed = qEnvironmentVariable("CALVANE_PORTS");
    if (!listed.isEmpty()) {
        const QStringList devices = listed.split(',', Qt::SkipEmptyParts);
        // n counts from 1: "COM2" with "/dev/a,/dev/b" gives "/dev/b"; a number past the list
        // gives empty text without trying the settings or /dev.
        return n <= devices.size() ? devices[n - 1].trimmed() : QString();
    }
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Calvane"),
                       QStringLiteral("Calvane"));
    const QString configured = settings.value(QStringLiteral("Ports/COM%1").arg(n)).toString();
    if (!configured.isEmpty())
        return configured;
    const QStringList devices = systemSerialDevices();
    return n <= devices.size() ? devices[n - 1] : QString();
#endif
}

QStringList PortResolver::openablePorts(int max) {
    QStringList names;
    for (int n = 1; n <= max; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        if (opens(deviceFor(name)))
            names << name;
    }
    return names;
}

QStringList PortResolver::openableParallelPorts(int max) {
    QStringList names;
#ifdef Q_OS_WIN
    for (int n = 1; n <= max; ++n) {
        const QString name = QStringLiteral("LPT%1").arg(n);
        // The "\\.\" prefix is the Windows device namespace form that opens a port by name.
        if (opens(QStringLiteral("\\\\.\\") + name))
            names << name;
    }
#else
    Q_UNUSED(max);
#endif
    return names;
}

} // namespace calvane
