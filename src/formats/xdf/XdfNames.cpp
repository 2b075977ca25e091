#include "XdfNames.h"

#include <array>
#include <cctype>
#include <initializer_list>

namespace calvane {

std::string normalisedName(std::string_view title) {
    std::string out;
    bool gap = false;
    for (const char c : title) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && std::isalnum(u)) {
            if (gap && !out.empty())
                out.push_back('_');
            out.push_back(static_cast<char>(std::tolower(u)));
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

namespace {

struct PrefixRule {
    std::string_view prefix;
    std::initializer_list<std::string_view> words;
};

// Looked up in order on the normalised category; the first rule with a matching word wins.
const std::array<PrefixRule, 7> kPrefixRules = {{
    {"hego_", {"o2", "hego", "oxygen", "lambda"}},
    {"egr_", {"egr"}},
    {"maf_", {"mass_air", "maf", "airflow"}},
    {"isc_", {"isc", "idle"}},
    {"fuel_", {"fuel", "inject", "adaptive", "dfso", "crank"}},
    {"spark_", {"ignition", "spark", "timing", "knock"}},
    {"trans_", {"transmission", "shift", "tcc", "torque_conv", "line_pressure", "gear"}},
}};

bool hasWord(const std::string& name, std::string_view word) {
    return name.find(word) != std::string::npos;
}

} // namespace

std::string categoryPrefix(std::string_view category) {
    const std::string name = normalisedName(category);
    if (name.empty())
        return {};
    for (const PrefixRule& rule : kPrefixRules)
        for (const std::string_view word : rule.words)
            if (hasWord(name, word))
                return std::string(rule.prefix);
    return name + "_";
}

std::string UniqueNames::claim(const std::string& name) {
    if (m_used.insert(name).second)
        return name;
    // Counting on from the last suffix given for this name keeps many repeats linear.
    int& next = m_nextSuffix.try_emplace(name, 2).first->second;
    std::string candidate;
    do
        candidate = name + "_" + std::to_string(next++);
    while (!m_used.insert(candidate).second);
    return candidate;
}

} // namespace calvane
