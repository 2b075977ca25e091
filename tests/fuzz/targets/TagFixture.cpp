/*
 * Builds the shared fixture for the tag-editing targets: a definition whose header row is followed
 * by ten tags of assorted types, sizes, signs and scalings, some with damaged counts, and a
 * patterned 0x200-byte image. definitionWithRow appends one row parsed from '|'-separated text
 * after the fixed ones, and splitAtNewline cuts fuzz input into that row text and the bytes left
 * over.
 */
#include "TagFixture.h"

#include "FuzzSupport.h"

#include <string>
#include <vector>

namespace calvane::fuzz {

namespace {

using Row = std::vector<std::string>;

// Makes the nineteen cells of one tag row in column order, with numbers written in decimal; the
// axis names, units and last cell are the same for every tag.
Row row(std::string name, std::string addr, int size, int xsign, int ysign, int xbp, int ybp,
        std::string rows, std::string cols, std::string type, std::string xmult,
        std::string ymult) {
    return {std::move(name),
            std::move(addr),
            std::to_string(size),
            std::to_string(xsign),
            std::to_string(ysign),
            std::to_string(xbp),
            std::to_string(ybp),
            std::move(rows),
            std::move(cols),
            "rpm",
            "RPM",
            "",
            "load",
            "%",
            "",
            std::move(type),
            std::move(xmult),
            std::move(ymult),
            "1"};
}

} // namespace

DefFile fixtureDefinition() {
    DefFile def;
    // A single header row comes first, so the appended tags land on rows 1 to 10.
    def.cells().resize(1, kDefColumnCount);
    const std::vector<Row> rows = {
        row("sc", "0", 1, 0, 0, 0, 0, "1", "3", "Scalar", "1", "1"),
        row("volts", "4", 2, 0, 0, 0, 0, "1", "1", "Scalar", "5/1023", "0.0048875855"),
        row("tb", "10", 1, 0, 0, 0, 0, "3", "4", "Table", "1", "0.01"),
        row("fn", "40", 2, 0, 1, 0, 10, "4", "2", "Function", "1.8", "0.7"),
        row("maf", "60", 2, 0, 0, 0, 0, "4", "2", "Function", "96MAF", "1"),
        row("signed", "80", 4, 1, 1, 8, 8, "2", "3", "Table", "0.5", "-0.25"),
        row("odd", "A0", 1, 0, 0, 0, 0, "2", "2", "Unknown", "1", "1"),
        row("cut", "1F8", 2, 0, 0, 0, 0, "2", "8", "Table", "1", "1"),
        row("huge", "100", 4, 0, 0, 0, 0, "2147483647", "2147483647", "Table", "1", "1"),
        row("negative", "120", 1, 0, 0, 0, 0, "-3", "4", "Function", "1", "1"),
    };
    for (const Row& r : rows)
        def.cells().appendRow(r);
    // Label rows for the Table's headers.
    def.cells().setCell(3, colROW_LABEL, "180");
    def.cells().setCell(3, colCOL_LABEL, "190");
    def.rebuildIndexes();
    return def;
}

BinImage fixtureImage() {
    Bytes bytes(0x200);
    // Each byte is i * 37 + i / 8 cut to 8 bits; for i = 8 that is 297, stored as 41.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + (i >> 3));
    return BinImage::fromFileBytes(bytes, "/nowhere/fuzz.bin", kByteOrderFord);
}

DefFile definitionWithRow(std::string_view rowText) {
    DefFile def = fixtureDefinition();
    std::vector<std::string> cells(kDefColumnCount);
    std::size_t column = 0;
    for (const char c : rowText) {
        if (c == '|') {
            // Each '|' moves to the next cell, and once the count reaches the column count the
            // rest of the text is dropped; "a||b" fills cells 0 and 2 and leaves the others empty.
            if (++column == cells.size())
                break;
        } else {
            cells[column].push_back(c);
        }
    }
    def.cells().appendRow(cells);
    def.rebuildIndexes();
    return def;
}

SplitInput splitAtNewline(std::span<const std::uint8_t> input) {
    const std::string_view text = asText(input);
    const auto newline = text.find('\n');
    if (newline == std::string_view::npos)
        return {{}, input, false};
    // The newline belongs to neither part: "ab\ncd" gives head "ab" and rest "cd".
    return {text.substr(0, newline), input.subspan(newline + 1), true};
}

} // namespace calvane::fuzz
