/*
 * Works on the definition editor's tag grid and link table by row index. Ranges are clamped so
 * that row 0, the header, is never moved, removed or pasted over. ADDR cells are read and written
 * as hex, and copy and paste use tab-separated lines. The cell-editor helpers turn a drop-down
 * choice into the text the cell stores, and the link helpers either edit the shown table or hand a
 * row's bin and definition to DefLinkList::RemoveLink.
 */
#include "DefGridOps.h"

#include "defs/TagDef.h"
#include "util/Format.h"

#include <algorithm>
#include <charconv>

namespace calvane {

std::uint32_t addressStep(const std::string& stepText) {
    return static_cast<std::uint32_t>(scanHex(stepText));
}

void stepAddresses(TextGrid& grid, int firstRow, int lastRow, std::uint32_t step, bool up) {
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, grid.rowCount() - 1);
    for (int r = firstRow; r <= lastRow; ++r) {
        // The sum is taken in 64 bits, so it cannot wrap before the check. Stepping 0xFFFFF0 up by
        // 0x20 would pass 0xFFFFFF, so the cell is rewritten with its old value.
        const auto addr = static_cast<std::uint64_t>(scanHex(grid.cell(r, colADDR)));
        std::uint64_t next = addr;
        if (up && addr + step <= 0xFFFFFF)
            next = addr + step;
        // Stepping 0x10 down by 0x10 would give 0, which is refused, so the address stays 0x10.
        if (!up && addr > step)
            next = addr - step;
        grid.setCell(r, colADDR, hexAddr(static_cast<std::uint32_t>(next)));
    }
}

namespace {

// A cell that is a whole number in its entirety reads as that number.
bool asNumber(const std::string& text, double& value) {
    if (text.empty())
        return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto result = std::from_chars(begin, end, value);
    // from_chars parses a double and the parse must use every character. So "12.5" counts as a
    // number, while " 12" and "12abc" do not.
    return result.ec == std::errc() && result.ptr == end;
}

bool lessAuto(const std::string& a, const std::string& b) {
    double x = 0;
    double y = 0;
    const bool nx = asNumber(a, x);
    const bool ny = asNumber(b, y);
    if (nx && ny)
        return x < y;
    // When one side is a number and the other is text, the number sorts first. So "9" comes before
    // "abc", and "9" comes before "10" because both are numbers.
    if (nx != ny)
        return nx; // numbers before text
    return a < b;
}

} // namespace

void sortTagRows(TextGrid& grid, int column) {
    if (column < 0 || column >= grid.colCount())
        return;
    grid.sortRows(1, grid.rowCount() - 1, [column](const TextGrid::Row& a, const TextGrid::Row& b) {
        const std::string& x = a[static_cast<std::size_t>(column)];
        const std::string& y = b[static_cast<std::size_t>(column)];
        if (column == colADDR)
            return scanHex(x) < scanHex(y);
        return lessAuto(x, y);
    });
}

void removeRows(TextGrid& grid, int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, grid.rowCount() - 1);
    if (firstRow <= lastRow)
        grid.removeRows(firstRow, lastRow - firstRow + 1);
}

void removeSelectedRowsPopup(TextGrid& grid, int firstRow, int lastRow) {
    const int tagRows = grid.rowCount() - 1;
    if (tagRows < 1)
        return;
    if (tagRows == 1) {
        // A lone tag row is replaced by an empty row instead of removed, so the grid keeps one tag
        // row under the header.
        grid.setRow(1, {});
        return;
    }
    removeRows(grid, firstRow, lastRow);
}

void removeUnselectedRows(TextGrid& grid, int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, grid.rowCount() - 1);
    if (firstRow > lastRow)
        return;
    // The rows below lastRow go first so that rows 1..firstRow-1 keep their indexes for the second
    // removal. With 10 tag rows and rows 3..5 selected, rows 6..10 go, then rows 1..2, leaving the
    // selection as rows 1..3.
    grid.removeRows(lastRow + 1, grid.rowCount() - lastRow - 1);
    grid.removeRows(1, firstRow - 1);
}

std::string selectionText(const TextGrid& grid, const GridRect& rect) {
    std::string text;
    for (int r = rect.top; r <= rect.bottom; ++r) {
        for (int c = rect.left; c <= rect.right; ++c) {
            if (c > rect.left)
                text += '\t';
            text += grid.cell(r, c);
        }
        // Every line ends in CR LF, the last one included. pasteText strips the CR, and the final
        // line end starts no extra line.
        text += "\r\n";
    }
    return text;
}

GridRect pasteText(TextGrid& grid, int row, int col, const std::string& text) {
    // The rectangle starts empty (right left of left, bottom above top) and grows only as cells
    // are written, so a paste that writes nothing returns an empty rectangle.
    GridRect written{col, row, col - 1, row - 1};
    int r = std::max(row, grid.fixedRows());
    std::size_t start = 0;
    while (start < text.size() && r < grid.rowCount()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        int c = col;
        std::size_t cellStart = 0;
        // Cells run from col until the line's tabs run out or the grid's last column is reached,
        // and the rest of a long line is dropped. An empty line still writes one empty cell at
        // col, and lines past the last row are dropped.
        while (c < grid.colCount()) {
            const std::size_t tab = line.find('\t', cellStart);
            grid.setCell(r, c,
                         line.substr(cellStart, tab == std::string::npos ? std::string::npos
                                                                         : tab - cellStart));
            written.right = std::max(written.right, c);
            ++c;
            if (tab == std::string::npos)
                break;
            cellStart = tab + 1;
        }
        written.bottom = r;
        ++r;
    }
    return written;
}

std::string storedSizeText(const std::string& choice) {
    return choice == "1 Byte" ? "1" : "2";
}

std::string storedSignText(const std::string& choice) {
    return choice == "Unsigned" ? "0" : "1";
}

std::vector<std::string> labelChoices(const TextGrid& grid, bool rowLabel) {
    const char* marker = rowLabel ? "x_00" : "y_00";
    std::vector<std::string> names;
    for (int r = 1; r < grid.rowCount(); ++r)
        if (grid.cell(r, colNAME).find(marker) != std::string::npos)
            names.push_back(grid.cell(r, colNAME));
    return names;
}

std::string storedLabelText(const TextGrid& grid, const std::string& pickedName) {
    for (int r = 1; r < grid.rowCount(); ++r)
        if (grid.cell(r, colNAME) == pickedName)
            return grid.cell(r, colADDR);
    return {};
}

void deleteLink(DefLinkList& links, int row) {
    TextGrid& table = links.table();
    // With only the header and at most one link, the table is reset to two rows of two columns and
    // row 1 is emptied, so one blank link row always remains.
    if (table.rowCount() <= 2) {
        table.resize(2, 2);
        table.setRow(1, {});
        return;
    }
    if (row >= 1 && row < table.rowCount())
        table.removeRows(row, 1);
}

Status deleteLinkInFile(DefLinkList& links, int row) {
    if (row < 1 || row >= links.table().rowCount())
        return Status::success();
    // Copies: RemoveLink replaces the table the cells live in.
    const std::string bin = links.table().cell(row, 0);
    const std::string def = links.table().cell(row, 1);
    return links.RemoveLink(bin, def);
}

} // namespace calvane

namespace calvane {

void setAllLevels(TextGrid& grid, int level) {
    for (int r = 1; r < grid.rowCount(); ++r)
        grid.setCell(r, colLEVEL, std::to_string(level));
}

void setTagLevel(TextGrid& grid, const std::string& lowerName, int level) {
    for (int r = 1; r < grid.rowCount(); ++r)
        if (toLower(grid.cell(r, colNAME)) == lowerName)
            grid.setCell(r, colLEVEL, std::to_string(level));
}

} // namespace calvane
