#include "SettingsTable.h"

namespace calvane {

namespace {

constexpr SettingsKey kMain = SettingsKey::Main;
constexpr SettingsKey kDevice = SettingsKey::Device;
constexpr SettingType kInt = SettingType::Integer;
constexpr SettingType kText = SettingType::Text;
constexpr SettingType kBool = SettingType::Boolean;

// Delays, history count and sensitivities are text: the Setup window stores whatever was
// typed, and readers parse it as an integer when they need it.
constexpr SettingDef kTable[] = {
    {kMain, kConfigurationSection, "ByteConfig", kInt, "1", "pcm_format"},
    {kMain, kConfigurationSection, "ScalarSens", kText, "8", "scalar_sens"},
    {kMain, kConfigurationSection, "TableSens", kText, "10", "table_sens"},
    {kMain, kConfigurationSection, "FunctionSens", kText, "10", "function_sens"},
    {kMain, kConfigurationSection, "EraseDelay", kText, "500", "erase_delay"},
    {kMain, kConfigurationSection, "ReadDelay", kText, "200", "read_delay"},
    {kMain, kConfigurationSection, "WriteDelay", kText, "200", "write_delay"},
    {kMain, kConfigurationSection, "NumHistoryFiles", kText, "10", "maxhist"},
    {kMain, kConfigurationSection, "HexEditorLink", kText,
     "C:\\Program Files\\BreakPoint Software\\Hex Workshop 4.0\\hworks32.exe", "hexeditorlnk"},
    {kMain, kConfigurationSection, "LogPort", kText, "COM1", "port1"},
    {kMain, kConfigurationSection, "TunerPort", kText, "COM1", "port2"},
    {kMain, kConfigurationSection, "Zelt1DevicePort", kText, "COM3", "zelt1port"},
    {kMain, kConfigurationSection, "ViewChangesAfterEdit", kBool, "1", "view_changes"},
    // Set the EEC checksum's correction word again after every edit of a bin whose checksum
    // was recognised when it was opened.
    {kMain, kConfigurationSection, "KeepChecksum", kBool, "1", "keep_checksum"},
    // Search every port for devices while the program starts; when off, a device is searched
    // for when an operation first needs it.
    {kMain, kConfigurationSection, "SearchAtStartup", kBool, "1", "startup_search"},
    {kMain, kVexoViewSection, "TableLevel1Color", kText, "00FFECEC", "tablel1"},
    {kMain, kVexoViewSection, "TableLevel2Color", kText, "00FFDFDF", "tablel2"},
    {kMain, kVexoViewSection, "TableLevel3Color", kText, "00FFCACA", "tablel3"},
    {kMain, kVexoViewSection, "TableLevel4Color", kText, "00FFD554", "tablel4"},
    {kMain, kVexoViewSection, "TableLevel5Color", kText, "00FFCACA", "tablel5"},
    {kMain, kVexoViewSection, "User1FColor", kText, "00E2FAE7", "user1_label"},
    {kMain, kVexoViewSection, "User2FColor", kText, "00D3D3D3", "user2_label"},
    // The width in pixels of the data editor's tag tree, as the user last left it.
    {kMain, kVexoViewSection, "TagTreeWidth", kInt, "220", ""},
    {kMain, kBuildDefFilesSection, "DefinitionFileName", kText, "eec_def.cfg", "", true},
    {kMain, kBuildDefFilesSection, "GridBinWidth", kInt, "289", ""},
    {kMain, kBuildDefFilesSection, "GridDefWidth", kInt, "289", ""},
    // The update server (ftp://, http(s):// or file:// and its folder) and its account: none
    // is built in. FTP uses passive mode unless UpdatePassiveFtp is "0".
    {kMain, kConfigurationSection, "UpdateServer", kText, "", ""},
    {kMain, kConfigurationSection, "UpdateUser", kText, "", ""},
    {kMain, kConfigurationSection, "UpdatePassword", kText, "", ""},
    {kMain, kConfigurationSection, "UpdatePassiveFtp", kBool, "1", ""},
    {kDevice, kConfigurationSection, "DevicePortVARNO", kText, "COM5", ""},
    {kDevice, kConfigurationSection, "DevicePortVARNO2.0", kText, "COM5", ""},
    {kDevice, kConfigurationSection, "DevicePortZELT1", kText, "COM5", ""},
    {kDevice, kConfigurationSection, "DevicePortTREL1", kText, "COM5", ""},
    {kDevice, kConfigurationSection, "WriteDelay", kInt, "300", ""},
    {kDevice, kConfigurationSection, "ByteConfig", kInt, "1", ""},
    // Read every emulator load back and compare it with the image; "0" skips the check.
    {kDevice, kConfigurationSection, "VerifyAfterLoad", kBool, "1", ""},
};

} // namespace

std::span<const SettingDef> settingsTable() {
    return kTable;
}

const SettingDef* findSetting(SettingsKey key, std::string_view section, std::string_view name) {
    for (const SettingDef& def : kTable) {
        if (def.key == key && def.section == section && def.name == name)
            return &def;
    }
    return nullptr;
}

std::string resolveDefault(const SettingDef& def, const std::filesystem::path& programFolder) {
    if (def.defaultInProgramFolder)
        return (programFolder / def.defaultText).string();
    return std::string(def.defaultText);
}

} // namespace calvane
