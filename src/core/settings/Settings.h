#pragma once

#include "SettingsStore.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace calvane {

// Typed access to both keys. A missing value reads as the table's default (values not in
// the table as "", 0, false); reading never writes anything back. Nothing is cached: each
// call goes to the store, so another writer's change is seen at once.
class Settings {
public:
    // The program folder resolves the default of DefinitionFileName.
    Settings(SettingsStore& store, std::filesystem::path programFolder);

    std::string readText(SettingsKey key, std::string_view section, std::string_view name) const;
    // The text parsed C-style: leading digits count, a non-number reads as 0, values past
    // the range of int saturate.
    int readInt(SettingsKey key, std::string_view section, std::string_view name) const;
    bool readBool(SettingsKey key, std::string_view section, std::string_view name) const;

    Status writeText(SettingsKey key, std::string_view section, std::string_view name,
                     std::string_view value);
    Status writeInt(SettingsKey key, std::string_view section, std::string_view name, int value);
    Status writeBool(SettingsKey key, std::string_view section, std::string_view name, bool value);

    // The default text of a value, "" when it is not in the table.
    std::string defaultText(SettingsKey key, std::string_view section, std::string_view name) const;

    int byteConfigMain() const;
    int byteConfigDevice() const;
    int numHistoryFiles() const;
    int deviceWriteDelay() const;
    std::string definitionFileName() const;
    int gridBinWidth() const;
    int gridDefWidth() const;
    // The data editor's tag tree width; a value below kMinTagTreeWidth (a collapsed tree, or
    // text that is not a number) reads as the default.
    static constexpr int kMinTagTreeWidth = 40;
    int tagTreeWidth() const;
    Status setTagTreeWidth(int width);
    // Whether the data editor sets the EEC checksum's correction word after every edit.
    bool keepChecksum() const;
    // Whether the program searches the ports for devices as it starts (SearchAtStartup).
    bool searchAtStartup() const;
    // device is "VARNO", "VARNO2.0", "ZELT1" or "TREL1".
    std::string devicePort(std::string_view device) const;

    const std::filesystem::path& programFolder() const { return m_programFolder; }

private:
    SettingsStore& m_store;
    std::filesystem::path m_programFolder;
};

} // namespace calvane
