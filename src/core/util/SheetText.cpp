/*
 * Converts between a sheet held as rows of cell strings and tab-separated text. Both directions
 * use the one escape table, so what escapeCellText writes, unescapeCellText reads back.
 * parseSheetText splits on raw line feeds and tabs before unescaping each cell, which is why
 * escaped tabs and line feeds inside a cell never split anything.
 */
#include "util/SheetText.h"

#include <algorithm>
#include <iterator>

namespace calvane {

namespace {

// A character that would break the lines, and the letter after the backslash that stands for it.
struct Escape {
    char raw;
    char letter;
};
constexpr Escape kEscapes[] = {{'\t', 't'}, {'\n', 'n'}, {'\r', 'r'}, {'\\', '\\'}};

} // namespace

std::string escapeCellText(std::string_view cell) {
    std::string out;
    out.reserve(cell.size());
    for (const char c : cell) {
        const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                         [c](const Escape& e) { return e.raw == c; });
        if (escape == std::end(kEscapes)) {
            out += c;
        } else {
            out += '\\';
            out += escape->letter;
        }
    }
    return out;
}

std::string unescapeCellText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character after a backslash is looked up in the table. An unknown one, or none at
        // the end, leaves the backslash as an ordinary character. Example: backslash, backslash, n
        // gives a single backslash and then a plain n, because the second backslash is consumed
        // together with the first.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                         [next](const Escape& e) { return e.letter == next; });
        if (text[i] != '\\' || escape == std::end(kEscapes)) {
            out += text[i];
            continue;
        }
        out += escape->raw;
        ++i;
    }
    return out;
}

std::string sheetTextLine(const std::vector<std::string>& row) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
        if (c)
            line += '\t';
        line += escapeCellText(row[c]);
    }
    return line;
}

std::vector<std::vector<std::string>> parseSheetText(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    // A final line feed ends the last row without starting an empty one, and empty text gives no
    // rows. An empty line in between becomes a row of one empty cell, before padding.
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string> row;
        for (std::size_t start = 0;;) {
            const std::size_t tab = std::min(line.find('\t', start), line.size());
            row.push_back(unescapeCellText(line.substr(start, tab - start)));
            if (tab == line.size())
                break;
            start = tab + 1;
        }
        rows.push_back(std::move(row));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    std::size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.size());
    for (auto& row : rows)
        row.resize(width);
    return rows;
}

} // namespace calvane
