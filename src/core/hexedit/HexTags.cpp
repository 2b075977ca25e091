/*
 * Builds the hex window's tag overlay from a definition's tag rows. The constructor copies every
 * name and start into the list and up to kHexTagTableLimit rows into the table, gives each entry a
 * palette colour by start order, and then has buildRuns turn the possibly overlapping ranges into
 * sorted, disjoint runs. entryAt binary-searches those runs, and both cellColour and hexTooltip go
 * through it, so the tag named in a tooltip is the one whose colour fills the cell. The free
 * functions load linked definitions, build cell tooltips and copy a tag row between definitions.
 */
#include "HexTags.h"

#include "util/Format.h"

#include <algorithm>
#include <numeric>
#include <queue>

namespace calvane {

HexTagTable::HexTagTable(const DefFile& def) {
    const int tags = def.tagCount();
    m_listNames.reserve(static_cast<std::size_t>(std::max(0, tags)));
    m_listStarts.reserve(static_cast<std::size_t>(std::max(0, tags)));
    for (int row = 1; row <= tags; ++row) {
        const TagDef tag = def.readTagFields(row);
        m_listNames.push_back(tag.name);
        m_listStarts.push_back(tag.addr);
        // Rows past the limit still reach the list and topRowForListItem, but they get no entry,
        // colour or run.
        if (row <= kHexTagTableLimit)
            m_entries.push_back({tag.name, tag.addr, tag.extent(), tag.size, 0});
    }
    // Colours follow start order, not row order. With 8 palette colours, sorted positions 0..7 get
    // colours 0..7 and position 8 wraps to 0. stable_sort keeps equal starts in row order.
    std::vector<std::size_t> byStart(m_entries.size());
    std::iota(byStart.begin(), byStart.end(), std::size_t{0});
    std::stable_sort(byStart.begin(), byStart.end(), [&](std::size_t a, std::size_t b) {
        return m_entries[a].start < m_entries[b].start;
    });
    for (std::size_t pos = 0; pos < byStart.size(); ++pos)
        m_entries[byStart[pos]].colour = static_cast<int>(pos % kHexTagPalette.size());
    buildRuns();
}

void HexTagTable::buildRuns() {
    // A sweep over every start and end: in each stretch between two of them the highest
    // covering entry index is the one painted last.
    std::vector<std::uint64_t> points;
    std::vector<int> order;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // Zero-extent tags add no points and never enter a run, so entryAt never returns them.
        if (m_entries[i].extent == 0)
            continue;
        points.push_back(m_entries[i].start);
        // The end point is exclusive: the first offset the entry no longer covers.
        points.push_back(m_entries[i].start + m_entries[i].extent);
        order.push_back(static_cast<int>(i));
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return m_entries[a].start < m_entries[b].start; });
    std::priority_queue<int> active;
    std::size_t next = 0;
    // No entry starts or ends inside a stretch from points[k] to points[k+1]-1, so each stretch
    // has one fixed set of covering entries. Example: entry 0 covers 0x10..0x2F and entry 1 covers
    // 0x18..0x1F. The points are 0x10, 0x18, 0x20 and 0x30, and the runs are 0x10..0x17 for entry
    // 0, 0x18..0x1F for entry 1 and 0x20..0x2F for entry 0.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const std::uint64_t at = points[k];
        while (next < order.size() && m_entries[order[next]].start <= at)
            active.push(order[next++]);
        // The heap keeps the highest index on top, and an ended entry is dropped only when it
        // reaches the top. That is enough because `at` only grows, so an entry that has ended
        // never covers again.
        while (!active.empty() && !m_entries[active.top()].covers(at))
            active.pop();
        if (active.empty())
            continue;
        const Run run{at, points[k + 1] - 1, active.top()};
        // Neighbouring stretches with the same entry are merged, which keeps runs disjoint and
        // sorted by first for the binary search in entryAt.
        if (!m_runs.empty() && m_runs.back().entry == run.entry &&
            m_runs.back().last + 1 == run.first)
            m_runs.back().last = run.last;
        else
            m_runs.push_back(run);
    }
}

int HexTagTable::entryAt(std::uint64_t offset) const {
    // upper_bound finds the first run starting after the offset. Only the run before it can hold
    // the offset, and only when the offset is not past that run's last.
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), offset,
                                        [](std::uint64_t o, const Run& r) { return o < r.first; });
    if (after == m_runs.begin())
        return -1;
    const Run& run = *std::prev(after);
    return offset <= run.last ? run.entry : -1;
}

std::optional<std::uint32_t> HexTagTable::cellColour(const HexGrid& grid, int row, int col) const {
    const auto index = grid.cellIndex(row, col);
    // A cell outside the byte area has no index and so no colour.
    if (!index)
        return std::nullopt;
    const int entry = entryAt(*index);
    if (entry < 0)
        return std::nullopt;
    return kHexTagPalette[static_cast<std::size_t>(
        m_entries[static_cast<std::size_t>(entry)].colour)];
}

int HexTagTable::topRowForListItem(int item) const {
    // The list is indexed here, not the table, so items past the table limit still scroll the
    // grid.
    if (item < 0 || item >= static_cast<int>(m_listStarts.size()))
        return 0;
    const std::uint32_t start = m_listStarts[static_cast<std::size_t>(item)];
    // Starts 0 through 16 all give row 1. Above that the row is start / 16 + 1, so start 37 gives
    // (37 - 5) / 16 + 1 = 3.
    if (start <= 16)
        return 1;
    return static_cast<int>((start - start % 16) / 16 + 1);
}

HexLinkedTags loadLinkedTags(const DefLinkList& links, const std::string& binPath) {
    // A definition that is missing or fails to load adds a problem and leaves the previous table
    // and `linked` as they were.
    HexLinkedTags out;
    for (const std::string& defPath : links.linkedDefs(binPath)) {
        if (defPath.empty() || defPath == kNoLinkedDef)
            continue;
        if (!fileExists(defPath)) {
            out.problems.push_back(defPath + ": no such file");
            continue;
        }
        DefFile def;
        auto report = LoadDefFile(def, defPath);
        if (!report) {
            out.problems.push_back(report.message());
            continue;
        }
        for (const auto& warning : report->warnings)
            out.problems.push_back(warning);
        out.table = HexTagTable(def);
        out.linked = true;
    }
    return out;
}

std::string hexTooltip(const HexGrid& grid, const HexTagTable& tags, int row, int col) {
    const auto index = grid.cellIndex(row, col);
    if (!index)
        return {};
    const std::string byteText(grid.byteText(*index));
    // The next cell by index is the next row's first after column 16, and empty past the
    // grid, so the last byte's word is the byte alone.
    const std::string wordText = std::string(grid.byteText(*index + 1)) + byteText;
    // Read as the 32-bit integers the tooltip format was made for.
    const auto byte = static_cast<std::int32_t>(static_cast<std::uint32_t>(scanHex(byteText)));
    // Parsed values above 0x7FFFFFFF come out negative through the signed cast.
    const auto word = static_cast<std::int32_t>(static_cast<std::uint32_t>(scanHex(wordText)));
    std::string text = strprintf("Addr:%04X Byte: %05d Word: %06ld", static_cast<unsigned>(*index),
                                 static_cast<int>(byte), static_cast<long>(word));
    const int entry = tags.entryAt(*index);
    if (entry >= 0)
        text += " Tag:" + tags.entries()[static_cast<std::size_t>(entry)].name;
    // Truncation can cut into the tag name.
    if (text.size() > kHexTooltipLimit)
        text.resize(kHexTooltipLimit);
    return text;
}

Result<int> copyTagToDefinition(const DefFile& source, std::string_view name, DefFile& target) {
    const std::string wanted = toUpper(name);
    int found = 0;
    // Later rows overwrite earlier matches. found stays 0 only when nothing matches, since rows
    // start at 1.
    for (int row = 1; row <= source.tagCount(); ++row)
        if (toUpper(source.cell(row, colNAME)) == wanted)
            found = row;
    if (found == 0)
        return Status::failure(source.path().string() + ": no tag named \"" + std::string(name) +
                               "\"");
    int row = 1;
    // Row 1 is reused only when it exists with an empty NAME. Otherwise a row is appended, and
    // rowCount() - 1 is the new last row because the count includes the header row.
    if (target.tagCount() < 1 || !target.cell(1, colNAME).empty()) {
        target.cells().appendRow();
        row = target.cells().rowCount() - 1;
    }
    // Every one of the kDefColumnCount cells of the target row is overwritten, empty source cells
    // included.
    for (int c = 0; c < kDefColumnCount; ++c)
        target.cells().setCell(row, c, source.cell(found, static_cast<DefColumn>(c)));
    return row;
}

std::string hexTagCounterText(const DefFile& def) {
    return "Number Tags: " + std::to_string(def.cells().rowCount());
}

} // namespace calvane
