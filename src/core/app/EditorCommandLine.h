#pragma once

#include <string>
#include <vector>

namespace calvane {

// What the words after the editor's program name ask for. --help and --version win over
// everything else, so that they answer even beside a mistyped option.
struct EditorCommandLine {
    enum class Action { Run, Help, Version, Usage };
    Action action = Action::Run;
    bool splash = true;
    std::vector<std::string> bins;
    // For Usage: the option that is not known.
    std::string unknownOption;
};

EditorCommandLine parseEditorCommandLine(const std::vector<std::string>& words);

// The text of --help, ending in a line feed.
std::string editorUsage();

} // namespace calvane
