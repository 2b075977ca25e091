#pragma once

#include "settings/SettingsStore.h"

namespace calvane {

// Both keys on QSettings in the native format: the registry keys themselves on Windows,
// INI files Marrowick/Calvane.conf and Calvane/Calvane.conf in the user's config folder
// elsewhere. A QSettings object is made per call, as the registry key is opened per use.
class QtSettingsStore : public SettingsStore {
public:
    std::optional<std::string> read(SettingsKey key, std::string_view section,
                                    std::string_view name) const override;
    Status write(SettingsKey key, std::string_view section, std::string_view name,
                 std::string_view value) override;
};

} // namespace calvane
