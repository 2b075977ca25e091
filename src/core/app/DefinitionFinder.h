#pragma once

#include "defs/LinkList.h"

#include <filesystem>
#include <string>
#include <vector>

namespace calvane {

inline constexpr const char* kNotLinkedCaption = "DEFINITION FILE NOT LINKED TO ";
// The choice, beside linking a definition, that opens the bin with an empty one.
inline constexpr const char* kOpenWithoutDefinition = "Open without a definition";

// How a bin opened from the main window finds its definition file.
struct DefinitionRoute {
    enum class Kind {
        ByStrategy, // the definitions folder holds <strategy>.def
        Linked,     // the link list names one or more definitions
        NotLinked,  // the user is asked to link one
    };
    Kind kind = Kind::NotLinked;
    std::string strategy;
    std::filesystem::path strategyDefinition;   // ByStrategy
    std::vector<std::string> linkedDefinitions; // Linked, in row order
    std::string caption;                        // NotLinked
    std::string text;                           // NotLinked
};

// Whether a strategy name can stand as a file name: not empty, no folder separator (slash
// or backslash) and no "..".
bool isPlainFileName(const std::string& name);

// "<strategy>.def" in the definitions folder, matching the name without regard to case;
// empty when there is none or when the name is not a plain file name.
std::filesystem::path findStrategyDefinition(const std::filesystem::path& definitionsFolder,
                                             const std::string& strategy);

// Where an XDF chosen to link a bin is imported: "NAME.DEF" in the definitions folder, NAME
// being the XDF's base name; when the folder already holds that name in another case, that
// file, so that one name never stands for two files.
std::filesystem::path importedDefinitionPath(const std::filesystem::path& definitionsFolder,
                                             const std::filesystem::path& xdf);

DefinitionRoute routeDefinition(const std::string& binPath, const std::string& strategy,
                                const std::filesystem::path& definitionsFolder,
                                const DefLinkList& links);

// The message of the data editor's own Open when the bin has no link.
std::string notLinkedBeforeEditingText(const std::string& binPath);

} // namespace calvane
