#include "CliArgs.h"

#include <algorithm>
#include <iostream>

namespace calvane::cli {

CliArgs::CliArgs(const std::vector<std::string>& words,
                 const std::vector<std::string>& valueOptions) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.size() > 1 && word[0] == '-') {
            if (std::find(valueOptions.begin(), valueOptions.end(), word) == valueOptions.end())
                throw UsageError{"unknown option " + word};
            if (i + 1 >= words.size())
                throw UsageError{"option " + word + " needs a value"};
            m_options[word] = words[++i];
        } else {
            m_positional.push_back(word);
        }
    }
}

void CliArgs::expectPositional(std::size_t n) const {
    if (m_positional.size() < n)
        throw UsageError{"missing argument"};
    if (m_positional.size() > n)
        throw UsageError{"unexpected argument " + m_positional[n]};
}

std::optional<std::string> CliArgs::option(const std::string& name) const {
    const auto it = m_options.find(name);
    if (it == m_options.end())
        return std::nullopt;
    return it->second;
}

std::string CliArgs::requireOption(const std::string& name) const {
    auto value = option(name);
    if (!value)
        throw UsageError{"option " + name + " is required"};
    return *value;
}

int fail(const std::string& message) {
    std::cerr << "calvane-cli: " << message << '\n';
    return kExitFailure;
}

} // namespace calvane::cli
