#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace calvane::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Thrown only inside the command line front end, for wrong usage; main turns it into exit 2.
struct UsageError {
    std::string message;
};

// Positional words and "--name value" / "-o value" options of one command.
class CliArgs {
public:
    // valueOptions are the options that take a value; anything else starting with '-' is an
    // unknown option.
    CliArgs(const std::vector<std::string>& words, const std::vector<std::string>& valueOptions);

    const std::vector<std::string>& positional() const { return m_positional; }
    // Exactly n positional words, or a usage error.
    void expectPositional(std::size_t n) const;
    std::optional<std::string> option(const std::string& name) const;
    std::string requireOption(const std::string& name) const;

private:
    std::vector<std::string> m_positional;
    std::map<std::string, std::string> m_options;
};

// One line on stderr naming the file and the defect; returns kExitFailure.
int fail(const std::string& message);

} // namespace calvane::cli
