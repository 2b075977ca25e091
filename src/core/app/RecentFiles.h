#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

inline constexpr const char* kHistoryFileName = "menu_history.txt";
inline constexpr const char* kHistoryEnd = "END_OF_LIST";

std::string StripAmpersands(std::string_view text);

// The recently opened bins, most recent first, and how many File-menu items show them.
// The two differ only when the allowed length changes while the program runs.
class RecentFiles {
public:
    const std::vector<std::string>& entries() const { return m_entries; }
    int menuItemCount() const { return m_menuItems; }

    // LoadHistory: each line right-trimmed and kept as it stands when that file exists,
    // else without its '&' characters when that file exists; lines naming no file (the
    // closing END_OF_LIST among them) are skipped; at most maxCount kept. Lines are cut at
    // 254 characters.
    void load(std::string_view fileText, int maxCount,
              const std::function<bool(const std::string&)>& exists);

    // AddToHistory: a listed path moves to the top; a new one goes on top, a menu item is
    // added while there are fewer than maxCount, and the list is cut to maxCount.
    void add(const std::string& path, int maxCount);

    // SaveHistory writes only when a menu item exists.
    bool shouldSave() const { return m_menuItems > 0; }
    // Every entry followed by a line feed, then END_OF_LIST without one.
    std::string serialize() const;

private:
    std::vector<std::string> m_entries;
    int m_menuItems = 0;
};

} // namespace calvane
