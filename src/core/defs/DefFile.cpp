/*
 * Holds a definition as a text grid whose row 0 is the column header and whose later rows are
 * tags. Two sorted indexes, by address and by lower-cased name, map keys to row numbers.
 * rebuildIndexes builds the indexes from the cells and the Find methods binary-search them, so
 * those lookups see the cells as of the last rebuild, while readTag, namesByAddress and
 * lastRowNamed scan the cells as they are. Files are read plain or scrambled, chosen by a leading
 * marker, and are always saved scrambled with a .DEF extension. LoadDefFile adds the load-time
 * upkeep: a missing file starts a new definition, a plain file is rewritten scrambled, and
 * misspelled tag names are corrected and saved.
 */
#include "DefFile.h"

#include "PlainContainer.h"
#include "Scramble.h"
#include "util/Format.h"

#include <algorithm>
#include <array>

namespace calvane {

namespace fs = std::filesystem;

std::uint64_t TagDef::extent() const {
    // A tag with any non-positive dimension covers no bytes. A table of 16 rows, 16 columns and
    // size 2 covers 16 × 16 × 2 = 512 bytes, and any product past kMaxTagExtent is capped at that
    // value.
    if (rows <= 0 || cols <= 0 || size <= 0)
        return 0;
    // Each factor is below 2^31, so rows × cols fits; the last product is checked so that a
    // damaged row never wraps to a small extent.
    const std::uint64_t cells = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
    const auto bytesPerCell = static_cast<std::uint64_t>(size);
    if (cells > kMaxTagExtent / bytesPerCell)
        return kMaxTagExtent;
    return cells * bytesPerCell;
}

DefFile::DefFile() : m_cells(2, kDefColumnCount, 1, 0) {
    setHeaderRow();
    rebuildIndexes();
}

void DefFile::setHeaderRow() {
    // An empty grid first gets one row. Whatever row 0 held is then overwritten with the column
    // names.
    if (m_cells.rowCount() < 1)
        m_cells.resize(1, kDefColumnCount);
    for (int c = 0; c < kDefColumnCount; ++c)
        m_cells.setCell(0, c, std::string(kDefColumnNames[static_cast<std::size_t>(c)]));
}

std::string DefFile::counterText() const {
    return "Tags[" + std::to_string(tagCount()) + "]";
}

void DefFile::rebuildIndexes() {
    m_byAddress.clear();
    m_byName.clear();
    const int rows = m_cells.rowCount();
    m_byAddress.reserve(static_cast<std::size_t>(std::max(0, rows - 1)));
    m_byName.reserve(static_cast<std::size_t>(std::max(0, rows - 1)));
    for (int r = 1; r < rows; ++r) {
        m_byAddress.emplace_back(scanHex32(m_cells.cell(r, colADDR)), r);
        m_byName.emplace_back(toLower(m_cells.cell(r, colNAME)), r);
    }
    // Sorting pairs also orders equal keys by row, so a lookup on a duplicate address or name
    // finds the lowest row that holds it.
    std::sort(m_byAddress.begin(), m_byAddress.end());
    std::sort(m_byName.begin(), m_byName.end());
}

// lowerName must be lower-cased to match the index keys. The result 0 means not found, and readTag
// turns it into a default TagDef because row 0 is the header.
int DefFile::FindTagByName(std::string_view lowerName) const {
    const auto it =
        std::lower_bound(m_byName.begin(), m_byName.end(), lowerName,
                         [](const std::pair<std::string, int>& entry, std::string_view key) {
                             return std::string_view(entry.first) < key;
                         });
    return (it != m_byName.end() && it->first == lowerName) ? it->second : 0;
}

int DefFile::FindTagByAddress(std::uint32_t address) const {
    const auto it = std::lower_bound(m_byAddress.begin(), m_byAddress.end(), address,
                                     [](const std::pair<std::uint32_t, int>& entry,
                                        std::uint32_t key) { return entry.first < key; });
    return (it != m_byAddress.end() && it->first == address) ? it->second : 0;
}

TagDef DefFile::readTag(int row) const {
    TagDef tag = readTagFields(row);
    if (tag.isTable()) {
        // A scan of the current cells, not the index: the last matching row wins and edits
        // made since the load count.
        for (int r = 1; r < m_cells.rowCount(); ++r) {
            const auto addr = scanHex32(m_cells.cell(r, colADDR));
            // Both checks run on every row, so one row can supply both label names. A label
            // address that no row holds leaves that name unset.
            if (addr == tag.rowLabel)
                tag.rowLabelName = m_cells.cell(r, colNAME);
            if (addr == tag.colLabel)
                tag.colLabelName = m_cells.cell(r, colNAME);
        }
    }
    return tag;
}

std::unordered_map<std::uint32_t, std::string> DefFile::namesByAddress() const {
    std::unordered_map<std::uint32_t, std::string> names;
    for (int r = 1; r < m_cells.rowCount(); ++r)
        names[scanHex32(m_cells.cell(r, colADDR))] = m_cells.cell(r, colNAME);
    return names;
}

TagDef DefFile::readTagFields(int row) const {
    TagDef tag;
    if (row < 1 || row >= m_cells.rowCount())
        return tag;
    auto text = [&](DefColumn c) -> const std::string& { return m_cells.cell(row, c); };
    auto integer = [&](DefColumn c) { return scanInt32(text(c)); };
    auto address = [&](DefColumn c) { return scanHex32(text(c)); };
    tag.name = text(colNAME);
    tag.addr = address(colADDR);
    tag.size = integer(colSIZE);
    tag.xsign = integer(colXSIGN);
    tag.ysign = integer(colYSIGN);
    tag.xbp = integer(colXBP);
    tag.ybp = integer(colYBP);
    tag.rows = integer(colROWS);
    tag.cols = integer(colCOLS);
    tag.rowName = text(colROW_NAME);
    tag.rowUnits = text(colROW_UNITS);
    tag.rowLabel = address(colROW_LABEL);
    tag.colName = text(colCOL_NAME);
    tag.colUnits = text(colCOL_UNITS);
    tag.colLabel = address(colCOL_LABEL);
    tag.type = text(colTYPE);
    tag.xmult = scanMultiplier(text(colXMULT));
    tag.ymult = scanMultiplier(text(colYMULT));
    tag.level = integer(colLEVEL);
    return tag;
}

TagDef DefFile::tagByName(std::string_view lowerName) const {
    return readTag(FindTagByName(lowerName));
}

int lastRowNamed(const DefFile& def, std::string_view name) {
    // The scan runs from the bottom and ignores case, so with duplicate names this gives the last
    // row, while FindTagByName gives the first.
    for (int r = def.cells().rowCount() - 1; r >= 1; --r)
        if (equalsNoCase(def.cell(r, colNAME), name))
            return r;
    return 0;
}

std::pair<std::string, bool> correctTagName(const std::string& name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> rules = {{
        {"multipy", "multiplier"},
        {"multiply", "multiplier"},
        {"ratio_f", "ratio_1"},
        {"ratio_i", "ratio_2"},
        {"axel", "axle"},
    }};
    // Each rule looks at the name as read; a later rule's result replaces an earlier one.
    std::string result = name;
    bool changed = false;
    for (const auto& [wrong, right] : rules) {
        // Only the first occurrence of a wrong spelling is replaced, so "engine_multiply" becomes
        // "engine_multiplier". A corrected name matches no rule, so a second pass reports no
        // change.
        const auto at = name.find(wrong);
        if (at == std::string::npos)
            continue;
        result = name.substr(0, at) + std::string(right) + name.substr(at + wrong.size());
        changed = true;
    }
    return {result, changed};
}

bool DefFile::FixTagNames() {
    bool any = false;
    for (int r = 1; r < m_cells.rowCount(); ++r) {
        auto [corrected, changed] = correctTagName(m_cells.cell(r, colNAME));
        if (changed) {
            m_cells.setCell(r, colNAME, std::move(corrected));
            any = true;
        }
    }
    // The indexes are not rebuilt here; LoadDefFile rebuilds them afterwards.
    return any;
}

void DefFile::SortTagsByName(const std::function<void(int, int)>& progress) {
    const int last = m_cells.rowCount() - 1;
    m_cells.sortRows(1, last, [](const TextGrid::Row& a, const TextGrid::Row& b) {
        // Byte-wise: compare as unsigned chars, as stored, not lower-cased.
        const std::string& x = a[colNAME];
        const std::string& y = b[colNAME];
        return std::lexicographical_compare(
            x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
                return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
            });
    });
    // Progress is reported after the sort has finished, once per tag row, with the last row as the
    // total. The row numbers held in the indexes are stale until rebuildIndexes runs.
    if (progress)
        for (int r = 1; r <= last; ++r)
            progress(r, last);
}

Bytes DefFile::plainContainer() const {
    return encodeContainer(m_cells);
}

fs::path forceDefExtension(const fs::path& path) {
    // The extension is compared without regard to case. So "a.def" is kept, while "a.txt" and "a"
    // become "a.DEF".
    if (toUpper(path.extension().string()) == ".DEF")
        return path;
    fs::path out = path;
    out.replace_extension(".DEF");
    return out;
}

Result<fs::path> SaveDefFile(const DefFile& def, const fs::path& path) {
    const fs::path target = forceDefExtension(path);
    // Written scrambled in one go: the plain container never reaches the disk.
    const Status written = writeFileAtomic(target, scrambleBytes(def.plainContainer()));
    if (!written)
        return written;
    // Returns the path actually written, which differs from the one asked for when the extension
    // was replaced.
    return target;
}

Result<DefinitionRows> readDefinitionRows(const fs::path& path) {
    auto file = readFileBytes(path);
    if (!file)
        return file.status();
    DefinitionRows out;
    // The leading marker alone decides whether the bytes are unscrambled before decoding.
    out.scrambled = startsWithMarker(*file);
    Bytes plain;
    if (out.scrambled) {
        auto unscrambled = unscrambleBytes(*file, path.string());
        if (!unscrambled)
            return unscrambled.status();
        plain = std::move(*unscrambled);
    } else {
        plain = std::move(*file);
    }
    auto grid = decodeContainer(plain, path.string(), kDefColumnCount, "definition file");
    if (!grid)
        return grid.status();
    grid->setFixed(1, 0);
    out.rows = std::move(*grid);
    return out;
}

Result<DefFile> readDefinitionFile(const fs::path& path) {
    auto read = readDefinitionRows(path);
    if (!read)
        return read.status();
    // Unlike LoadDefFile, this leaves the file as it is on disk: there is no conversion to
    // scrambled form and no name correction.
    DefFile def;
    def.cells() = std::move(read->rows);
    // A container with no rows still gets a header row, so row 0 is always the header.
    if (def.cells().rowCount() < 1)
        def.setHeaderRow();
    def.setPath(path);
    def.rebuildIndexes();
    return def;
}

Result<DefLoadReport> LoadDefFile(DefFile& def, const fs::path& path) {
    // The path is set before anything is read, so it stays set even when the load fails.
    def.setPath(path);
    DefLoadReport report;
    // Only a path that names nothing starts a new definition; a folder or a device there is
    // refused by the reader below.
    std::error_code ec;
    if (fs::status(path, ec).type() == fs::file_type::not_found) {
        def.setHeaderRow();
        report.fileMissing = true;
        return report;
    }
    auto read = readDefinitionRows(path);
    if (!read)
        return read.status();
    const bool scrambled = read->scrambled;
    def.cells() = std::move(read->rows);
    if (def.cells().rowCount() < 1)
        def.setHeaderRow();

    // The definition is usable even when the disk refuses the rewrites (a read-only
    // folder, say); the caller hears about it through the warnings.
    if (!scrambled) {
        // The conversion runs before names are corrected, so when both apply, the file is written
        // twice: first by ScrambleDefFile, then by SaveDefFile.
        const Status converted = ScrambleDefFile(path);
        if (converted)
            report.convertedToScrambled = true;
        else
            report.warnings.push_back(converted.message());
    }
    if (def.FixTagNames()) {
        report.namesCorrected = true;
        // The save goes through forceDefExtension, so savedAs can name a different file than path.
        auto saved = SaveDefFile(def, path);
        if (saved)
            report.savedAs = *saved;
        else
            report.warnings.push_back(saved.message());
    }
    // The indexes are rebuilt last, after FixTagNames may have renamed rows.
    def.rebuildIndexes();
    return report;
}

} // namespace calvane
