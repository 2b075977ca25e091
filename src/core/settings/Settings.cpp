/*
 * Reads and writes typed settings through the store, and falls back to the settings table's
 * defaults when the store has no value. Every integer and boolean read passes through readText,
 * and every write ends in writeText, so all values are kept as text. The named getters only fix
 * the key, section and name.
 */
#include "Settings.h"

#include "SettingsTable.h"
#include "util/Format.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace calvane {

Settings::Settings(SettingsStore& store, std::filesystem::path programFolder)
    : m_store(store), m_programFolder(std::move(programFolder)) {}

std::string Settings::defaultText(SettingsKey key, std::string_view section,
                                  std::string_view name) const {
    const SettingDef* def = findSetting(key, section, name);
    return def ? resolveDefault(*def, m_programFolder) : std::string();
}

std::string Settings::readText(SettingsKey key, std::string_view section,
                               std::string_view name) const {
    // A stored value wins even when it is empty; only a missing value takes the default.
    if (std::optional<std::string> stored = m_store.read(key, section, name))
        return std::move(*stored);
    return defaultText(key, section, name);
}

int Settings::readInt(SettingsKey key, std::string_view section, std::string_view name) const {
    const long value = scanInt(readText(key, section, name));
    // scanInt yields a long, which is clamped so that a value beyond int saturates at INT_MIN or
    // INT_MAX.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

bool Settings::readBool(SettingsKey key, std::string_view section, std::string_view name) const {
    // Any non-zero number is true: "2" and "-1" read as true, and text that is not a number reads
    // as false.
    return readInt(key, section, name) != 0;
}

Status Settings::writeText(SettingsKey key, std::string_view section, std::string_view name,
                           std::string_view value) {
    return m_store.write(key, section, name, value);
}

Status Settings::writeInt(SettingsKey key, std::string_view section, std::string_view name,
                          int value) {
    return writeText(key, section, name, std::to_string(value));
}

Status Settings::writeBool(SettingsKey key, std::string_view section, std::string_view name,
                           bool value) {
    return writeText(key, section, name, value ? "1" : "0");
}

int Settings::byteConfigMain() const {
    return readInt(SettingsKey::Main, kConfigurationSection, "ByteConfig");
}

int Settings::byteConfigDevice() const {
    // This has the same value name as byteConfigMain but is read from the Device key; the two keys
    // never share a value.
    return readInt(SettingsKey::Device, kConfigurationSection, "ByteConfig");
}

int Settings::numHistoryFiles() const {
    return readInt(SettingsKey::Main, kConfigurationSection, "NumHistoryFiles");
}

int Settings::deviceWriteDelay() const {
    return readInt(SettingsKey::Device, kConfigurationSection, "WriteDelay");
}

std::string Settings::definitionFileName() const {
    return readText(SettingsKey::Main, kBuildDefFilesSection, "DefinitionFileName");
}

int Settings::gridBinWidth() const {
    return readInt(SettingsKey::Main, kBuildDefFilesSection, "GridBinWidth");
}

int Settings::gridDefWidth() const {
    return readInt(SettingsKey::Main, kBuildDefFilesSection, "GridDefWidth");
}

int Settings::tagTreeWidth() const {
    const int width = readInt(SettingsKey::Main, kVexoViewSection, "TagTreeWidth");
    // A stored width below 40, such as "0", falls back to the table's default text rather than the
    // stored text. With the table's "220", this returns 220.
    if (width >= kMinTagTreeWidth)
        return width;
    return static_cast<int>(
        scanInt(defaultText(SettingsKey::Main, kVexoViewSection, "TagTreeWidth")));
}

Status Settings::setTagTreeWidth(int width) {
    return writeInt(SettingsKey::Main, kVexoViewSection, "TagTreeWidth", width);
}

bool Settings::keepChecksum() const {
    return readBool(SettingsKey::Main, kConfigurationSection, "KeepChecksum");
}

bool Settings::searchAtStartup() const {
    return readBool(SettingsKey::Main, kConfigurationSection, "SearchAtStartup");
}

std::string Settings::devicePort(std::string_view device) const {
    // The value name is "DevicePort" plus the device: "ZELT1" reads DevicePortZELT1 in the Device
    // key. A device not in the table defaults to "".
    return readText(SettingsKey::Device, kConfigurationSection,
                    std::string("DevicePort").append(device));
}

} // namespace calvane
