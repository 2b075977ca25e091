/*
 * Keeps the bin-to-definition link list in step with its file on disk. readLinkFile sorts each
 * read into read, missing, unreadable or damaged, and the loaders act on that: a missing file is
 * written at once, and a damaged one is refused by LoadLinkList and changeFile but renamed aside
 * and replaced by loadForOpening. Every change goes through changeFile, which rereads the file,
 * edits a fresh copy with addLinkRow or removeLinkRow and writes it only when something changed.
 * Lookups compare bin paths without regard to case, while removal compares both cells exactly.
 */
#include "LinkList.h"

#include "PlainContainer.h"
#include "util/FileIO.h"
#include "util/Format.h"

namespace calvane {

namespace fs = std::filesystem;

namespace {
constexpr const char* kBinHeader = "EEC IV or V BINARY FILE";
constexpr const char* kDefHeader = "DEFINITION FILE";
constexpr int kLinkColumns = 2;

TextGrid emptyLinkTable() {
    // Two rows, the header and one empty link row, so a new list always has a row to fill;
    // addLinkRow reuses that empty row rather than appending below it.
    TextGrid table(2, kLinkColumns, 1, 0);
    table.setCell(0, 0, kBinHeader);
    table.setCell(0, 1, kDefHeader);
    return table;
}

// Reading a link list file tells apart a file that is not there, one that cannot be read at
// all, and one whose content is damaged: only the last may be set aside.
struct LinkFileRead {
    enum class Kind { Read, Missing, Unreadable, Damaged };
    Kind kind = Kind::Read;
    TextGrid table;
    Status status = Status::success();
};

LinkFileRead readLinkFile(const fs::path& file) {
    LinkFileRead read;
    std::error_code ec;
    // Only a path that is surely absent counts as missing; any other status error falls through to
    // the read, which then reports the file as unreadable.
    if (fs::status(file, ec).type() == fs::file_type::not_found) {
        read.kind = LinkFileRead::Kind::Missing;
        read.table = emptyLinkTable();
        return read;
    }
    auto bytes = readFileBytes(file);
    if (!bytes) {
        read.kind = LinkFileRead::Kind::Unreadable;
        read.status = bytes.status();
        return read;
    }
    // A container with any column count but two is refused by the decoder, and that counts as
    // damaged.
    auto grid = decodeContainer(*bytes, file.string(), kLinkColumns, "link list");
    if (!grid) {
        read.kind = LinkFileRead::Kind::Damaged;
        read.status = grid.status();
        return read;
    }
    grid->setFixed(1, 0);
    read.table = std::move(*grid);
    // A valid container with zero rows has no header, so it is replaced by the header and one
    // empty row.
    if (read.table.rowCount() < 1)
        read.table = emptyLinkTable();
    return read;
}

} // namespace

DefLinkList::DefLinkList() : m_table(emptyLinkTable()) {}

Status DefLinkList::LoadLinkList(const fs::path& file) {
    // The path is kept even when the read fails, so a later SaveLinkList writes to it.
    m_file = file;
    LinkFileRead read = readLinkFile(file);
    if (!read.status)
        return read.status;
    m_table = std::move(read.table);
    // A missing file is written at once with the empty table, so the next read finds it.
    if (read.kind == LinkFileRead::Kind::Missing)
        return SaveLinkList();
    return Status::success();
}

Result<LinkListOpening> DefLinkList::loadForOpening(const fs::path& file) {
    m_file = file;
    LinkFileRead read = readLinkFile(file);
    // Only damaged content is set aside; an unreadable file (a folder, no permission) comes back
    // as an error, since renaming it would not help.
    if (read.kind != LinkFileRead::Kind::Damaged) {
        if (!read.status)
            return read.status;
        m_table = std::move(read.table);
        if (read.kind == LinkFileRead::Kind::Missing)
            if (const Status saved = SaveLinkList(); !saved)
                return saved;
        return LinkListOpening{};
    }

    const Result<fs::path> kept = setDamagedFileAside(file);
    if (!kept)
        return Status::failure(read.status.message() + "; " + kept.message());
    // The empty list is written where the damaged file stood, so the next open reads it normally.
    m_table = emptyLinkTable();
    if (const Status saved = SaveLinkList(); !saved)
        return Status::failure(read.status.message() + "; the file was kept as " + kept->string() +
                               ", but no new list could be written: " + saved.message());
    LinkListOpening opening;
    opening.keptAs = *kept;
    opening.notice = "The link list is damaged and was set aside: " + read.status.message() +
                     ". It was kept as " + kept->string() + "; an empty link list was started.";
    return opening;
}

Status DefLinkList::SaveLinkList() const {
    return SaveLinkList(m_file);
}

Status DefLinkList::SaveLinkList(const fs::path& file) const {
    return writeFileAtomic(file, encodeContainer(m_table));
}

std::string DefLinkList::counterText() const {
    return "Link Files[" + std::to_string(linkRowCount()) + "]";
}

std::vector<std::string> DefLinkList::linkedDefs(const std::string& binPath) const {
    std::vector<std::string> defs;
    const std::string key = toUpper(binPath);
    // Row 0 is the header and is never matched. Example: rows "A.BIN, x.def" and "a.bin, y.def"
    // both match "a.BIN", giving {x.def, y.def}.
    for (int r = 1; r < m_table.rowCount(); ++r)
        if (toUpper(m_table.cell(r, 0)) == key)
            defs.push_back(m_table.cell(r, 1));
    return defs;
}

std::string DefLinkList::FindLinkedDef(const std::string& binPath) const {
    const auto defs = linkedDefs(binPath);
    return defs.empty() ? std::string(kNoLinkedDef) : defs.back();
}

bool DefLinkList::IsBinLinked(const std::string& binPath) const {
    return !linkedDefs(binPath).empty();
}

void DefLinkList::addLinkRow(const std::string& binPath, const std::string& defPath) {
    int row = m_table.rowCount();
    // A single link row with an empty bin cell is the placeholder from emptyLinkTable. Example: a
    // new list of 2 rows takes the first AddLink in row 1; the second appends row 2, making 3
    // rows.
    if (m_table.rowCount() == 2 && m_table.cell(1, 0).empty())
        row = 1;
    else
        m_table.appendRow();
    m_table.setCell(row, 0, binPath);
    m_table.setCell(row, 1, defPath);
}

bool DefLinkList::removeLinkRow(const std::string& binPath, const std::string& defPath) {
    // Walking up from the last row removes the last exact match; case matters here, unlike in
    // linkedDefs.
    for (int r = m_table.rowCount() - 1; r >= 1; --r) {
        if (m_table.cell(r, 0) != binPath || m_table.cell(r, 1) != defPath)
            continue;
        // Removing the only link row would leave just the header, so it is cleared instead.
        if (m_table.rowCount() <= 2)
            m_table.setRow(1, {});
        else
            m_table.removeRows(r, 1);
        return true;
    }
    return false;
}

Status DefLinkList::changeFile(const std::function<bool(DefLinkList&)>& change) {
    // Reads the file, not m_table, so a change written from another window since this one loaded
    // is kept.
    LinkFileRead read = readLinkFile(m_file);
    if (!read.status)
        return read.status;
    DefLinkList fresh;
    fresh.m_file = m_file;
    fresh.m_table = std::move(read.table);
    const bool changed = change(fresh);
    // The copy becomes what the file holds, written or not.
    m_table = std::move(fresh.m_table);
    return changed ? SaveLinkList() : Status::success();
}

Status DefLinkList::AddLink(const std::string& binPath, const std::string& defPath) {
    return changeFile([&](DefLinkList& links) {
        links.addLinkRow(binPath, defPath);
        return true;
    });
}

Status DefLinkList::RemoveLink(const std::string& binPath, const std::string& defPath) {
    return changeFile([&](DefLinkList& links) { return links.removeLinkRow(binPath, defPath); });
}

Result<fs::path> setDamagedFileAside(const fs::path& file) {
    std::error_code ec;
    fs::path kept = file;
    kept += ".damaged";
    // symlink_status makes a dangling link at a candidate name count as taken. Example: with
    // x.damaged and x.damaged.1 present, the file goes to x.damaged.2.
    for (int n = 1; fs::symlink_status(kept, ec).type() != fs::file_type::not_found; ++n) {
        kept = file;
        kept += ".damaged." + std::to_string(n);
    }
    fs::rename(file, kept, ec);
    if (ec)
        return Status::failure(file.string() + ": cannot be renamed to " + kept.string() + ": " +
                               ec.message());
    return kept;
}

} // namespace calvane
