#include "RecentFiles.h"

#include "util/Format.h"

#include <algorithm>

namespace calvane {

std::string StripAmpersands(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '&')
            out.push_back(c);
    return out;
}

void RecentFiles::load(std::string_view fileText, int maxCount,
                       const std::function<bool(const std::string&)>& exists) {
    constexpr std::size_t kMaxLine = 254;
    int counted = 0;
    std::size_t start = 0;
    while (start < fileText.size()) {
        std::size_t end = fileText.find('\n', start);
        if (end == std::string_view::npos)
            end = fileText.size();
        std::string_view line = fileText.substr(start, std::min(end - start, kMaxLine));
        start = end + 1;
        // A path is kept as written: "&" is an ordinary character in a file name. Only a
        // line that names no file as written is tried without its "&" characters, as
        // menu captions carrying mnemonic markers once reached history files.
        std::string path = rtrim(line);
        if (path.empty())
            continue;
        if (!exists(path)) {
            path = StripAmpersands(path);
            if (path.empty() || !exists(path))
                continue;
        }
        ++counted;
        if (counted <= maxCount) {
            m_entries.push_back(path);
            ++m_menuItems;
        }
    }
}

void RecentFiles::add(const std::string& path, int maxCount) {
    const auto listed = std::find(m_entries.begin(), m_entries.end(), path);
    if (listed != m_entries.end()) {
        m_entries.erase(listed);
        m_entries.insert(m_entries.begin(), path);
        return;
    }
    m_entries.insert(m_entries.begin(), path);
    if (m_menuItems < maxCount)
        ++m_menuItems;
    if (maxCount >= 0 && static_cast<int>(m_entries.size()) > maxCount)
        m_entries.erase(m_entries.begin() + maxCount);
}

std::string RecentFiles::serialize() const {
    std::string text;
    for (const std::string& entry : m_entries)
        text += entry + "\n";
    return text + kHistoryEnd;
}

} // namespace calvane
