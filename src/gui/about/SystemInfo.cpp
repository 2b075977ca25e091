/*
 * Builds the about box's system line: on Windows it uses the kernel's own version query, formatted
 * by platform id. Elsewhere, or when that query fails, it uses Qt's product name, kernel type and
 * version, and CPU architecture.
 */
#include "SystemInfo.h"

#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace calvane {

QString windowsVersionText(const WindowsVersion& v) {
    // Platform ids 0 and 1 get their own lines; any other value, including NT's 2, takes the NT
    // format, so major 5, minor 1, build 2600 gives "Windows NT 5.1 (Build 2600: …)".
    switch (v.platformId) {
    case 0:
        return QStringLiteral("Windows 3.1");
    case 1:
        // 9x keeps the build number in the low word only.
        return QStringLiteral("Windows 95 %1 %2").arg(v.build & 0xFFFF).arg(v.servicePack);
    default:
        return QStringLiteral("Windows NT %1.%2 (Build %3: %4)")
            .arg(v.major)
            .arg(v.minor)
            .arg(v.build)
            .arg(v.servicePack);
    }
}

#ifdef Q_OS_WIN
namespace {
// GetVersionEx reports an old version to programs without a compatibility manifest;
// the kernel's own query does not.
bool queryWindowsVersion(WindowsVersion& out) {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    // ntdll is only looked up, not loaded, and RtlGetVersion is found by name at run time; any
    // failed step returns false and leaves out untouched, so systemInfoText falls back to
    // QSysInfo.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll)
        return false;
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(GetProcAddress(ntdll, "RtlGetVersion"));
    if (!rtlGetVersion)
        return false;
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    // Any non-zero status from the query counts as failure.
    if (rtlGetVersion(&info) != 0)
        return false;
    out.platformId = info.dwPlatformId;
    out.major = info.dwMajorVersion;
    out.minor = info.dwMinorVersion;
    out.build = info.dwBuildNumber;
    out.servicePack = QString::fromWCharArray(info.szCSDVersion);
    return true;
}
} // namespace
#endif

QString systemInfoText() {
#ifdef Q_OS_WIN
    WindowsVersion version;
    if (queryWindowsVersion(version))
        return windowsVersionText(version);
#endif
    return QStringLiteral("%1, %2 %3, %4")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture());
}

} // namespace calvane
