#pragma once

#include <QString>

namespace calvane {

// What Windows reports about itself, as its version query returns it.
struct WindowsVersion {
    unsigned platformId = 0; // 0 Win32s, 1 Windows 9x, 2 NT
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    QString servicePack;
};

// The about box's line for a Windows version ("Windows NT 5.1 (Build 2600: Service Pack 2)").
QString windowsVersionText(const WindowsVersion& version);

// The about box's line for the system it runs on: the Windows line on Windows, elsewhere
// the product name, kernel and processor architecture.
QString systemInfoText();

} // namespace calvane
