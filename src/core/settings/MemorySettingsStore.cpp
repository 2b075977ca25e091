/*
 * Keeps each value in a map keyed by key, section and name, so a lookup matches all three exactly
 * and case-sensitively. A write replaces any earlier value and always succeeds.
 */
#include "MemorySettingsStore.h"

namespace calvane {

std::optional<std::string> MemorySettingsStore::read(SettingsKey key, std::string_view section,
                                                     std::string_view name) const {
    const auto it = m_values.find(Id{key, std::string(section), std::string(name)});
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

Status MemorySettingsStore::write(SettingsKey key, std::string_view section, std::string_view name,
                                  std::string_view value) {
    m_values[Id{key, std::string(section), std::string(name)}] = std::string(value);
    return Status::success();
}

} // namespace calvane
