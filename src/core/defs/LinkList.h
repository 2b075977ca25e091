#pragma once

#include "grid/TextGrid.h"
#include "util/Status.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace calvane {

inline constexpr const char* kLinkListFileName = "eec_def.cfg";
inline constexpr const char* kNoLinkedDef = "0";

// What loadForOpening did with the file.
struct LinkListOpening {
    // Where a damaged file was kept; empty when the file was read as it was.
    std::filesystem::path keptAs;
    // For the user: what was wrong, where the file went and that an empty list was started.
    // Empty when the file was read as it was.
    std::string notice;
};

// Bin-to-definition pairs, kept in the plain container with two columns. Row 0 is the
// header; each further row is a bin path and its definition path.
//
// Several windows hold a copy of the same file, so no change is written from a copy: every
// change (AddLink, RemoveLink, changeFile) reads the file afresh, applies itself to what it
// read and writes that back. The table then holds the file as written.
class DefLinkList {
public:
    DefLinkList(); // the header and one empty link row

    // Reads the file; a missing file is created with the header and one empty row. A file
    // that is damaged or does not have two columns is refused and the table is left as it
    // was.
    Status LoadLinkList(const std::filesystem::path& file);

    // LoadLinkList for opening a bin, where a damaged list must not block every open: a file
    // that is empty, cut short, or not two columns is renamed by setDamagedFileAside, an
    // empty list is started and written in its place, and the notice says so. Refused only
    // when the file cannot be read at all (a folder, no permission) or the damaged file
    // cannot be moved or replaced.
    Result<LinkListOpening> loadForOpening(const std::filesystem::path& file);

    // Writes the table as it stands, replacing the whole file: for the definition editor's
    // own Save, where the user has edited the list as a whole.
    Status SaveLinkList() const;
    Status SaveLinkList(const std::filesystem::path& file) const;

    const std::filesystem::path& file() const { return m_file; }
    void setFile(std::filesystem::path file) { m_file = std::move(file); }

    TextGrid& table() { return m_table; }
    const TextGrid& table() const { return m_table; }
    int linkRowCount() const { return m_table.rowCount() - 1; }
    // "Link Files[n]" with n = rows − 1.
    std::string counterText() const;

    // The definition of the last row whose bin cell equals binPath without regard to case,
    // or "0".
    std::string FindLinkedDef(const std::string& binPath) const;
    // Every definition linked to binPath, in row order.
    std::vector<std::string> linkedDefs(const std::string& binPath) const;
    bool IsBinLinked(const std::string& binPath) const;

    // Reads the file afresh, fills its empty first link row or appends a row, and writes it.
    Status AddLink(const std::string& binPath, const std::string& defPath);
    // Reads the file afresh, removes the last row holding exactly these two cells (the only
    // link row is emptied rather than removed) and writes it; nothing is written when no
    // row matches.
    Status RemoveLink(const std::string& binPath, const std::string& defPath);
    // Reads the file afresh (a missing file reads as the empty list), applies `change` to
    // this list, and writes the file when `change` returns true. A file that cannot be read
    // or is damaged is refused, nothing is written, and the table is left as it was.
    Status changeFile(const std::function<bool(DefLinkList&)>& change);

    // The table edits behind AddLink and RemoveLink, without reading or writing the file.
    void addLinkRow(const std::string& binPath, const std::string& defPath);
    bool removeLinkRow(const std::string& binPath, const std::string& defPath);

private:
    TextGrid m_table;
    std::filesystem::path m_file;
};

// Renames a damaged file to "<name>.damaged" beside it; when that name is taken, to
// "<name>.damaged.1", "<name>.damaged.2" and so on, the first that is free, so no earlier
// copy is ever overwritten. Returns the new path.
Result<std::filesystem::path> setDamagedFileAside(const std::filesystem::path& file);

} // namespace calvane
