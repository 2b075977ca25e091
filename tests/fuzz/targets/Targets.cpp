/*
 * Holds the fixed list of seventeen named fuzz entry points, handed out whole by targets() or one
 * at a time by name.
 */
#include "FuzzTargets.h"

#include <array>

namespace calvane::fuzz {

namespace {
constexpr std::array<Target, 17> kTargets = {{
    {"container", fuzzContainer},
    {"scrambled", fuzzScrambled},
    {"definition", fuzzDefinition},
    {"linklist", fuzzLinkList},
    {"bin", fuzzBin},
    {"block", fuzzBlock},
    {"clipboard", fuzzClipboard},
    {"hexcells", fuzzHexCells},
    {"numbers", fuzzNumbers},
    {"xls", fuzzXls},
    {"analysis", fuzzAnalysis},
    {"listing", fuzzListing},
    {"pid", fuzzPid},
    {"maf", fuzzMaf},
    {"update", fuzzUpdate},
    {"xdf", fuzzXdf},
    {"trimlog", fuzzTrimLog},
}};
} // namespace

std::span<const Target> targets() {
    return kTargets;
}

// Looks for an exact, case-sensitive match in list order; an unknown name gives nullptr.
const Target* findTarget(std::string_view name) {
    for (const Target& target : kTargets)
        if (target.name == name)
            return &target;
    return nullptr;
}

} // namespace calvane::fuzz
