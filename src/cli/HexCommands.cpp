/*
 * Implements the hex command. search prints the start offset of every row whose bytes match a
 * pattern, and tip prints the hex window's tooltip for one byte, using tags from a definition when
 * one is given. Both open the file as a HexGrid and convert between byte offsets and its 1-based
 * rows and columns of kHexBytesPerRow bytes.
 */
#include "HexCommands.h"
#include "CliArgs.h"

#include "defs/DefFile.h"
#include "hexedit/HexGrid.h"
#include "hexedit/HexSearch.h"
#include "hexedit/HexTags.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <cstdint>
#include <iostream>

namespace calvane::cli {

namespace {

using Words = std::vector<std::string>;

int hexSearch(const Words& words) {
    Words rest;
    HexSearchMode mode = HexSearchMode::Byte;
    // --word is removed before CliArgs sees the words, so it may stand anywhere; it switches the
    // pattern to word mode.
    for (const auto& word : words) {
        if (word == "--word")
            mode = HexSearchMode::Word;
        else
            rest.push_back(word);
    }
    CliArgs args(rest, {});
    args.expectPositional(2);
    const std::string& path = args.positional()[0];
    auto grid = HexGrid::open(path);
    if (!grid)
        return fail(grid.message());
    for (const int row : matchingRows(*grid, hexSearchPattern(args.positional()[1], mode)))
        std::cout << hexAddr(static_cast<std::uint32_t>((row - 1) * kHexBytesPerRow)) << '\n';
    return kExitOk;
}

int hexTip(const Words& words) {
    CliArgs args(words, {"--def"});
    args.expectPositional(2);
    const std::string& path = args.positional()[0];
    // Any offset past the file's end, however large, is the file's defect, said below.
    const std::uint64_t offset = readHex("OFFSET", args.positional()[1], UINT64_MAX);
    auto grid = HexGrid::open(path);
    if (!grid)
        return fail(grid.message());
    // Only offsets inside the file reach the row and column conversion, so the narrowing casts
    // below stay within the grid.
    if (offset >= grid->fileSize())
        return fail(path + ": offset " + args.positional()[1] + " is past the end (" +
                    std::to_string(grid->fileSize()) + " bytes)");
    // Without --def, the tooltip is built from an empty, default-constructed tag table.
    HexTagTable tags;
    if (const auto defPath = args.option("--def")) {
        auto def = readDefinitionFile(*defPath);
        if (!def)
            return fail(def.message());
        tags = HexTagTable(*def);
    }
    // The offset becomes a 1-based row and column. For example, offset kHexBytesPerRow + 2 is row
    // 2, column 3.
    const int row = static_cast<int>(offset / kHexBytesPerRow) + 1;
    const int col = static_cast<int>(offset % kHexBytesPerRow) + 1;
    std::cout << hexTooltip(*grid, tags, row, col) << '\n';
    return kExitOk;
}

} // namespace

int runHex(const Words& words) {
    if (words.empty())
        throw UsageError{"hex needs a subcommand: search, tip"};
    const Words rest(words.begin() + 1, words.end());
    if (words[0] == "search")
        return hexSearch(rest);
    if (words[0] == "tip")
        return hexTip(rest);
    throw UsageError{"unknown hex subcommand " + words[0]};
}

} // namespace calvane::cli
