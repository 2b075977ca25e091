#include "HexCommands.h"
#include "CliArgs.h"

#include "defs/DefFile.h"
#include "hexedit/HexGrid.h"
#include "hexedit/HexSearch.h"
#include "hexedit/HexTags.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>

namespace calvane::cli {

namespace {

using Words = std::vector<std::string>;

// Hex digits only; nullopt for anything else, UINT64_MAX when too large to hold.
std::optional<std::uint64_t> parseOffset(const std::string& text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (result.ec == std::errc::result_out_of_range)
        return UINT64_MAX;
    return value;
}

int hexSearch(const Words& words) {
    Words rest;
    HexSearchMode mode = HexSearchMode::Byte;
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
    const auto offset = parseOffset(args.positional()[1]);
    if (!offset)
        throw UsageError{"OFFSET must be hexadecimal digits, not " + args.positional()[1]};
    auto grid = HexGrid::open(path);
    if (!grid)
        return fail(grid.message());
    if (*offset >= grid->fileSize())
        return fail(path + ": offset " + args.positional()[1] + " is past the end (" +
                    std::to_string(grid->fileSize()) + " bytes)");
    HexTagTable tags;
    if (const auto defPath = args.option("--def")) {
        auto def = readDefinitionFile(*defPath);
        if (!def)
            return fail(def.message());
        tags = HexTagTable(*def);
    }
    const int row = static_cast<int>(*offset / kHexBytesPerRow) + 1;
    const int col = static_cast<int>(*offset % kHexBytesPerRow) + 1;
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
