/*
 * Reads the editor's words in one pass: options set flags, and every other word is a bin to open.
 * The action is decided at the end, so its precedence does not depend on where each option
 * appears.
 */
#include "EditorCommandLine.h"

namespace calvane {

EditorCommandLine parseEditorCommandLine(const std::vector<std::string>& words) {
    EditorCommandLine line;
    bool help = false;
    bool version = false;
    bool onlyBins = false;
    for (const std::string& word : words) {
        // Empty words, a lone "-", words not starting with '-', and every word after "--" are
        // bins.
        if (onlyBins || word.empty() || word[0] != '-' || word == "-")
            line.bins.push_back(word);
        else if (word == "--")
            onlyBins = true; // a bin whose name starts with '-' follows
        else if (word == "--help" || word == "-h")
            help = true;
        else if (word == "--version")
            version = true;
        else if (word == "--no-splash")
            line.splash = false;
        else if (line.unknownOption.empty())
            line.unknownOption = word;
    }
    // Help wins over Version, which wins over Usage; for example, "--version -x" gives Version.
    if (help)
        line.action = EditorCommandLine::Action::Help;
    else if (version)
        line.action = EditorCommandLine::Action::Version;
    else if (!line.unknownOption.empty())
        line.action = EditorCommandLine::Action::Usage;
    return line;
}

std::string editorUsage() {
    return "usage: calvane [--no-splash] [BIN...]\n"
           "\n"
           "The Calvane calibration editor. Each BIN named opens in a data editor window.\n"
           "\n"
           "  --no-splash   start without the splash window\n"
           "  --help, -h    print this text and exit\n"
           "  --version     print the version and exit\n"
           "\n"
           "The program folder (bins, definitions, tunes, the link list eec_def.cfg) is\n"
           "CALVANE_HOME when set, else the program's own folder when it is writable, else\n"
           "the per-user data folder. calvane-cli --help lists the command-line tools.\n";
}

} // namespace calvane
