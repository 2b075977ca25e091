#pragma once

// Runs the calvane-cli executable in a folder, as a user would from a shell.

#include "../../core/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace calvane::test {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuote(const std::string& word) {
    std::string q = "'";
    for (char c : word)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A shell command line run in `folder`; stdout and stderr are captured through files there.
inline CliRun runInFolder(const std::filesystem::path& folder, const std::string& commandLine) {
    const std::string command = "cd " + shellQuote(folder.string()) + " && " + commandLine + " >" +
                                shellQuote((folder / ".out").string()) + " 2>" +
                                shellQuote((folder / ".err").string());
    const int raw = std::system(command.c_str());
    CliRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = slurp(folder / ".out");
    run.err = slurp(folder / ".err");
    return run;
}

// calvane-cli WORDS… run in `folder`.
inline CliRun runCli(const std::filesystem::path& folder, const std::vector<std::string>& words) {
    std::string command = shellQuote(CALVANE_CLI);
    for (const auto& w : words)
        command += " " + shellQuote(w);
    return runInFolder(folder, command);
}

// A test with a folder of its own in which calvane-cli runs.
class CliFolderTest : public ::testing::Test {
protected:
    CliRun cli(const std::vector<std::string>& words) { return runCli(dir.path(), words); }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    TempDir dir;
};

} // namespace calvane::test
