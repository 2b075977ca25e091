#pragma once

#include "TagDef.h"
#include "grid/TextGrid.h"
#include "util/FileIO.h"
#include "util/Status.h"

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace calvane {

// A definition in memory: row 0 holds the column names, rows 1..n the tags, 19 columns.
// The two indexes are rebuilt at the end of every load; later edits are not seen by them
// until the next load (rebuildIndexes).
class DefFile {
public:
    DefFile(); // the header and one empty tag row

    TextGrid& cells() { return m_cells; }
    const TextGrid& cells() const { return m_cells; }
    int tagCount() const { return m_cells.rowCount() - 1; }
    const std::string& cell(int row, DefColumn col) const { return m_cells.cell(row, col); }

    const std::filesystem::path& path() const { return m_path; }
    void setPath(std::filesystem::path path) { m_path = std::move(path); }

    // "Tags[n]".
    std::string counterText() const;

    void setHeaderRow();
    void rebuildIndexes();
    // Row of the tag whose lower-cased NAME equals the key byte for byte, or 0. Callers
    // lower-case the key.
    int FindTagByName(std::string_view lowerName) const;
    // Row of the tag whose ADDR equals the address, or 0.
    int FindTagByAddress(std::uint32_t address) const;

    // The typed reading of a row; a Table also gets the names of its label tags (the last
    // row with a matching ADDR wins). Rows outside the table read as all zero.
    TagDef readTag(int row) const;
    // The same without the label names: no scan of the other rows, for callers that read
    // every row.
    TagDef readTagFields(int row) const;
    // NAME by ADDR over the current cells, the last row winning: label names for callers
    // that read every row.
    std::unordered_map<std::uint32_t, std::string> namesByAddress() const;
    // By lower-cased name; an unknown name gives an all-zero record.
    TagDef tagByName(std::string_view lowerName) const;

    // Spelling corrections of names; true when any cell changed.
    bool FixTagNames();
    // Sorts rows 1..n by NAME as stored, byte by byte; progress gets (rows done, rows).
    void SortTagsByName(const std::function<void(int, int)>& progress = {});

    Bytes plainContainer() const;

private:
    TextGrid m_cells;
    std::filesystem::path m_path;
    std::vector<std::pair<std::uint32_t, int>> m_byAddress;
    std::vector<std::pair<std::string, int>> m_byName;
};

// The last row (1..n) whose NAME equals the name in any case, or 0: of several rows with one
// name, the last counts.
int lastRowNamed(const DefFile& def, std::string_view name);

// One name after the five corrections, and whether any applied.
std::pair<std::string, bool> correctTagName(const std::string& name);

struct DefLoadReport {
    bool fileMissing = false;          // the holder got the header; the caller asks for a file
    bool convertedToScrambled = false; // a plain file was rewritten in the scrambled layout
    bool namesCorrected = false;       // names were corrected (and saved at once)
    std::filesystem::path savedAs;     // where the corrected definition was saved
    std::vector<std::string> warnings; // rewrites the disk refused
};

inline constexpr const char* kIntegrityCaption = "DEFINITION FILE INTEGRITY ERROR--";

// A definition file's rows, scrambled or plain, read without changing the file: refused
// when damaged or when it does not have 19 columns. `scrambled` tells which layout it had.
struct DefinitionRows {
    TextGrid rows;
    bool scrambled = false;
};
Result<DefinitionRows> readDefinitionRows(const std::filesystem::path& path);

// The same into a holder (path set, indexes built), with nothing corrected.
Result<DefFile> readDefinitionFile(const std::filesystem::path& path);

// Fills the holder from a scrambled or plain definition file. Refused, leaving the cells as
// they were, when the column count is not 19 or the file is damaged.
Result<DefLoadReport> LoadDefFile(DefFile& def, const std::filesystem::path& path);

// ".DEF" unless the extension already reads ".DEF" in any case.
std::filesystem::path forceDefExtension(const std::filesystem::path& path);

// Writes the holder as a scrambled definition file (extension forced) and returns the path.
Result<std::filesystem::path> SaveDefFile(const DefFile& def, const std::filesystem::path& path);

} // namespace calvane
