// explore BIN ...: the Binary Explorer's view of an address; explore auto-def BIN OTHER: its
// AUTO_DEF, writing the same files the window writes.

#include "CliArgs.h"
#include "CliDevices.h"
#include "CliSettings.h"
#include "Commands.h"

#include "explorer/AutoDef.h"
#include "explorer/ExplorerView.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <array>
#include <iostream>
#include <utility>

namespace calvane::cli {

namespace {

namespace fs = std::filesystem;
using namespace explorer;

// Short names for the four data types, beside the texts of the window's list.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kShortTypes = {{
    {"s8", kDataTypeItems[0]},
    {"u8", kDataTypeItems[1]},
    {"s16", kDataTypeItems[2]},
    {"u16", kDataTypeItems[3]},
}};

std::string dataType(const std::string& given) {
    for (const std::string_view item : kDataTypeItems)
        if (equalsNoCase(given, item))
            return std::string(item);
    for (const auto& [name, item] : kShortTypes)
        if (equalsNoCase(given, name))
            return std::string(item);
    throw UsageError{"unknown data type " + given +
                     " (\"1 Signed Byte\", \"1 Unsigned Byte\", \"2 Signed Bytes\", "
                     "\"2 Unsigned Bytes\", or s8, u8, s16, u16)"};
}

std::string signedness(const std::string& given) {
    for (const std::string_view item : kDataType2Items)
        if (equalsNoCase(given, item))
            return std::string(item);
    throw UsageError{"--type2 is Signed or Unsigned, not " + given};
}

// The bin's full path: the window's caption, and how the link list names bins.
fs::path fullPath(const std::string& path) {
    return fs::absolute(fs::path(path)).lexically_normal();
}

int runView(const Words& words) {
    CliArgs args(words,
                 {"--addr", "--rows", "--cols", "--type", "--type2", "--xbp", "--ybp", "--mult"});
    args.expectPositional(1);
    ExplorerFields fields;
    // The window's fields read any text, a non-number as 0; here each value is checked
    // first, and only a checked text goes into the fields.
    if (args.hexOption("--addr", UINT32_MAX))
        fields.address = *args.option("--addr");
    if (args.wholeOption("--rows", 1, kMaxExplorerCount))
        fields.rows = *args.option("--rows");
    if (args.wholeOption("--cols", 1, kMaxExplorerCount))
        fields.cols = *args.option("--cols");
    if (const auto type = args.option("--type"))
        fields.data_type = dataType(*type);
    if (const auto type2 = args.option("--type2"))
        fields.data_type2 = signedness(*type2);
    if (args.wholeOption("--xbp", -kMaxBinaryPoint, kMaxBinaryPoint))
        fields.xbp = *args.option("--xbp");
    if (args.wholeOption("--ybp", -kMaxBinaryPoint, kMaxBinaryPoint))
        fields.ybp = *args.option("--ybp");
    if (args.realOption("--mult"))
        fields.multiplier = *args.option("--mult");

    // Opened on a file, the explorer holds the file's bytes as they are.
    const auto bytes = readFileBytes(args.positional()[0]);
    if (!bytes)
        return fail(bytes.message());
    const ExplorerView view = loadView(*bytes, fields);
    for (int r = 0; r < view.grid.rowCount(); ++r) {
        std::string line;
        for (int c = 0; c < view.grid.colCount(); ++c)
            line += (c ? "\t" : "") + view.grid.cell(r, c);
        std::cout << line << '\n';
    }
    return kExitOk;
}

int runAutoDefCommand(const Words& words) {
    CliArgs args(words, {"--links"});
    args.expectPositional(2);
    const CliSettings cli;
    const fs::path linkFile = args.option("--links").value_or(cli.settings.definitionFileName());
    // Reading a missing list would create it; AUTO_DEF only reads the links.
    if (const Status isFile = checkRegularFile(linkFile); !isFile)
        return fail(isFile.message());
    DefLinkList links;
    if (const Status loaded = links.LoadLinkList(linkFile); !loaded)
        return fail(loaded.message());
    const auto run =
        runAutoDef(fullPath(args.positional()[0]), fullPath(args.positional()[1]), links,
                   blockSensitivity(cli.settings), cli.settings.byteConfigMain());
    if (!run)
        return fail(run.message());
    std::cout << run->reportFile.string() << '\n' << run->defFile.string() << '\n';
    return kExitOk;
}

} // namespace

int runExplore(const Words& words) {
    if (!words.empty() && words[0] == "auto-def")
        return runAutoDefCommand(Words(words.begin() + 1, words.end()));
    return runView(words);
}

} // namespace calvane::cli
