/*
 * Moves the Setup window's fields between SetupValues and the settings by walking the settings
 * table and matching each row's field name. pcm_format is handled on its own as an integer index.
 * Check-box and text fields are found through tables of pointers to SetupValues members, so a row
 * whose field is in neither table is neither loaded nor saved.
 */
#include "SetupValues.h"

#include "SettingsTable.h"

namespace calvane {

namespace {

struct TextField {
    std::string_view field;
    std::string SetupValues::*member;
};

// Each entry pairs a field name from the settings table with the SetupValues string that it fills.
constexpr TextField kTextFields[] = {
    {"scalar_sens", &SetupValues::scalar_sens},
    {"table_sens", &SetupValues::table_sens},
    {"function_sens", &SetupValues::function_sens},
    {"erase_delay", &SetupValues::erase_delay},
    {"read_delay", &SetupValues::read_delay},
    {"write_delay", &SetupValues::write_delay},
    {"maxhist", &SetupValues::maxhist},
    {"hexeditorlnk", &SetupValues::hexeditorlnk},
    {"port1", &SetupValues::port1},
    {"port2", &SetupValues::port2},
    {"zelt1port", &SetupValues::zelt1port},
    {"tablel1", &SetupValues::tablel1},
    {"tablel2", &SetupValues::tablel2},
    {"tablel3", &SetupValues::tablel3},
    {"tablel4", &SetupValues::tablel4},
    {"tablel5", &SetupValues::tablel5},
    {"user1_label", &SetupValues::user1_label},
    {"user2_label", &SetupValues::user2_label},
};

struct CheckField {
    std::string_view field;
    bool SetupValues::*member;
};

constexpr CheckField kCheckFields[] = {
    {"view_changes", &SetupValues::view_changes},
    {"keep_checksum", &SetupValues::keep_checksum},
    {"startup_search", &SetupValues::startup_search},
};

std::string SetupValues::*textMember(std::string_view field) {
    for (const TextField& f : kTextFields) {
        if (f.field == field)
            return f.member;
    }
    // A null member makes the caller skip the field.
    return nullptr;
}

bool SetupValues::*checkMember(std::string_view field) {
    for (const CheckField& f : kCheckFields) {
        if (f.field == field)
            return f.member;
    }
    return nullptr;
}

bool isSetupField(const SettingDef& def) {
    // Only main-key rows with a field name pass, which leaves out TagTreeWidth, the update values,
    // the BuildDEF values and every Device row.
    return def.key == SettingsKey::Main && !def.field.empty();
}

} // namespace

SetupValues loadSetupValues(const Settings& settings) {
    SetupValues values;
    for (const SettingDef& def : settingsTable()) {
        if (!isSetupField(def))
            continue;
        if (def.field == "pcm_format") {
            const int index = settings.readInt(def.key, def.section, def.name);
            // A stored index outside 0..1, such as "2" or "-1", leaves no item shown and loads as
            // -1.
            const bool shown = index >= 0 && index < static_cast<int>(kPcmFormatItems.size());
            values.pcm_format = shown ? index : -1;
        } else if (auto check = checkMember(def.field)) {
            values.*check = settings.readBool(def.key, def.section, def.name);
        } else if (auto member = textMember(def.field)) {
            values.*member = settings.readText(def.key, def.section, def.name);
        }
    }
    return values;
}

Status saveSetupValues(Settings& settings, const SetupValues& values) {
    Status first = Status::success();
    for (const SettingDef& def : settingsTable()) {
        if (!isSetupField(def))
            continue;
        Status status = Status::success();
        // pcm_format is written back as an integer, so a -1 from loading is stored as "-1".
        if (def.field == "pcm_format")
            status = settings.writeInt(def.key, def.section, def.name, values.pcm_format);
        else if (auto check = checkMember(def.field))
            status = settings.writeBool(def.key, def.section, def.name, values.*check);
        else if (auto member = textMember(def.field))
            status = settings.writeText(def.key, def.section, def.name, values.*member);
        // first stays success until the first failure, and that failure is kept while the
        // remaining rows are still written.
        if (!status && first)
            first = status;
    }
    return first;
}

void resetDelay(SetupValues& values) {
    // Only the erase delay changes, to the "500" the table holds as its default; the read and
    // write delays keep their text.
    values.erase_delay = "500";
}

std::string_view defaultHexEditorLink() {
    const SettingDef* def = findSetting(SettingsKey::Main, kConfigurationSection, "HexEditorLink");
    // The view refers to the static table, so it stays valid for every caller.
    return def ? def->defaultText : std::string_view();
}

} // namespace calvane
