// compare BIN OTHER: the tags and bytes in which two bins differ, through one definition.

#include "CliArgs.h"
#include "CliBin.h"
#include "CliDefinition.h"
#include "CliGrid.h"
#include "CliSettings.h"
#include "Commands.h"

#include "compare/BinCompare.h"
#include "editor/CellCodec.h"
#include "editor/TagGrid.h"
#include "util/Format.h"

#include <iostream>

namespace calvane::cli {

namespace {

// Prints one tab-separated line per differing tag: name, category, number of differing cells and
// the largest difference, with the units appended when the tag has any. Then it prints the bytes
// outside every tag, as a total and as one first-last hex range per line, and ends with the count
// of differing tags.
void printSummary(const BinComparison& result) {
    for (const TagDifference& tag : result.tags) {
        std::cout << tag.name << '\t' << tag.category << '\t' << tag.cells.size() << '\t'
                  << formatReal(tag.maxDelta);
        if (!tag.units.empty())
            std::cout << ' ' << tag.units;
        std::cout << '\n';
    }
    std::cout << "outside tags: " << result.outsideBytes << " bytes in " << result.outside.size()
              << " ranges\n";
    for (const OffsetRange& range : result.outside)
        std::cout << hexAddr(range.first) << '-' << hexAddr(range.last) << '\n';
    std::cout << result.tags.size() << " tags differ\n";
}

// The tag's grid as `tag show` prints it, each differing cell as "THIS -> OTHER".
int printTag(const BinImage& image, const BinImage& other, const DefFile& def,
             const std::string& name) {
    // The name is lowercased before both the lookup and the grid fill, and an empty name is
    // refused before any lookup.
    const std::string key = toLower(name);
    // The message names the definition's file, or the bin with "no definition" when the definition
    // has no path.
    if (key.empty() || def.FindTagByName(key) == 0)
        return fail((def.path().empty() ? image.binPath().string() + ": no definition"
                                        : def.path().string()) +
                    ": no tag named " + name);
    TextGrid grid;
    const TagView view = FillTagGrid(grid, image.imageBytes(), def, key);
    for (const CellDifference& cell :
         compareTagCells(image.imageBytes(), other.imageBytes(), view.tag)) {
        // Differences are indexed from the first data cell, so the grid's header rows and columns
        // are added. For example, with one header row and one header column, cell (0,0) is written
        // to grid cell (1,1).
        const int row = cell.row + grid.fixedRows();
        const int col = cell.col + grid.fixedCols();
        grid.setCell(row, col, grid.cell(row, col) + " -> " + formatReal(cell.otherValue));
    }
    printGrid(grid);
    return kExitOk;
}

} // namespace

int runCompare(const Words& words) {
    CliArgs args(words, {"--def", "--tag"});
    args.expectPositional(2);
    const CliSettings cli;
    const auto binPath = fullPath(args.positional()[0]);
    const auto otherPath = fullPath(args.positional()[1]);
    // Both bins load as the data editor loads them, with one byte order.
    const int byteConfig = cli.settings.byteConfigMain();
    auto image = loadBinWarned(binPath, byteConfig);
    if (!image)
        return fail(image.message());
    auto other = loadBinWarned(otherPath, byteConfig);
    if (!other)
        return fail(other.message());
    // The definition is chosen from the first bin's path, or from --def, and is used for both
    // images.
    const auto def = definitionFor(cli, binPath, args.option("--def"));
    if (!def)
        return fail(def.message());

    // With --tag, only that tag's grid is printed, and the identification notes and the summary
    // are skipped.
    if (const auto tag = args.option("--tag"))
        return printTag(*image, *other, *def, *tag);
    // Notes from comparing the two bins' identifications are printed before the summary.
    for (const std::string& note : comparisonNotes(identifyBin(*image), identifyBin(*other)))
        std::cout << "note: " << note << '\n';
    printSummary(compareImages(image->imageBytes(), other->imageBytes(), *def));
    return kExitOk;
}

} // namespace calvane::cli
