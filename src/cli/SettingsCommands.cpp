#include "CliArgs.h"
#include "CliDevices.h"
#include "Commands.h"

#include "devices/SerialLink.h"
#include "settings/SettingsTable.h"

#include <climits>
#include <iostream>

namespace calvane::cli {

namespace {

constexpr std::string_view kPortsSection = "Ports";

std::string_view keyPrefix(SettingsKey key) {
    return key == SettingsKey::Main ? "main" : "device";
}

// "main:Configuration/ByteConfig", "main:BuildDEF/Files/DefinitionFileName",
// "device:Ports/COM1".
std::string qualifiedName(SettingsKey key, std::string_view section, std::string_view name) {
    return std::string(keyPrefix(key)) + ":" + qtGroupPath(section) + "/" + std::string(name);
}

struct SettingRef {
    SettingsKey key;
    std::string section;
    std::string name;
};

// A KEY as typed: [main:|device:][SECTION/]NAME, where a bare name must be in only one key
// and one section of the table; the device key's Ports group takes any COMn.
SettingRef resolve(const std::string& text) {
    std::string rest = text;
    std::optional<SettingsKey> key;
    for (const SettingsKey k : {SettingsKey::Main, SettingsKey::Device}) {
        const std::string prefix = std::string(keyPrefix(k)) + ":";
        if (rest.rfind(prefix, 0) == 0) {
            key = k;
            rest.erase(0, prefix.size());
        }
    }
    std::optional<std::string> section;
    std::string name = rest;
    if (const std::size_t slash = rest.rfind('/'); slash != std::string::npos) {
        section = rest.substr(0, slash);
        for (char& c : *section)
            if (c == '/')
                c = '\\';
        name = rest.substr(slash + 1);
    }
    if (section == kPortsSection && key.value_or(SettingsKey::Device) == SettingsKey::Device) {
        if (!portIndexFromName(name) || name.rfind("COM", 0) != 0 ||
            portName(*portIndexFromName(name)) != name)
            throw UsageError{"the Ports group holds COM1, COM2, ...; not " + name};
        return {SettingsKey::Device, std::string(kPortsSection), name};
    }
    std::vector<const SettingDef*> matches;
    for (const SettingDef& def : settingsTable()) {
        if ((!key || def.key == *key) && (!section || def.section == *section) && def.name == name)
            matches.push_back(&def);
    }
    if (matches.empty())
        throw UsageError{"no setting " + text + " (calvane-cli settings list shows them all)"};
    if (matches.size() > 1) {
        std::string names;
        for (const SettingDef* def : matches)
            names +=
                (names.empty() ? "" : " or ") + qualifiedName(def->key, def->section, def->name);
        throw UsageError{text + " is ambiguous: say " + names};
    }
    return {matches[0]->key, std::string(matches[0]->section), std::string(matches[0]->name)};
}

std::string valueOf(const CliDeviceSession& session, const SettingRef& ref) {
    if (ref.section == kPortsSection)
        return session.store.read(ref.key, ref.section, ref.name).value_or("");
    return session.settings.readText(ref.key, ref.section, ref.name);
}

// A listing is shown on screens and pasted into bug reports: the update account's password
// is only printed when asked for by name.
constexpr const char* kHiddenSecret = "(set, not shown)";

bool isSecret(const SettingDef& def) {
    return std::string_view(def.name) == "UpdatePassword";
}

// Readers take a non-number as 0, so a typed value is checked before it is stored: integers
// (widths, the byte order, the emulator's delay) are whole numbers of at least 0, switches 0
// or 1. Text values, delays of the Setup window among them, are stored as typed.
void checkTypedValue(const SettingRef& ref, const std::string& key, const std::string& value) {
    const SettingDef* def = findSetting(ref.key, ref.section, ref.name);
    if (def && def->type == SettingType::Integer)
        readWhole(key, value, 0, LONG_MAX);
    if (def && def->type == SettingType::Boolean)
        readWhole(key, value, 0, 1);
}

} // namespace

int runSettings(const Words& words) {
    if (words.empty())
        throw UsageError{"settings needs list, get or set"};
    const std::string& sub = words[0];
    // The one switch: get prints a password only when asked to.
    Words rest(words.begin() + 1, words.end());
    const bool showSecret = std::erase(rest, std::string("--show-secret")) > 0;
    if (showSecret && sub != "get")
        throw UsageError{"--show-secret belongs to settings get"};
    CliArgs args(rest, {});
    CliDeviceSession session;
    if (sub == "list") {
        args.expectPositional(0);
        for (const SettingDef& def : settingsTable()) {
            const std::string value = session.settings.readText(def.key, def.section, def.name);
            std::cout << qualifiedName(def.key, def.section, def.name) << '\t'
                      << (isSecret(def) && !value.empty() ? kHiddenSecret : value) << '\n';
        }
        for (const auto& [name, value] : session.store.group(SettingsKey::Device, kPortsSection))
            std::cout << qualifiedName(SettingsKey::Device, kPortsSection, name) << '\t' << value
                      << '\n';
        return kExitOk;
    }
    if (sub == "get") {
        args.expectPositional(1);
        const SettingRef ref = resolve(args.positional()[0]);
        const SettingDef* def = findSetting(ref.key, ref.section, ref.name);
        if (def && isSecret(*def) && !showSecret)
            return fail(ref.name + " is a password: add --show-secret to print it");
        std::cout << valueOf(session, ref) << '\n';
        return kExitOk;
    }
    if (sub == "set") {
        args.expectPositional(2);
        const SettingRef ref = resolve(args.positional()[0]);
        checkTypedValue(ref, args.positional()[0], args.positional()[1]);
        const Status written =
            session.settings.writeText(ref.key, ref.section, ref.name, args.positional()[1]);
        return written.ok() ? kExitOk : fail(written.message());
    }
    throw UsageError{"unknown settings subcommand " + sub};
}

} // namespace calvane::cli
