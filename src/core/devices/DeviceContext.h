#pragma once

#include "devices/DeviceChannel.h"
#include "devices/DeviceClock.h"
#include "devices/SerialLink.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

class Settings;

// Where device operations report: a data editor's device message window in the program, the
// standard output of the command-line tool, a recorder in tests.
class DeviceMessageSink {
public:
    virtual ~DeviceMessageSink() = default;
    // Shows the window if it is hidden ("show the message window").
    virtual void showWindow() {}
    // Appends one line; it already carries its "%02d:%02d:%02d:%03d " time stamp. Adding a
    // line also shows a hidden window.
    virtual void addLine(const std::string& line) = 0;
    // The window's status line.
    virtual void setStatus(const std::string& /*text*/) {}
    // Progress of a load: done of total frames sent.
    virtual void setProgress(int /*done*/, int /*total*/) {}
};

// Everything a device operation of one window reaches out to. The references must outlive
// the context.
//
// Operations run on the caller's thread and call pumpEvents at their chosen points: after
// every message line and progress update, after every frame of a bank transfer, and after
// every port tried by the start-up search. A window passes a function that lets pending
// events run, so it stays painted; it must not start another device operation meanwhile
// (disable the window's device actions while one runs).
class DeviceContext {
public:
    DeviceContext(SerialLinkFactory& links, Settings& settings, DeviceClock& clock,
                  DeviceMessageSink* messages = nullptr, ChannelDirectory* directory = nullptr);

    SerialLinkFactory& links() { return m_links; }
    Settings& settings() { return m_settings; }
    DeviceClock& clock() { return m_clock; }
    // The channels of every window; when none was given, operations only see the window's
    // own channels.
    ChannelDirectory* directory() { return m_directory; }

    void setPumpEvents(std::function<void()> pump) { m_pump = std::move(pump); }
    void pumpEvents();

    // A time-stamped line in the message window, then pending events run.
    void report(std::string_view text);
    void showWindow();
    void setStatus(const std::string& text);
    void setProgress(int done, int total);

    // The device key's WriteDelay: the time-out of every write acknowledgement.
    int writeDelayMs() const;
    // The Setup window's read delay: the time-out of a bank block read.
    int readDelayMs() const;
    // Ports that the search for a device found held by another program (their labels), so
    // that "not found" can say which port was in use instead. Cleared when a search starts.
    void clearPortsInUse() { m_portsInUse.clear(); }
    void notePortInUse(std::string label) { m_portsInUse.push_back(std::move(label)); }
    // text, or "COM1 (/dev/ttyUSB0) is in use by another program" when the search met a port
    // held by another program (the first such port).
    std::string notFoundText(std::string_view text) const;

    // What a bank utility says when no emulator is enabled: "Varno Not Enabled.  Click Enable."
    // in a window; the command line, which has nothing to click, says what to run instead.
    const std::string& notEnabledText() const { return m_notEnabled; }
    void setNotEnabledText(std::string text) { m_notEnabled = std::move(text); }

    // Whether a load is read back and compared with the image (device key VerifyAfterLoad).
    bool verifyAfterLoad() const;

private:
    SerialLinkFactory& m_links;
    Settings& m_settings;
    DeviceClock& m_clock;
    DeviceMessageSink* m_messages;
    ChannelDirectory* m_directory;
    std::function<void()> m_pump;
    std::vector<std::string> m_portsInUse;
    std::string m_notEnabled = "Varno Not Enabled.  Click Enable.";
};

} // namespace calvane
