/*
 * Decides where an opened bin's definition comes from. First it looks for "<strategy>.def" in the
 * definitions folder, trying the exact name and then a case-insensitive scan. Next come the link
 * list's entries for the bin. Otherwise the route is NotLinked, with a caption and a message that
 * say whether the strategy was known. importedDefinitionPath uses the same lookup so that an
 * imported XDF reuses a file already present under another case.
 */
#include "DefinitionFinder.h"

#include "image/Strategy.h"
#include "util/Format.h"

namespace calvane {

namespace fs = std::filesystem;

bool isPlainFileName(const std::string& name) {
    // The name may come from a bin's ".HEX" text, which is whatever the file holds: a
    // separator or ".." there must not lead the lookup out of the definitions folder.
    return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos;
}

fs::path findStrategyDefinition(const fs::path& definitionsFolder, const std::string& strategy) {
    // An unrecognised strategy or a name that could leave the folder returns an empty path.
    if (strategy == kStrategyNotFound || !isPlainFileName(strategy))
        return {};
    const std::string wanted = strategy + ".def";
    const fs::path exact = definitionsFolder / wanted;
    std::error_code ec;
    // The exact name is tried before any folder scan; errors set ec instead of throwing, so they
    // lead to an empty path.
    if (fs::is_regular_file(exact, ec))
        return exact;
    // On an iteration error the loop does not run. With several names that differ only in case,
    // the first in directory order wins.
    for (const auto& entry : fs::directory_iterator(definitionsFolder, ec))
        if (entry.is_regular_file(ec) && equalsNoCase(entry.path().filename().string(), wanted))
            return entry.path();
    return {};
}

fs::path importedDefinitionPath(const fs::path& definitionsFolder, const fs::path& xdf) {
    const std::string name = xdf.stem().string();
    const fs::path existing = findStrategyDefinition(definitionsFolder, name);
    // A new file gets the upper-case ".DEF" extension: "abc.xdf" gives "abc.DEF", unless "ABC.def"
    // already exists, in which case that file is used.
    return existing.empty() ? definitionsFolder / (name + ".DEF") : existing;
}

DefinitionRoute routeDefinition(const std::string& binPath, const std::string& strategy,
                                const fs::path& definitionsFolder, const DefLinkList& links) {
    DefinitionRoute route;
    route.strategy = strategy;
    const bool known = strategy != kStrategyNotFound;
    if (known) {
        route.strategyDefinition = findStrategyDefinition(definitionsFolder, strategy);
        if (!route.strategyDefinition.empty()) {
            route.kind = DefinitionRoute::Kind::ByStrategy;
            return route;
        }
    }
    // Reached when the strategy is unknown or has no file in the folder.
    route.linkedDefinitions = links.linkedDefs(binPath);
    if (!route.linkedDefinitions.empty()) {
        route.kind = DefinitionRoute::Kind::Linked;
        return route;
    }
    route.kind = DefinitionRoute::Kind::NotLinked;
    route.caption = kNotLinkedCaption + binPath;
    // The message names the expected definition only when the strategy was recognised.
    if (known)
        route.text = binPath + " must be linked to " + toUpper(strategy) +
                     ".DEF before editing, but the program can not find this def file.";
    else
        route.text = "The program does not recognize which strategy to use for " + binPath +
                     ". Please select a definition file";
    return route;
}

std::string notLinkedBeforeEditingText(const std::string& binPath) {
    return binPath + " must be linked before editing. Press OK to link";
}

} // namespace calvane
