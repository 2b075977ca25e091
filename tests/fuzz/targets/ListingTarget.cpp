// Listing texts: any text through the LOOM listing annotator (against a fixed image and
// definition) and the text filters (switches, REG_F4, REG_F8, REG_FE), all of which read a text
// in fixed-length pieces.

#include "AnalysisFixture.h"
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "analysis/AnalysisReports.h"
#include "analysis/FindTxt.h"
#include "util/Format.h"

#include <functional>
#include <string>
#include <vector>

namespace calvane::fuzz {

namespace {

using namespace calvane::analysis;

constexpr std::string_view kName = "listing";
// The annotated text must end with this heading followed at once by the pointer table.
constexpr std::string_view kPointersHeading = "\nRAM POINTERS\n";
// 0x00 .. 0xFE, "XX YYYY\n" each.
constexpr std::size_t kPointerLines = 0xFF;
// Each pointer line is 8 characters with its newline, so the table takes 0xFF * 8 = 2040 bytes.
constexpr std::size_t kPointerLineLength = 8;
// Lines longer than this may be read in several pieces, so the exact comparison in checkFilter is
// made only when every line fits.
constexpr std::size_t kFilterReadLimit = 79;

// Each line keeps its '\n', the last may lack one, and empty text gives no lines, e.g. "a\nb"
// gives {"a\n", "b"}.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

void checkLoom(const std::string& listing) {
    const Report report =
        ParseLoomListing(listing, "/nowhere/fuzz.lst", listingImage(), analysisDefinition());
    // The report's path is the listing's path with "_lst" appended.
    if (report.file != std::filesystem::path("/nowhere/fuzz.lst_lst"))
        violated(kName, "the annotated listing is written beside the listing");
    const std::string& text = report.text;
    const std::size_t tableLength = kPointerLines * kPointerLineLength;
    if (text.size() < kPointersHeading.size() + tableLength)
        violated(kName, "the annotated listing ends with the RAM pointers");
    // The heading is 14 characters, so a 3000-byte text has it at 3000 - 2040 - 14 = 946.
    const std::size_t heading = text.size() - tableLength - kPointersHeading.size();
    if (std::string_view(text).substr(heading, kPointersHeading.size()) != kPointersHeading)
        violated(kName, "the RAM pointers follow the annotated lines");
    const std::vector<std::string_view> table =
        linesOf(std::string_view(text).substr(heading + kPointersHeading.size()));
    // 255 lines cover registers 00 to FE.
    if (table.size() != kPointerLines)
        violated(kName, "the RAM pointers list every register but FF");
    for (std::size_t reg = 0; reg < table.size(); ++reg)
        if (table[reg].substr(0, 3) != strprintf("%02X ", static_cast<unsigned>(reg)))
            violated(kName, "the RAM pointers list every register but FF in order");
    // Every annotation starts from a '$': a text without one is copied as it is.
    if (listing.find('$') == std::string::npos && text.substr(0, heading) != listing)
        violated(kName, "a listing without addresses is copied unchanged");
}

// A text filter that copies the 79-character pieces naming any of `names`.
struct LineFilter {
    // The file name the filter's report must carry.
    const char* file;
    // Substrings of which each kept line must contain at least one.
    std::vector<std::string_view> names;
    // The filter itself, taking the whole text and returning its report.
    std::function<Report(const std::string&)> run;
};

const std::vector<LineFilter>& lineFilters() {
    // Built once on first use: the switch filter and three FindTxt filters, each with its report
    // file and the names its lines must hold.
    static const std::vector<LineFilter> filters = {
        {"switch.txt", {"_sw"}, SwitchFromText},
        {"reg_f4.txt",
         {"REG_F4"},
         [](const std::string& t) { return FindTxt(TxtFilter::RegF4, t); }},
        {"reg_f8.txt",
         {"REG_F8", " F8,"},
         [](const std::string& t) { return FindTxt(TxtFilter::RegF8Spark, t); }},
        {"reg_fe.txt",
         {"REG_FE", " F0,", " FE,"},
         [](const std::string& t) { return FindTxt(TxtFilter::RegFeSpark, t); }},
    };
    return filters;
}

// True when any name occurs anywhere in the line; an empty list of names gives false.
bool namesAny(std::string_view line, const std::vector<std::string_view>& names) {
    for (const std::string_view name : names)
        if (line.find(name) != std::string_view::npos)
            return true;
    return false;
}

void checkFilter(const LineFilter& filter, const std::string& text) {
    const Report report = filter.run(text);
    if (report.file != std::filesystem::path(filter.file))
        violated(kName, "a text filter writes its own file");
    const std::string& out = report.text;
    // A filter may drop text but never add any, so its output is never longer than its input.
    if (out.size() > text.size())
        violated(kName, "a text filter only drops text");
    const std::vector<std::string_view> outLines = linesOf(out);
    for (const std::string_view line : outLines)
        if (!namesAny(line, filter.names))
            violated(kName, "every line a text filter keeps names what it looks for");
    // Running a filter over its own output must return that output unchanged.
    if (filter.run(out).text != out)
        violated(kName, "filtering a filter's lines again keeps all of them");
    // When no line needs more than one read, the filter keeps exactly the lines that name
    // what it looks for, each once, in order.
    const std::vector<std::string_view> inLines = linesOf(text);
    // Lines are measured with their '\n', so 78 characters and a newline make 79 and still count
    // as short.
    bool shortLines = true;
    for (const std::string_view line : inLines)
        shortLines = shortLines && line.size() <= kFilterReadLimit;
    if (!shortLines)
        return;
    std::vector<std::string_view> wanted;
    for (const std::string_view line : inLines)
        if (namesAny(line, filter.names))
            wanted.push_back(line);
    // Comparing string_views compares their characters, so the kept lines must equal the wanted
    // lines in content, count and order.
    if (outLines != wanted)
        violated(kName,
                 "a text filter copies each line that names what it looks for once, in order");
}

} // namespace

int fuzzListing(const std::uint8_t* data, std::size_t size) {
    // The text is copied into a std::string for the readers, which take const std::string&; NUL
    // bytes in the input stay part of it.
    const std::string text(asText({data, size}));
    checkLoom(text);
    for (const LineFilter& filter : lineFilters())
        checkFilter(filter, text);
    return 0;
}

} // namespace calvane::fuzz
