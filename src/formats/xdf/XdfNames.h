#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace calvane {

// A title as a tag name: lower case, every run of characters other than ASCII letters and
// digits one "_", none at either end.
std::string normalisedName(std::string_view title);

// The name prefix for an XDF category, chosen so that the tag tree's category rule
// (tagCategory) files the tag under the matching root: a category about fuel becomes
// "fuel_", ignition "spark_", transmission "trans_", mass air "maf_", idle air "isc_",
// EGR "egr_", oxygen sensors "hego_" (first match in that order: hego, egr, maf, isc, fuel, spark,
// trans); any other category is its own normalised name followed by "_" (placed under
// Miscellaneous). Empty for no category.
std::string categoryPrefix(std::string_view category);

// Hands out names once: a name already given gets "_2", "_3"... appended.
class UniqueNames {
public:
    std::string claim(const std::string& name);

private:
    std::unordered_set<std::string> m_used;
    std::unordered_map<std::string, int> m_nextSuffix;
};

} // namespace calvane
