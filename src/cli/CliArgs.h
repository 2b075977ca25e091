#pragma once

#include <cstdint>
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

    // Typed options: the whole value must be the number, or the command stops with a usage
    // error naming the option and the text, before anything is read or written.
    std::optional<std::uint64_t> hexOption(const std::string& name, std::uint64_t highest) const;
    std::optional<long> wholeOption(const std::string& name, long lowest, long highest) const;
    std::optional<double> realOption(const std::string& name) const;

private:
    std::vector<std::string> m_positional;
    std::map<std::string, std::string> m_options;
};

// The typed readers behind the options, for positional words too; `what` names the word in the
// usage error. Hexadecimal: digits 0-9, A-F, a-f only (no prefix, no sign); a value too large
// for 64 bits reads as UINT64_MAX, so a caller that allows that much can say "past the end".
std::uint64_t readHex(const std::string& what, const std::string& text, std::uint64_t highest);
// Decimal digits with an optional sign, within [lowest, highest].
long readWhole(const std::string& what, const std::string& text, long lowest, long highest);
// A finite real in the C form ("0.5", "-2", "1e-3"); no NaN, no infinity, nothing after it.
double readReal(const std::string& what, const std::string& text);

// One line on stderr naming the file and the defect; returns kExitFailure.
int fail(const std::string& message);

} // namespace calvane::cli
