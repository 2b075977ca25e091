#pragma once

#include "XdfOverlaps.h"

#include "defs/DefFile.h"
#include "util/Status.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace calvane {

// An XDF object imported with its scaling left raw, because its equation is not a plain
// multiplication or division of X.
struct XdfRawRow {
    std::string name;     // the row's NAME, "_raw" included
    std::string equation; // as written in the XDF ("x: ..., y: ..." for a Function)
};

// An XDF object that produced no row.
struct XdfSkipped {
    std::string title; // the XDF title as written
    std::string kind;  // "constant", "function" or "table"
    std::string reason;
};

// What the definition rows do not show: where each row came from.
struct XdfRowInfo {
    std::string name;
    std::string category; // first category, empty when none
    std::string description;
};

struct XdfReport {
    int constants = 0;
    int functions = 0;
    int tables = 0;
    std::vector<XdfRawRow> raw;
    std::vector<XdfSkipped> skipped;
    // Rows that share image bytes: typing into one changes the other.
    std::vector<XdfOverlap> overlaps;
    // Axis labels that were not imported, links that lead nowhere or to no function, counts
    // the XDF gives twice and differently, objects of other kinds.
    std::vector<std::string> notes;
    std::vector<XdfRowInfo> rows;
};

struct XdfImport {
    // Header row and one row per imported object, in the XDF's order; cells are
    // Windows-1252 like every definition cell. Ready for SaveDefFile, or for
    // appendTagRows(target, definition.cells()).
    DefFile definition;
    XdfReport report;
};

// Reads XDF XML (format 1.x) in UTF-8, Windows-1252 or UTF-16 (with or without a byte-order
// mark). Refused: the binary XDF form ("NAME.xdf is a binary XDF file; save it as XML
// first"), damaged XML ("NAME.xdf line N: ..."), a root other than XDFFORMAT, more than
// kMaxXdfBytes. fileName names the file in messages.
Result<XdfImport> importXdf(std::span<const std::uint8_t> bytes, const std::string& fileName);
Result<XdfImport> importXdfFile(const std::filesystem::path& path);

inline constexpr std::size_t kMaxXdfBytes = 64u << 20;
// More overlapping pairs than this are not listed one by one.
inline constexpr std::size_t kMaxListedOverlaps = 10000;

// "imported 169 constants, 80 functions, 23 tables; 3 rows raw; 2 skipped", then one line per
// raw row, per skipped object and per pair of overlapping rows.
std::string summaryText(const XdfReport& report);
// The summary, the notes, then every row's category and description.
std::string reportText(const XdfReport& report);

} // namespace calvane
