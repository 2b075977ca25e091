#pragma once

#include "settings/SettingsStore.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace calvane {

// The user's configuration folder as QSettings finds it on Linux: XDG_CONFIG_HOME when set
// (taken relative to the home folder when it is not absolute), else ~/.config.
std::filesystem::path userConfigFolder();

// Both settings keys in the INI files that QSettings (native format, user scope) keeps on
// Linux: <config>/Marrowick/Calvane.conf and <config>/Calvane/Calvane.conf, in Qt's syntax
// (first group as the [section], deeper groups joined with '\' in the key, Qt's escapes and
// quotes in values), so a value written by either side is read by the other. A write
// rewrites the whole file under Qt's lock file, keeping every other value as it was.
//
// The command-line tool uses this instead of QSettings because it links no Qt.
class IniSettingsStore : public SettingsStore {
public:
    explicit IniSettingsStore(std::filesystem::path configFolder = userConfigFolder());

    std::optional<std::string> read(SettingsKey key, std::string_view section,
                                    std::string_view name) const override;
    Status write(SettingsKey key, std::string_view section, std::string_view name,
                 std::string_view value) override;

    // The values directly in one group of a key ("Ports"), in file order.
    std::vector<std::pair<std::string, std::string>> group(SettingsKey key,
                                                           std::string_view section) const;

    std::filesystem::path fileOf(SettingsKey key) const;

private:
    std::filesystem::path m_folder;
};

// Qt's INI escapes, exposed for tests.
namespace ini {
// A value as QSettings writes a text: '\' and '"' escaped, control characters as \x, the whole
// in quotes when it holds ';', ',' or '=' or starts or ends with a blank; a leading '@' doubled.
std::string escapeValue(std::string_view text);
// The text of a stored value; several comma-separated items (a list, which only a hand-edited
// file holds) are joined with ", ". Nothing for Qt's "@Invalid()".
std::optional<std::string> unescapeValue(std::string_view raw);
// A key or section name: '/' as '\', characters other than letters, digits, '_', '-', '.'
// as %XX (%UXXXX above 0xFF).
std::string escapeKey(std::string_view key);
std::string unescapeKey(std::string_view key);
} // namespace ini

} // namespace calvane
