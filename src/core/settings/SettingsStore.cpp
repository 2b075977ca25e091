/*
 * Maps each settings key to its registry path or to its QSettings organisation and application. It
 * also turns registry-style section names into QSettings group paths.
 */
#include "SettingsStore.h"

namespace calvane {

std::string_view settingsKeyName(SettingsKey key) {
    switch (key) {
    case SettingsKey::Main:
        return "Software\\Marrowick\\Calvane";
    case SettingsKey::Device:
        return "Software\\Calvane";
    }
    // Reached only for a value outside the two enumerators, and gives an empty name.
    return {};
}

QtSettingsName qtSettingsName(SettingsKey key) {
    switch (key) {
    case SettingsKey::Main:
        return {"Marrowick", "Calvane"};
    case SettingsKey::Device:
        return {"Calvane", "Calvane"};
    }
    return {};
}

std::string qtGroupPath(std::string_view section) {
    std::string path(section);
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

} // namespace calvane
