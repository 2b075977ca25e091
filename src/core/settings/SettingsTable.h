#pragma once

#include "SettingsStore.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace calvane {

enum class SettingType { Integer, Text, Boolean };

// One value of either key with its default. Booleans default to "0" or "1", integers to
// their decimal text.
struct SettingDef {
    SettingsKey key;
    std::string_view section;
    std::string_view name;
    SettingType type;
    std::string_view defaultText;
    // objectName of the Setup window field that shows the value; empty when none does.
    std::string_view field;
    // The default is a file in the program's folder (defaultText is its name), known only
    // at run time.
    bool defaultInProgramFolder = false;
};

// Every value of both keys, main key first, in the order the Setup window is laid out.
std::span<const SettingDef> settingsTable();

// nullptr when the value is not in the table. Names are matched exactly.
const SettingDef* findSetting(SettingsKey key, std::string_view section, std::string_view name);

// The default as text, with a program-folder default resolved against programFolder.
std::string resolveDefault(const SettingDef& def, const std::filesystem::path& programFolder);

} // namespace calvane
