#pragma once

#include "grid/TextGrid.h"
#include "util/Status.h"

#include <filesystem>
#include <string>
#include <vector>

namespace calvane {

inline constexpr const char* kLinkListFileName = "eec_def.cfg";
inline constexpr const char* kNoLinkedDef = "0";

// Bin-to-definition pairs, kept in the plain container with two columns. Row 0 is the
// header; each further row is a bin path and its definition path.
class DefLinkList {
public:
    DefLinkList(); // the header and one empty link row

    // Reads the file; a missing file is created with the header and one empty row. A file
    // that is damaged or does not have two columns is refused and the table is left as it
    // was.
    Status LoadLinkList(const std::filesystem::path& file);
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

    // Fills the empty first link row, or appends a row, then saves.
    Status AddLink(const std::string& binPath, const std::string& defPath);
    // The same without saving, for callers that save once at the end.
    void addLinkRow(const std::string& binPath, const std::string& defPath);

private:
    TextGrid m_table;
    std::filesystem::path m_file;
};

} // namespace calvane
