#pragma once

#include "util/Status.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvane {

// The two registry keys. They are independent: nothing copies a value from one to the
// other, even where the value names are the same (WriteDelay, ByteConfig).
enum class SettingsKey { Main, Device };

// "Software\Marrowick\Calvane" or "Software\Calvane".
std::string_view settingsKeyName(SettingsKey key);

// The organisation/application pair under which a QSettings store keeps the key.
struct QtSettingsName {
    std::string_view organization;
    std::string_view application;
};
QtSettingsName qtSettingsName(SettingsKey key);

// Sections are named as in the registry ("BuildDEF\Files"). QSettings only splits groups at
// '/', so a backslash left in would create one group literally named "BuildDEF\Files".
std::string qtGroupPath(std::string_view section);

inline constexpr std::string_view kConfigurationSection = "Configuration";
inline constexpr std::string_view kVexoViewSection = "VexoView";
inline constexpr std::string_view kBuildDefFilesSection = "BuildDEF\\Files";

// Values are strings as written. A store holds nothing open between calls and caches
// nothing, so every read sees the latest write, whoever made it.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // nullopt when the value does not exist.
    virtual std::optional<std::string> read(SettingsKey key, std::string_view section,
                                            std::string_view name) const = 0;
    virtual Status write(SettingsKey key, std::string_view section, std::string_view name,
                         std::string_view value) = 0;
};

} // namespace calvane
