// The command line keeps settings without Qt; the editor through QSettings. Both must read
// what the other wrote, in the same files.

#include "platform/QtSettingsStore.h"
#include "posix/IniSettingsStore.h"

#include <QSettings>

#include <gtest/gtest.h>

extern std::filesystem::path g_configFolder;

namespace calvane::test {
namespace {

struct Value {
    SettingsKey key;
    const char* section;
    const char* name;
    std::string text;
};

// Texts that need Qt's escapes or quotes, in every group shape the settings use.
std::vector<Value> values(const std::string& tag) {
    return {
        {SettingsKey::Main, "Configuration", "ReadDelay", "250" + tag},
        {SettingsKey::Main, "Configuration", "HexEditorLink",
         "C:\\Program Files\\BreakPoint Software\\hworks32.exe" + tag},
        {SettingsKey::Main, "VexoView", "User1FColor", "a,b;c=d" + tag},
        {SettingsKey::Main, "BuildDEF\\Files", "DefinitionFileName", " blanks around " + tag + " "},
        {SettingsKey::Device, "Configuration", "DevicePortVARNO2.0", "COM12" + tag},
        {SettingsKey::Device, "Configuration", "WriteDelay", "@at the start" + tag},
        {SettingsKey::Device, "Configuration", "Quoted", "say \"hi\"\tand\nnew line" + tag},
        {SettingsKey::Device, "Ports", "COM1", "/dev/ttyUSB0" + tag},
        {SettingsKey::Device, "Ports", "COM2", "caf\xC3\xA9 \xE6\x97\xA5\x31" + tag},
        {SettingsKey::Device, "Weird Group", "name with space", "x" + tag},
    };
}

TEST(SettingsInterop, EachSideReadsWhatTheOtherWrote) {
    QtSettingsStore qt;
    IniSettingsStore ini(g_configFolder);
    struct Direction {
        SettingsStore& writer;
        SettingsStore& reader;
        std::string tag;
    };
    // The second round writes longer texts, so QSettings cannot take the file it cached in the
    // first round for the current one.
    for (const Direction& d :
         {Direction{qt, ini, "q"}, Direction{ini, qt, "-from the command line"}}) {
        for (const Value& v : values(d.tag))
            ASSERT_TRUE(d.writer.write(v.key, v.section, v.name, v.text).ok());
        for (const Value& v : values(d.tag))
            EXPECT_EQ(d.reader.read(v.key, v.section, v.name), v.text) << v.name << " " << d.tag;
    }
    EXPECT_EQ(ini.fileOf(SettingsKey::Main), g_configFolder / "Marrowick" / "Calvane.conf");
    EXPECT_EQ(ini.fileOf(SettingsKey::Device), g_configFolder / "Calvane" / "Calvane.conf");
}

TEST(SettingsInterop, AWriteKeepsEveryOtherValue) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Calvane", "Calvane");
    settings.setValue("Configuration/Other", "kept, as it was");
    settings.setValue("Ports/COM9", "/dev/ttyACM0");
    settings.sync();
    IniSettingsStore ini(g_configFolder);
    ASSERT_TRUE(ini.write(SettingsKey::Device, "Ports", "COM3", "/dev/ttyS4 and more").ok());
    QSettings again(QSettings::NativeFormat, QSettings::UserScope, "Calvane", "Calvane");
    EXPECT_EQ(again.value("Configuration/Other").toString(), "kept, as it was");
    EXPECT_EQ(again.value("Ports/COM9").toString(), "/dev/ttyACM0");
    EXPECT_EQ(again.value("Ports/COM3").toString(), "/dev/ttyS4 and more");
    const auto ports = ini.group(SettingsKey::Device, "Ports");
    EXPECT_NE(std::find(ports.begin(), ports.end(),
                        std::pair<std::string, std::string>{"COM9", "/dev/ttyACM0"}),
              ports.end());
}

TEST(SettingsInterop, OnlyTheOwnerMayReadTheFilesThatHoldThePassword) {
    QtSettingsStore qt;
    IniSettingsStore ini(g_configFolder);
    const auto mode = [&](SettingsKey key) {
        return std::filesystem::status(ini.fileOf(key)).permissions() & std::filesystem::perms::all;
    };
    for (SettingsStore* store : std::initializer_list<SettingsStore*>{&qt, &ini}) {
        for (const SettingsKey key : {SettingsKey::Main, SettingsKey::Device}) {
            // A file another version left readable by everyone is narrowed at the next write.
            ASSERT_TRUE(ini.write(key, "Configuration", "Other", "x").ok());
            std::filesystem::permissions(ini.fileOf(key), std::filesystem::perms(0644));
            ASSERT_TRUE(store->write(key, "Configuration", "UpdatePassword", "s3cret").ok());
            EXPECT_EQ(mode(key), std::filesystem::perms(0600)) << (store == &qt ? "Qt" : "INI");
        }
        // A file made afresh is the owner's alone from the start.
        std::filesystem::remove(ini.fileOf(SettingsKey::Main));
        ASSERT_TRUE(store->write(SettingsKey::Main, "Configuration", "UpdateUser", "tuner").ok());
        EXPECT_EQ(mode(SettingsKey::Main), std::filesystem::perms(0600));
        EXPECT_EQ(ini.read(SettingsKey::Main, "Configuration", "UpdateUser"), "tuner");
    }
}

} // namespace
} // namespace calvane::test
