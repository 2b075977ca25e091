/*
 * Tests the settings layer: a table of every value, with its key, section, name, type, default and
 * setup-form field, and the Settings reads and writes made through a settings store. Tests use the
 * in-memory store, or FailingStore where a write must fail. Reads fall back to the table default
 * without writing it. The setup functions move the 22 values that have a form field between
 * Settings and SetupValues. expectedTable() restates the table independently, so a changed
 * default, type or field in core fails a test here.
 */
#include "settings/Settings.h"
#include "settings/MemorySettingsStore.h"
#include "settings/SettingsTable.h"
#include "settings/SetupValues.h"
#include "util/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace calvane {
namespace {

// A relative folder standing in for the program folder. Defaults marked as living in the program
// folder are resolved against it, giving kDefinitionDefault.
const std::filesystem::path kFolder = std::filesystem::path("opt") / "calvane";
const std::string kDefinitionDefault = (kFolder / "eec_def.cfg").string();
constexpr SettingsKey kMain = SettingsKey::Main;
constexpr SettingsKey kDevice = SettingsKey::Device;
constexpr const char* kConfig = "Configuration";
constexpr const char* kVexo = "VexoView";
constexpr const char* kBuildDef = "BuildDEF\\Files";

// field names the SetupValues member that shows the value on the setup form. An empty field means
// the setup functions neither load nor save that value.
struct Expected {
    SettingsKey key;
    const char* section;
    const char* name;
    SettingType type;
    std::string defaultText;
    const char* field;
};

// Every value of both keys, written out independently of the table in core.
const std::vector<Expected>& expectedTable() {
    using T = SettingType;
    // Of these 37 rows, 22 carry a field: 15 in Configuration and 7 colours in VexoView. That is
    // why a full setup save makes 22 writes.
    static const std::vector<Expected> rows = {
        {kMain, kConfig, "ByteConfig", T::Integer, "1", "pcm_format"},
        {kMain, kConfig, "ScalarSens", T::Text, "8", "scalar_sens"},
        {kMain, kConfig, "TableSens", T::Text, "10", "table_sens"},
        {kMain, kConfig, "FunctionSens", T::Text, "10", "function_sens"},
        {kMain, kConfig, "EraseDelay", T::Text, "500", "erase_delay"},
        {kMain, kConfig, "ReadDelay", T::Text, "200", "read_delay"},
        {kMain, kConfig, "WriteDelay", T::Text, "200", "write_delay"},
        {kMain, kConfig, "NumHistoryFiles", T::Text, "10", "maxhist"},
        {kMain, kConfig, "HexEditorLink", T::Text,
         "C:\\Program Files\\BreakPoint Software\\Hex Workshop 4.0\\hworks32.exe", "hexeditorlnk"},
        {kMain, kConfig, "LogPort", T::Text, "COM1", "port1"},
        {kMain, kConfig, "TunerPort", T::Text, "COM1", "port2"},
        {kMain, kConfig, "Zelt1DevicePort", T::Text, "COM3", "zelt1port"},
        {kMain, kConfig, "ViewChangesAfterEdit", T::Boolean, "1", "view_changes"},
        {kMain, kConfig, "KeepChecksum", T::Boolean, "1", "keep_checksum"},
        {kMain, kConfig, "SearchAtStartup", T::Boolean, "1", "startup_search"},
        {kMain, kVexo, "TableLevel1Color", T::Text, "00FFECEC", "tablel1"},
        {kMain, kVexo, "TableLevel2Color", T::Text, "00FFDFDF", "tablel2"},
        {kMain, kVexo, "TableLevel3Color", T::Text, "00FFCACA", "tablel3"},
        {kMain, kVexo, "TableLevel4Color", T::Text, "00FFD554", "tablel4"},
        {kMain, kVexo, "TableLevel5Color", T::Text, "00FFCACA", "tablel5"},
        {kMain, kVexo, "User1FColor", T::Text, "00E2FAE7", "user1_label"},
        {kMain, kVexo, "User2FColor", T::Text, "00D3D3D3", "user2_label"},
        {kMain, kVexo, "TagTreeWidth", T::Integer, "220", ""},
        {kMain, kBuildDef, "DefinitionFileName", T::Text, kDefinitionDefault, ""},
        {kMain, kBuildDef, "GridBinWidth", T::Integer, "289", ""},
        {kMain, kBuildDef, "GridDefWidth", T::Integer, "289", ""},
        {kMain, kConfig, "UpdateServer", T::Text, "", ""},
        {kMain, kConfig, "UpdateUser", T::Text, "", ""},
        {kMain, kConfig, "UpdatePassword", T::Text, "", ""},
        {kMain, kConfig, "UpdatePassiveFtp", T::Boolean, "1", ""},
        {kDevice, kConfig, "DevicePortVARNO", T::Text, "COM5", ""},
        {kDevice, kConfig, "DevicePortVARNO2.0", T::Text, "COM5", ""},
        {kDevice, kConfig, "DevicePortZELT1", T::Text, "COM5", ""},
        {kDevice, kConfig, "DevicePortTREL1", T::Text, "COM5", ""},
        {kDevice, kConfig, "WriteDelay", T::Integer, "300", ""},
        {kDevice, kConfig, "ByteConfig", T::Integer, "1", ""},
        {kDevice, kConfig, "VerifyAfterLoad", T::Boolean, "1", ""},
    };
    return rows;
}

// Key path, section and value name joined by backslashes, used to label failures inside the table
// loops.
std::string describe(const Expected& e) {
    return std::string(settingsKeyName(e.key)) + "\\" + e.section + "\\" + e.name;
}

// Fails writes of one value name and records every write it is asked for.
class FailingStore : public MemorySettingsStore {
public:
    explicit FailingStore(std::string failing) : m_failing(std::move(failing)) {}
    Status write(SettingsKey key, std::string_view section, std::string_view name,
                 std::string_view value) override {
        m_attempts.emplace_back(name);
        if (name == m_failing)
            return Status::failure("cannot write " + m_failing);
        return MemorySettingsStore::write(key, section, name, value);
    }
    const std::vector<std::string>& attempts() const { return m_attempts; }

private:
    std::string m_failing;
    std::vector<std::string> m_attempts;
};

TEST(SettingsTable, HoldsEveryValueOfBothKeys) {
    // Equal sizes plus a successful lookup of every expected row mean the core table has no extra
    // or missing values.
    ASSERT_EQ(settingsTable().size(), expectedTable().size());
    for (const Expected& e : expectedTable()) {
        const SettingDef* def = findSetting(e.key, e.section, e.name);
        ASSERT_NE(def, nullptr) << describe(e);
        EXPECT_EQ(def->type, e.type) << describe(e);
        EXPECT_EQ(def->field, e.field) << describe(e);
        EXPECT_EQ(resolveDefault(*def, kFolder), e.defaultText) << describe(e);
    }
}

TEST(SettingsTable, LookupMatchesKeySectionAndName) {
    // Lookup needs key, section and name all to match. DevicePortZELT1 exists only under the
    // device key, and a section spelled with '/' instead of '\' is not found.
    EXPECT_EQ(findSetting(kMain, kConfig, "DevicePortZELT1"), nullptr);
    EXPECT_EQ(findSetting(kDevice, kConfig, "ReadDelay"), nullptr);
    EXPECT_EQ(findSetting(kMain, kVexo, "ByteConfig"), nullptr);
    EXPECT_EQ(findSetting(kMain, "BuildDEF/Files", "GridBinWidth"), nullptr);
    EXPECT_EQ(findSetting(kMain, kConfig, "NoSuchValue"), nullptr);
    // WriteDelay exists under both keys with different defaults, so each key keeps its own row.
    const SettingDef* main = findSetting(kMain, kConfig, "WriteDelay");
    const SettingDef* device = findSetting(kDevice, kConfig, "WriteDelay");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(main->defaultText, "200");
    EXPECT_EQ(device->defaultText, "300");
}

TEST(SettingsTable, DefinitionFileDefaultsToTheProgramFolder) {
    const SettingDef* def = findSetting(kMain, kBuildDef, "DefinitionFileName");
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->defaultInProgramFolder);
    EXPECT_EQ(resolveDefault(*def, kFolder), kDefinitionDefault);
    // With an empty program folder the default is the bare file name, and any other folder is
    // joined with it.
    EXPECT_EQ(resolveDefault(*def, std::filesystem::path()), "eec_def.cfg");
    const std::filesystem::path other = std::filesystem::path("x") / "y z";
    EXPECT_EQ(resolveDefault(*def, other), (other / "eec_def.cfg").string());

    MemorySettingsStore store;
    Settings settings(store, kFolder);
    EXPECT_EQ(settings.definitionFileName(), kDefinitionDefault);
    // A stored name is returned as written and is not joined with the program folder.
    ASSERT_TRUE(settings.writeText(kMain, kBuildDef, "DefinitionFileName", "links.cfg"));
    EXPECT_EQ(settings.definitionFileName(), "links.cfg");
}

TEST(SettingsRead, EmptyStoreReadsEveryDefault) {
    MemorySettingsStore store;
    const Settings settings(store, kFolder);
    for (const Expected& e : expectedTable()) {
        EXPECT_EQ(settings.readText(e.key, e.section, e.name), e.defaultText) << describe(e);
        // An empty store reads as each default parsed as an integer. For text defaults such as
        // "COM5" or the empty update server this is whatever scanInt makes of that text.
        EXPECT_EQ(settings.readInt(e.key, e.section, e.name), scanInt(e.defaultText))
            << describe(e);
    }
    EXPECT_TRUE(settings.readBool(kMain, kConfig, "ViewChangesAfterEdit"));

    EXPECT_EQ(settings.byteConfigMain(), 1);
    EXPECT_EQ(settings.byteConfigDevice(), 1);
    EXPECT_EQ(settings.numHistoryFiles(), 10);
    EXPECT_EQ(settings.deviceWriteDelay(), 300);
    EXPECT_EQ(settings.gridBinWidth(), 289);
    EXPECT_EQ(settings.gridDefWidth(), 289);
    EXPECT_EQ(settings.definitionFileName(), kDefinitionDefault);
    for (const char* device : {"VARNO", "VARNO2.0", "ZELT1", "TREL1"})
        EXPECT_EQ(settings.devicePort(device), "COM5") << device;
}

TEST(SettingsRead, ValuesOutsideTheTableReadEmpty) {
    MemorySettingsStore store;
    const Settings settings(store, kFolder);
    // A value missing from the table has no default, so it reads as empty text, 0 and false.
    EXPECT_EQ(settings.readText(kMain, kConfig, "Unknown"), "");
    EXPECT_EQ(settings.readInt(kMain, kConfig, "Unknown"), 0);
    EXPECT_FALSE(settings.readBool(kMain, kConfig, "Unknown"));
    EXPECT_EQ(settings.devicePort("OTHER"), "");
}

TEST(SettingsRead, StoredTextIsParsedCStyle) {
    const struct {
        const char* stored;
        int asInt;
        bool asBool;
    } cases[] = {
        {"250", 250, true},
        {"12abc", 12, true},
        {"abc", 0, false},
        {"", 0, false},
        {" -7", -7, true},
        {"0", 0, false},
        {"true", 0, false},
        {"2", 2, true},
        {"99999999999999", INT_MAX, true},
        {"-99999999999999", INT_MIN, true},
    };
    for (const auto& c : cases) {
        MemorySettingsStore store;
        Settings settings(store, kFolder);
        ASSERT_TRUE(settings.writeText(kMain, kConfig, "NumHistoryFiles", c.stored));
        ASSERT_TRUE(settings.writeText(kMain, kConfig, "ViewChangesAfterEdit", c.stored));
        EXPECT_EQ(settings.readText(kMain, kConfig, "NumHistoryFiles"), c.stored);
        EXPECT_EQ(settings.numHistoryFiles(), c.asInt) << '"' << c.stored << '"';
        EXPECT_EQ(settings.readBool(kMain, kConfig, "ViewChangesAfterEdit"), c.asBool)
            << '"' << c.stored << '"';
    }
}

TEST(SettingsRead, ReadingNeverWritesTheDefaultBack) {
    // Settings is const here, and the store still holds nothing after every read and the setup
    // load, so defaults are computed, never stored.
    MemorySettingsStore store;
    const Settings settings(store, kFolder);
    for (const Expected& e : expectedTable()) {
        settings.readText(e.key, e.section, e.name);
        settings.readInt(e.key, e.section, e.name);
        settings.readBool(e.key, e.section, e.name);
    }
    settings.devicePort("ZELT1");
    settings.definitionFileName();
    loadSetupValues(settings);
    EXPECT_EQ(store.size(), 0u);
}

TEST(SettingsRead, EveryReadSeesTheLatestWrite) {
    MemorySettingsStore store;
    // Two Settings objects over one store: the reader sees the writer's change at once, so neither
    // caches.
    const Settings reader(store, kFolder);
    Settings writer(store, kFolder);
    EXPECT_EQ(reader.devicePort("VARNO2.0"), "COM5");
    ASSERT_TRUE(writer.writeText(kDevice, kConfig, "DevicePortVARNO2.0", "COM7"));
    EXPECT_EQ(reader.devicePort("VARNO2.0"), "COM7");
    EXPECT_EQ(reader.devicePort("VARNO"), "COM5");
}

TEST(SettingsWrite, StoresDecimalTextAndZeroOrOne) {
    MemorySettingsStore store;
    Settings settings(store, kFolder);
    // Integers are stored as decimal text, negative ones with '-', booleans as "0" or "1", and
    // text verbatim.
    ASSERT_TRUE(settings.writeInt(kMain, kBuildDef, "GridBinWidth", 312));
    ASSERT_TRUE(settings.writeInt(kMain, kBuildDef, "GridDefWidth", -5));
    ASSERT_TRUE(settings.writeBool(kMain, kConfig, "ViewChangesAfterEdit", false));
    ASSERT_TRUE(settings.writeText(kMain, kConfig, "ReadDelay", " 150 ms"));
    EXPECT_EQ(store.read(kMain, kBuildDef, "GridBinWidth"), "312");
    EXPECT_EQ(store.read(kMain, kBuildDef, "GridDefWidth"), "-5");
    EXPECT_EQ(store.read(kMain, kConfig, "ViewChangesAfterEdit"), "0");
    EXPECT_EQ(store.read(kMain, kConfig, "ReadDelay"), " 150 ms");
    ASSERT_TRUE(settings.writeBool(kMain, kConfig, "ViewChangesAfterEdit", true));
    EXPECT_EQ(store.read(kMain, kConfig, "ViewChangesAfterEdit"), "1");

    EXPECT_EQ(settings.gridBinWidth(), 312);
    EXPECT_EQ(settings.gridDefWidth(), -5);
    // " 150 ms" is stored as written and read as an integer through the same C-style parse, giving
    // 150.
    EXPECT_EQ(settings.readInt(kMain, kConfig, "ReadDelay"), 150);
}

TEST(SettingsTagTreeWidth, StoredWidthElseTheDefault) {
    MemorySettingsStore store;
    Settings settings(store, kFolder);
    // 220 is the table default for TagTreeWidth.
    EXPECT_EQ(settings.tagTreeWidth(), 220);
    ASSERT_TRUE(settings.setTagTreeWidth(415));
    EXPECT_EQ(store.read(kMain, kVexo, "TagTreeWidth"), "415");
    EXPECT_EQ(settings.tagTreeWidth(), 415);
    // A collapsed tree or a damaged value would leave no tree to drag back open.
    for (const char* stored : {"0", "39", "-300", "wide", ""}) {
        store.write(kMain, kVexo, "TagTreeWidth", stored);
        EXPECT_EQ(settings.tagTreeWidth(), 220) << stored;
    }
    // 40 is the smallest stored width used; 39 and below, and unparsable text, fall back to 220.
    store.write(kMain, kVexo, "TagTreeWidth", "40");
    EXPECT_EQ(settings.tagTreeWidth(), 40);
}

// Only GridBinWidth fails to store. The store's message is returned, and the value still reads as
// its default 289.
TEST(SettingsWrite, FailureOfTheStoreIsReturned) {
    FailingStore store("GridBinWidth");
    Settings settings(store, kFolder);
    const Status status = settings.writeInt(kMain, kBuildDef, "GridBinWidth", 1);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "cannot write GridBinWidth");
    EXPECT_EQ(settings.gridBinWidth(), 289);
}

TEST(SettingsKeys, MainAndDeviceKeysAreSeparate) {
    MemorySettingsStore store;
    Settings settings(store, kFolder);
    // Writing the main key's WriteDelay and ByteConfig leaves the device key's values at their own
    // defaults.
    ASSERT_TRUE(settings.writeText(kMain, kConfig, "WriteDelay", "1000"));
    ASSERT_TRUE(settings.writeInt(kMain, kConfig, "ByteConfig", 0));
    EXPECT_EQ(settings.deviceWriteDelay(), 300);
    EXPECT_EQ(settings.byteConfigDevice(), 1);
    EXPECT_EQ(settings.byteConfigMain(), 0);

    ASSERT_TRUE(settings.writeInt(kDevice, kConfig, "WriteDelay", 50));
    EXPECT_EQ(settings.deviceWriteDelay(), 50);
    EXPECT_EQ(settings.readText(kMain, kConfig, "WriteDelay"), "1000");
    // Writing ByteConfig under the main key creates nothing under the device key.
    EXPECT_FALSE(store.contains(kDevice, kConfig, "ByteConfig"));
}

TEST(SettingsKeys, NamesForTheRegistryAndForQSettings) {
    // The main key is one level deeper than the device key; the Qt names split the same path into
    // organization and application.
    EXPECT_EQ(settingsKeyName(kMain), "Software\\Marrowick\\Calvane");
    EXPECT_EQ(settingsKeyName(kDevice), "Software\\Calvane");
    EXPECT_EQ(qtSettingsName(kMain).organization, "Marrowick");
    EXPECT_EQ(qtSettingsName(kMain).application, "Calvane");
    EXPECT_EQ(qtSettingsName(kDevice).organization, "Calvane");
    EXPECT_EQ(qtSettingsName(kDevice).application, "Calvane");
}

TEST(SettingsKeys, QtGroupPathSplitsAtBackslashes) {
    const struct {
        const char* section;
        const char* group;
    } cases[] = {
        {"BuildDEF\\Files", "BuildDEF/Files"},
        {"Configuration", "Configuration"},
        {"a\\b\\c", "a/b/c"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtGroupPath(c.section), c.group) << c.section;
}

TEST(SettingsSetup, LoadShowsDefaultsOnAnEmptyStore) {
    MemorySettingsStore store;
    const SetupValues values = loadSetupValues(Settings(store, kFolder));
    EXPECT_EQ(values.pcm_format, 1);
    // pcm_format is an index into kPcmFormatItems; the default 1 picks the second item.
    EXPECT_EQ(kPcmFormatItems[static_cast<std::size_t>(values.pcm_format)], "FORD(MSB/LSB)");
    EXPECT_TRUE(values.view_changes);
    EXPECT_TRUE(values.keep_checksum);
    EXPECT_EQ(values.scalar_sens, "8");
    EXPECT_EQ(values.table_sens, "10");
    EXPECT_EQ(values.function_sens, "10");
    EXPECT_EQ(values.erase_delay, "500");
    EXPECT_EQ(values.read_delay, "200");
    EXPECT_EQ(values.write_delay, "200");
    EXPECT_EQ(values.maxhist, "10");
    EXPECT_EQ(values.hexeditorlnk, defaultHexEditorLink());
    EXPECT_EQ(values.port1, "COM1");
    EXPECT_EQ(values.port2, "COM1");
    EXPECT_EQ(values.zelt1port, "COM3");
    EXPECT_EQ(values.tablel1, "00FFECEC");
    EXPECT_EQ(values.tablel2, "00FFDFDF");
    EXPECT_EQ(values.tablel3, "00FFCACA");
    EXPECT_EQ(values.tablel4, "00FFD554");
    EXPECT_EQ(values.tablel5, "00FFCACA");
    EXPECT_EQ(values.user1_label, "00E2FAE7");
    EXPECT_EQ(values.user2_label, "00D3D3D3");
    EXPECT_EQ(defaultHexEditorLink(),
              "C:\\Program Files\\BreakPoint Software\\Hex Workshop 4.0\\hworks32.exe");
}

TEST(SettingsSetup, FirstSaveCreatesBothSectionsWithDefaultTexts) {
    MemorySettingsStore store;
    Settings settings(store, kFolder);
    // A first save of the loaded defaults writes exactly the 22 values that have a form field,
    // each as its default text, and nothing else.
    ASSERT_TRUE(saveSetupValues(settings, loadSetupValues(settings)));
    std::size_t written = 0;
    for (const Expected& e : expectedTable()) {
        const std::optional<std::string> stored = store.read(e.key, e.section, e.name);
        const bool shown = *e.field != '\0';
        EXPECT_EQ(stored.has_value(), shown) << describe(e);
        if (stored) {
            EXPECT_EQ(*stored, e.defaultText) << describe(e);
            ++written;
        }
    }
    EXPECT_EQ(store.size(), written);
}

// The four non-text fields are set away from their defaults, so a save that skipped them would
// show too.
TEST(SettingsSetup, EachFieldIsSavedToItsOwnValue) {
    // Every text field gets its own name as its text, so a field saved under another value's
    // name shows up.
    SetupValues values;
    values.pcm_format = 0;
    values.view_changes = false;
    values.keep_checksum = false;
    values.startup_search = false;
    values.scalar_sens = "scalar_sens";
    values.table_sens = "table_sens";
    values.function_sens = "function_sens";
    values.erase_delay = "erase_delay";
    values.read_delay = "read_delay";
    values.write_delay = "write_delay";
    values.maxhist = "maxhist";
    values.hexeditorlnk = "hexeditorlnk";
    values.port1 = "port1";
    values.port2 = "port2";
    values.zelt1port = "zelt1port";
    values.tablel1 = "tablel1";
    values.tablel2 = "tablel2";
    values.tablel3 = "tablel3";
    values.tablel4 = "tablel4";
    values.tablel5 = "tablel5";
    values.user1_label = "user1_label";
    values.user2_label = "user2_label";

    MemorySettingsStore store;
    Settings settings(store, kFolder);
    ASSERT_TRUE(saveSetupValues(settings, values));
    for (const Expected& e : expectedTable()) {
        const std::string field = e.field;
        // pcm_format and the three booleans are not text fields, so they are checked below as
        // their stored "0".
        if (field.empty() || field == "pcm_format" || field == "view_changes" ||
            field == "keep_checksum" || field == "startup_search")
            continue;
        EXPECT_EQ(store.read(e.key, e.section, e.name), field) << describe(e);
    }
    EXPECT_EQ(store.read(kMain, kConfig, "ByteConfig"), "0");
    EXPECT_EQ(store.read(kMain, kConfig, "ViewChangesAfterEdit"), "0");
    EXPECT_EQ(store.read(kMain, kConfig, "KeepChecksum"), "0");
    EXPECT_EQ(store.read(kMain, kConfig, "SearchAtStartup"), "0");
    // Reloading what was saved gives back equal values, so load and save map the same fields.
    EXPECT_EQ(loadSetupValues(settings), values);
}

TEST(SettingsSetup, ByteOrderShowsAnItemOnlyForAnItemIndex) {
    const struct {
        const char* stored;
        int shown;
    } cases[] = {{"0", 0}, {"1", 1}, {"2", -1}, {"-1", -1}, {"GM", 0}};
    for (const auto& c : cases) {
        MemorySettingsStore store;
        Settings settings(store, kFolder);
        ASSERT_TRUE(settings.writeText(kMain, kConfig, "ByteConfig", c.stored));
        EXPECT_EQ(loadSetupValues(settings).pcm_format, c.shown) << c.stored;
    }
}

TEST(SettingsSetup, ResetDelayThenSaveWritesEverything) {
    MemorySettingsStore store;
    Settings settings(store, kFolder);
    SetupValues values = loadSetupValues(settings);
    values.erase_delay = "90";
    values.read_delay = "75";
    // resetDelay restores only erase_delay to its default 500; read_delay keeps its edited 75.
    resetDelay(values);
    EXPECT_EQ(values.erase_delay, "500");
    EXPECT_EQ(values.read_delay, "75");
    ASSERT_TRUE(saveSetupValues(settings, values));
    EXPECT_EQ(store.read(kMain, kConfig, "EraseDelay"), "500");
    EXPECT_EQ(store.read(kMain, kConfig, "ReadDelay"), "75");
    EXPECT_EQ(store.read(kMain, kVexo, "User2FColor"), "00D3D3D3");
}

// TableSens fails, yet all 22 form values are attempted and the ones after it are stored. The
// status carries the failing write's message.
TEST(SettingsSetup, SaveWritesTheRestAfterAFailure) {
    FailingStore store("TableSens");
    Settings settings(store, kFolder);
    const Status status = saveSetupValues(settings, loadSetupValues(settings));
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "cannot write TableSens");
    EXPECT_EQ(store.attempts().size(), 22u);
    EXPECT_TRUE(store.contains(kMain, kConfig, "FunctionSens"));
    EXPECT_TRUE(store.contains(kMain, kVexo, "User2FColor"));
    EXPECT_FALSE(store.contains(kMain, kConfig, "TableSens"));
}

} // namespace
} // namespace calvane
