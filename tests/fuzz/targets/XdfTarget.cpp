// XDF definitions: any bytes are imported or refused with a message naming the file. What
// is imported is a definition the program can hold (19 columns, cells of at most 255 bytes
// without tabs or line breaks, unique non-empty names, one row per imported object) and,
// saved with SaveDefFile and loaded back, gives the same rows with no name corrected. The
// overlaps the report lists are exactly the pairs of rows whose bytes meet.

#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "formats/xdf/XdfImport.h"

#include <algorithm>
#include <set>

namespace calvane::fuzz {

namespace {

void checkRows(const XdfImport& imported) {
    const TextGrid& cells = imported.definition.cells();
    if (cells.colCount() != kDefColumnCount)
        violated("xdf", "a definition has 19 columns");
    const XdfReport& report = imported.report;
    if (cells.rowCount() - 1 != report.constants + report.functions + report.tables ||
        report.rows.size() != static_cast<std::size_t>(cells.rowCount() - 1))
        violated("xdf", "one row per imported object");
    std::set<std::string> names;
    for (int r = 1; r < cells.rowCount(); ++r) {
        for (const std::string& cell : cells.row(r))
            if (cell.size() > 255 || cell.find_first_of("\t\r\n") != std::string::npos)
                violated("xdf", "a cell holds at most 255 bytes and no tab or line break");
        const std::string& name = cells.cell(r, colNAME);
        if (name.empty() || !names.insert(name).second)
            violated("xdf", "names are unique and not empty");
    }
}

void checkSavedAndLoaded(const XdfImport& imported) {
    const auto saved = SaveDefFile(imported.definition, scratchFolder() / "fuzz.DEF");
    if (!saved)
        violated("xdf", "an imported definition can be saved");
    DefFile loaded;
    const auto report = LoadDefFile(loaded, *saved);
    if (!report || report->namesCorrected)
        violated("xdf", "a saved import loads without corrections");
    const TextGrid& a = loaded.cells();
    const TextGrid& b = imported.definition.cells();
    if (a.rowCount() != b.rowCount())
        violated("xdf", "a saved import loads with every row");
    for (int r = 0; r < a.rowCount(); ++r)
        if (a.row(r) != b.row(r))
            violated("xdf", "a saved import loads back the same rows");
}

void checkOverlaps(const XdfImport& imported) {
    const DefFile& def = imported.definition;
    if (imported.report.overlaps.size() >= kMaxListedOverlaps)
        return;
    std::vector<TagDef> tags;
    for (int i = 1; i <= def.tagCount(); ++i)
        tags.push_back(def.readTag(i));
    std::set<std::pair<std::string, std::string>> meeting;
    for (std::size_t i = 0; i < tags.size(); ++i)
        for (std::size_t j = i + 1; j < tags.size(); ++j) {
            const TagDef& a = tags[i];
            const TagDef& b = tags[j];
            if (a.addr < b.addr + b.extent() && b.addr < a.addr + a.extent())
                meeting.insert(std::minmax(a.name, b.name));
        }
    std::set<std::pair<std::string, std::string>> listed;
    for (const XdfOverlap& overlap : imported.report.overlaps)
        listed.insert(std::minmax(overlap.first, overlap.second));
    if (listed != meeting || listed.size() != imported.report.overlaps.size())
        violated("xdf", "the overlaps listed are the pairs of rows whose bytes meet");
}

} // namespace

int fuzzXdf(const std::uint8_t* data, std::size_t size) {
    const auto imported = importXdf(std::span(data, size), "fuzz.xdf");
    if (!imported) {
        if (imported.message().rfind("fuzz.xdf", 0) != 0)
            violated("xdf", "a refusal names the file");
        return 0;
    }
    checkRows(*imported);
    checkSavedAndLoaded(*imported);
    checkOverlaps(*imported);
    // The report is written for whatever was imported.
    if (reportText(imported->report).empty())
        violated("xdf", "the report has its summary");
    return 0;
}

} // namespace calvane::fuzz
