/*
 * Finds and reads the definition a command works with. --def comes first; otherwise the bin's
 * absolute, normalised path is looked up in the link list file named by the settings. The chosen
 * file then gets the editor's in-memory tag-name fixes.
 */
#include "CliDefinition.h"

#include "defs/LinkList.h"
#include "editor/TagTree.h"
#include "util/FileIO.h"

namespace calvane::cli {

namespace fs = std::filesystem;

fs::path fullPath(const std::string& path) {
    return fs::absolute(fs::path(path)).lexically_normal();
}

Result<DefFile> readHeldDefinition(const fs::path& path) {
    auto read = readDefinitionFile(path);
    if (!read)
        return read.status();
    read->FixTagNames();
    lowerCaseTagNames(*read);
    return read;
}

Result<DefFile> definitionFor(const CliSettings& cli, const fs::path& bin,
                              const std::optional<std::string>& given) {
    if (given)
        return readHeldDefinition(*given);
    const fs::path linkFile = cli.settings.definitionFileName();
    // No link file at all gives an empty definition, not an error.
    if (!fileExists(linkFile))
        return DefFile();
    DefLinkList links;
    // A link file that exists but fails to load stops the command with its status.
    if (const Status loaded = links.LoadLinkList(linkFile); !loaded)
        return loaded;
    const std::string linked = links.FindLinkedDef(bin.string());
    if (linked == kNoLinkedDef || !fileExists(linked))
        return DefFile();
    return readHeldDefinition(linked);
}

} // namespace calvane::cli
