#pragma once

#include <string>
#include <vector>

namespace calvane::test {

// The lines of a device command's output without their "%02d:%02d:%02d:%03d " time stamps.
inline std::vector<std::string> messageTexts(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end - start);
        lines.push_back(line.size() >= 13 && line[2] == ':' ? line.substr(13) : line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace calvane::test
