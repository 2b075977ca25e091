/*
 * Checks the editor's command-line parser against a table of word lists, and checks that the usage
 * text names each option. Each parse yields an action, a splash flag, the bin paths in the order
 * given and the first word taken as an unknown option. Help outranks version and a bad option, and
 * a bad option still gets reported beside help. Version keeps the bins it saw. After "--" every
 * word is a bin, even one that starts with a dash, and a lone "-" is a name.
 */
#include "app/EditorCommandLine.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using Action = EditorCommandLine::Action;
using Words = std::vector<std::string>;

// One row of the table: the words given and the action, splash flag, bins and unknown option the
// parser should return.
struct Case {
    const char* name;
    Words words;
    Action action;
    bool splash;
    Words bins;
    std::string unknownOption;
};

TEST(EditorCommandLine, ActionsSplashAndBins) {
    const Case cases[] = {
        {"nothing", {}, Action::Run, true, {}, ""},
        {"bins in order", {"a.bin", "dir/b.BIN"}, Action::Run, true, {"a.bin", "dir/b.BIN"}, ""},
        {"no splash anywhere", {"a.bin", "--no-splash"}, Action::Run, false, {"a.bin"}, ""},
        {"help", {"--help"}, Action::Help, true, {}, ""},
        {"short help", {"-h"}, Action::Help, true, {}, ""},
        {"version", {"--version"}, Action::Version, true, {}, ""},
        {"help wins over version", {"--version", "--help"}, Action::Help, true, {}, ""},
        {"help wins over a bad option", {"--bogus", "--help"}, Action::Help, true, {}, "--bogus"},
        {"version beside a bin", {"a.bin", "--version"}, Action::Version, true, {"a.bin"}, ""},
        {"unknown option", {"a.bin", "--frob", "-x"}, Action::Usage, true, {"a.bin"}, "--frob"},
        {"single dash unknown", {"-x"}, Action::Usage, true, {}, "-x"},
        {"after -- every word is a bin",
         {"--", "--help", "-x.bin"},
         Action::Run,
         true,
         {"--help", "-x.bin"},
         ""},
        {"a lone dash is a name", {"-"}, Action::Run, true, {"-"}, ""},
    };
    for (const Case& c : cases) {
        // Each case parses on its own, so no state carries from one case to the next.
        const EditorCommandLine line = parseEditorCommandLine(c.words);
        EXPECT_EQ(line.action, c.action) << c.name;
        EXPECT_EQ(line.splash, c.splash) << c.name;
        EXPECT_EQ(line.bins, c.bins) << c.name;
        EXPECT_EQ(line.unknownOption, c.unknownOption) << c.name;
    }
}

TEST(EditorCommandLine, UsageNamesEveryOption) {
    const std::string usage = editorUsage();
    // rfind at position 0 checks for a prefix: the text must begin with "usage: calvane ".
    EXPECT_EQ(usage.rfind("usage: calvane ", 0), 0u) << usage;
    for (const char* option : {"--no-splash", "--help", "--version", "CALVANE_HOME"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The usage text ends with a newline.
    EXPECT_EQ(usage.back(), '\n');
}

} // namespace
} // namespace calvane
