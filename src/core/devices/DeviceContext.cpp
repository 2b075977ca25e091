/*
 * Routes a device operation's message lines, status and progress to an optional sink, and reads
 * the delays and the verify flag from the settings. After each line, status or progress update it
 * lets pending events run. The sink, the directory and the pump may each be absent, in which case
 * their calls do nothing.
 */
#include "devices/DeviceContext.h"

#include "settings/Settings.h"

namespace calvane {

DeviceContext::DeviceContext(SerialLinkFactory& links, Settings& settings, DeviceClock& clock,
                             DeviceMessageSink* messages, ChannelDirectory* directory)
    : m_links(links), m_settings(settings), m_clock(clock), m_messages(messages),
      m_directory(directory) {}

void DeviceContext::pumpEvents() {
    if (m_pump)
        m_pump();
}

void DeviceContext::report(std::string_view text) {
    if (m_messages)
        m_messages->addLine(TimeStampPrefix(m_clock.localTime()) + std::string(text));
    // Events run even when there is no sink, so the pump still gets its turn when messages go
    // nowhere.
    pumpEvents();
}

void DeviceContext::showWindow() {
    if (m_messages)
        m_messages->showWindow();
}

void DeviceContext::setStatus(const std::string& text) {
    if (m_messages)
        m_messages->setStatus(text);
    pumpEvents();
}

void DeviceContext::setProgress(int done, int total) {
    if (m_messages)
        m_messages->setProgress(done, total);
    pumpEvents();
}

std::string DeviceContext::notFoundText(std::string_view text) const {
    if (m_portsInUse.empty())
        return std::string(text);
    return m_portsInUse.front() + " is in use by another program";
}

int DeviceContext::writeDelayMs() const {
    return m_settings.deviceWriteDelay();
}

int DeviceContext::readDelayMs() const {
    // This value is read from the main settings key, unlike VerifyAfterLoad, which is read from
    // the device key.
    return m_settings.readInt(SettingsKey::Main, kConfigurationSection, "ReadDelay");
}

bool DeviceContext::verifyAfterLoad() const {
    return m_settings.readBool(SettingsKey::Device, kConfigurationSection, "VerifyAfterLoad");
}

} // namespace calvane
