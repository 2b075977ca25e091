#pragma once

#include "SettingsStore.h"

#include <cstddef>
#include <map>
#include <string>
#include <tuple>

namespace calvane {

// Settings held in memory, for tests and the command-line tool. Names are matched exactly.
class MemorySettingsStore : public SettingsStore {
public:
    std::optional<std::string> read(SettingsKey key, std::string_view section,
                                    std::string_view name) const override;
    Status write(SettingsKey key, std::string_view section, std::string_view name,
                 std::string_view value) override;

    // Number of values that exist, in both keys.
    std::size_t size() const { return m_values.size(); }
    bool contains(SettingsKey key, std::string_view section, std::string_view name) const {
        return read(key, section, name).has_value();
    }

private:
    using Id = std::tuple<SettingsKey, std::string, std::string>;
    std::map<Id, std::string> m_values;
};

} // namespace calvane
