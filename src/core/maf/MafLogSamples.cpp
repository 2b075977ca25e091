/*
 * Turns a parsed datalog into TrimSamples for the MAF correction. Each kWanted entry takes the
 * first column whose title name passes its test, then picks a converter from that column's units.
 * A missing column is collected so that every absent quantity is named at once, while unknown
 * units refuse at once. The rows are then read through the chosen columns, each cell parsed in
 * place and converted. A last row left part blank by a stopped logger is dropped, and any other
 * cell that is no finite number refuses the whole log.
 */
#include "maf/MafLogSamples.h"

#include "util/Format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace calvane::maf {

namespace {

// One gram per second is 3600 g an hour, which is 3.6 kg/hr: 10 g/s becomes 36 kg/hr.
constexpr double kKgHrPerGramsPerSecond = 3.6;

struct Title {
    std::string name;  // upper case, trimmed
    std::string units; // as written, trimmed
};

// Only spaces are trimmed, not tabs: "  MAF " gives "MAF", and an all-space text gives an empty
// string.
std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The name is the text before the first '[', or all of it when there is none, since substr with
// npos keeps the rest. The units lie between that '[' and the last ']' and stay empty when either
// is missing or out of order: "Coolant Temp [F]" gives COOLANT TEMP and F.
Title titleOf(const std::string& text) {
    const std::size_t open = text.find('[');
    const std::size_t close = text.rfind(']');
    Title title;
    title.name = toUpper(trimmed(std::string_view(text).substr(0, open)));
    if (open != std::string::npos && close != std::string::npos && close > open)
        title.units = trimmed(std::string_view(text).substr(open + 1, close - open - 1));
    return title;
}

bool has(const std::string& name, std::string_view word) {
    return name.find(word) != std::string::npos;
}

// What a column holds and how its values become the correction's units.
enum class Quantity { Airflow, ShortTrim, LongTrim, FuelStatus, Coolant };

// One quantity the correction needs; its place in kWanted is the place of its value in a sample.
struct Wanted {
    Quantity quantity;
    const char* what; // for the refusal
    bool (*matches)(const std::string& name);
};

// A name holding TRIM, STFT or LTFT; used both to find the trims and to keep them out of the fuel
// status test.
bool isTrim(const std::string& name) {
    return has(name, "TRIM") || has(name, "STFT") || has(name, "LTFT");
}

// The order here fixes both the search order and the order of values[0..4] that builds each
// TrimSample, so an entry cannot move without changing that construction.
constexpr Wanted kWanted[] = {
    {Quantity::Airflow, "the MAF air flow (PID 10)",
     [](const std::string& n) {
         // Substring tests on the upper-cased name: "MASS AIR FLOW RATE" matches, and so does any
         // name merely containing MAF.
         return has(n, "MAF") || has(n, "AIR FLOW") || has(n, "AIRFLOW") || has(n, "MASS AIR");
     }},
    {Quantity::ShortTrim, "the short-term fuel trim (PID 06)",
     [](const std::string& n) { return (has(n, "SHORT") && isTrim(n)) || has(n, "STFT"); }},
    {Quantity::LongTrim, "the long-term fuel trim (PID 07)",
     [](const std::string& n) { return (has(n, "LONG") && isTrim(n)) || has(n, "LTFT"); }},
    {Quantity::FuelStatus, "the fuel system status (PID 03)",
     [](const std::string& n) {
         // "FUEL SYSTEM STATUS" matches. "LONG TERM FUEL TRIM" contains FUEL but is kept out by
         // the trim test, so it is found only as a trim.
         return has(n, "FUEL") && !isTrim(n) && (has(n, "STATUS") || has(n, "SYS"));
     }},
    {Quantity::Coolant, "the coolant temperature (PID 05)",
     [](const std::string& n) { return has(n, "COOLANT") || n == "ECT"; }},
};

// The factor and offset from the column's units to the correction's: none when the units
// are not ones the quantity is logged in.
std::optional<double (*)(double)> converterFor(Quantity quantity, const std::string& units) {
    // Units are compared in lower case, so "G/S" and "g/s" are one unit.
    const std::string u = toLower(units);
    switch (quantity) {
    case Quantity::Airflow:
        if (u == "g/s" || u == "gm/s" || u == "g/sec")
            return [](double v) { return v * kKgHrPerGramsPerSecond; };
        if (u == "kg/hr" || u == "kg/h")
            return [](double v) { return v; };
        return std::nullopt;
    case Quantity::ShortTrim:
    case Quantity::LongTrim:
        // A trim column with no units is taken as per cent.
        if (u == "%" || u.empty())
            return [](double v) { return v; };
        return std::nullopt;
    case Quantity::FuelStatus:
        // The fuel status is taken as it stands, whatever its units.
        return [](double v) { return v; };
    case Quantity::Coolant:
        if (u == "c" || u == "°c" || u == "deg c" || u.empty())
            return [](double v) { return v; };
        if (u == "f" || u == "°f" || u == "deg f")
            return [](double v) { return (v - 32.0) / 1.8; };
        return std::nullopt;
    }
    return std::nullopt;
}

// Read in place: a log holds hundreds of thousands of values.
std::optional<double> numberOf(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    // Spaces are trimmed here too: from_chars takes no leading blanks, and a trailing one would
    // leave end short of the text's end.
    const std::string_view t = text.substr(first, text.find_last_not_of(' ') - first + 1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Refused unless the whole trimmed text is one finite number: "12.5 g" fails the end test, and
    // "nan" or "inf" fail isfinite.
    if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Where one wanted quantity's values lie, and how they become the correction's units; filled in
// kWanted order.
struct Column {
    std::size_t index = 0;
    double (*convert)(double) = nullptr;
};

} // namespace

Result<std::vector<TrimSample>> trimSamplesFromLog(const datalog::LogTable& log,
                                                   const std::string& name) {
    constexpr std::size_t kCount = std::size(kWanted);
    Column columns[kCount];
    std::string missing;
    for (std::size_t w = 0; w < kCount; ++w) {
        std::optional<std::size_t> found;
        // The first matching column wins; later columns with a matching name are never looked at.
        for (std::size_t c = 0; c < log.titles.size() && !found; ++c) {
            const Title title = titleOf(log.titles[c]);
            if (!kWanted[w].matches(title.name))
                continue;
            const auto convert = converterFor(kWanted[w].quantity, title.units);
            // A matching column with unknown units refuses at once rather than falling through to
            // a later column.
            if (!convert)
                return Status::failure(strprintf(
                    "%s: the column \"%s\" holds %s in units maf correct does not know (\"%s\")",
                    name.c_str(), log.titles[c].c_str(), kWanted[w].what, title.units.c_str()));
            columns[w] = {c, *convert};
            found = c;
        }
        // Misses are joined with commas, e.g. "the MAF air flow (PID 10), the coolant temperature
        // (PID 05)".
        if (!found)
            missing += (missing.empty() ? "" : ", ") + std::string(kWanted[w].what);
    }
    if (!missing.empty())
        return Status::failure(name + ": the log has no column for " + missing +
                               ": log them with a PID list that asks for them (such as "
                               "examples/maf_trims.pid)");
    // A log stopped part way through a sample ends with that sample's later values blank:
    // it is no sample. Blanks anywhere else stay a defect of the log.
    std::size_t rowCount = log.rows.size();
    // Only the last row is checked. One blank cell in it, or a row too short to reach a chosen
    // column, drops that row.
    if (rowCount > 0) {
        const std::vector<std::string>& last = log.rows.back();
        for (const Column& column : columns)
            if (column.index >= last.size() || trimmed(last[column.index]).empty()) {
                --rowCount;
                break;
            }
    }
    std::vector<TrimSample> samples;
    samples.reserve(rowCount);
    // Messages number the samples from 1 (r + 1).
    for (std::size_t r = 0; r < rowCount; ++r) {
        double values[kCount] = {};
        for (std::size_t w = 0; w < kCount; ++w) {
            const std::vector<std::string>& row = log.rows[r];
            // A row shorter than the titles reads as blank here and so is refused as no number.
            const std::string_view text =
                columns[w].index < row.size() ? std::string_view(row[columns[w].index]) : "";
            const std::optional<double> value = numberOf(text);
            if (!value)
                return Status::failure(
                    strprintf("%s: sample %zu: %s \"%s\" is not a number", name.c_str(), r + 1,
                              log.titles[columns[w].index].c_str(), trimmed(text).c_str()));
            values[w] = columns[w].convert(*value);
        }
        // The fuel status is truncated to an int: 2.0 gives 2, 2.9 gives 2.
        samples.push_back(
            {values[0], values[1], values[2], static_cast<int>(values[3]), values[4]});
    }
    return samples;
}

} // namespace calvane::maf
