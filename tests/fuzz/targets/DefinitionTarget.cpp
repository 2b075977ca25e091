// Definition files as the editor loads them: scrambled or plain, read into typed tags,
// indexed, names corrected, converted and saved.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "defs/DefFile.h"
#include "defs/Scramble.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane::fuzz {

namespace {

constexpr std::string_view kName = "definition";

// Typed reading of every row: what the tree, the grids and the hex tooltips do.
void readEveryTag(const DefFile& def) {
    const auto names = def.namesByAddress();
    for (int row = 1; row <= def.tagCount(); ++row) {
        const TagDef tag = def.readTagFields(row);
        if (tag.extent() > kMaxTagExtent)
            violated(kName, "a tag's extent stays within the cap");
        const int byName = def.FindTagByName(toLower(tag.name));
        if (byName < 1 || toLower(def.cell(byName, colNAME)) != toLower(tag.name))
            violated(kName, "every tag is found by its name");
        const int byAddress = def.FindTagByAddress(tag.addr);
        if (byAddress < 1 || scanHex32(def.cell(byAddress, colADDR)) != tag.addr)
            violated(kName, "every tag is found by its address");
        if (names.find(tag.addr) == names.end())
            violated(kName, "every address has a name");
    }
    // The full reading scans every row for a Table's labels: a few rows are enough here.
    for (int row = 1; row <= std::min(def.tagCount(), 8); ++row)
        (void)def.readTag(row);
}

// A holder that already holds a definition, so a refused load can be seen to change nothing.
DefFile holderWithOneTag() {
    DefFile def;
    def.cells().setCell(1, colNAME, "held");
    def.cells().setCell(1, colADDR, "1234");
    def.rebuildIndexes();
    return def;
}

} // namespace

int fuzzDefinition(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto file = scratchFolder() / "fuzz.def";
    const auto copy = scratchFolder() / "copy.def";
    putFile(file, bytes);

    const auto rows = readDefinitionRows(file);
    const auto read = readDefinitionFile(file);
    if (rows.ok() != read.ok())
        violated(kName, "the rows and the holder are read alike");
    if (read) {
        if (read->cells().colCount() != kDefColumnCount)
            violated(kName, "an accepted definition has 19 columns");
        readEveryTag(*read);
        const auto saved = SaveDefFile(*read, copy);
        if (!saved)
            violated(kName, "a definition read can be saved");
        const auto back = readDefinitionFile(*saved);
        if (!back || !(back->cells() == read->cells()))
            violated(kName, "a definition saved reads back with the same cells");
    } else if (read.message().empty()) {
        violated(kName, "a refusal says what is wrong");
    }

    DefFile holder = holderWithOneTag();
    const TextGrid before = holder.cells();
    const auto loaded = LoadDefFile(holder, file);
    if (!loaded) {
        if (read)
            violated(kName, "LoadDefFile accepts what readDefinitionFile reads");
        if (!(holder.cells() == before))
            violated(kName, "a refused load leaves the holder's cells as they were");
        if (!sameBytes(getFile(file), bytes))
            violated(kName, "a refused load leaves the file as it was");
        return 0;
    }
    if (!read)
        violated(kName, "LoadDefFile refuses what readDefinitionFile refuses");
    if (!loaded->warnings.empty())
        violated(kName, "the scratch folder takes every rewrite");
    if (loaded->convertedToScrambled == startsWithMarker(bytes))
        violated(kName, "a plain file, and only a plain one, is converted");

    // The cells are those read, with corrected names.
    TextGrid expected = read->cells();
    for (int row = 1; row < expected.rowCount(); ++row)
        expected.setCell(row, colNAME, correctTagName(expected.cell(row, colNAME)).first);
    if (!(holder.cells() == expected))
        violated(kName, "the holder gets the cells read, with names corrected");
    readEveryTag(holder);

    // After a load the file is scrambled and holds what was loaded: the holder when names
    // were corrected, else the rows as read.
    const auto onDisk = readDefinitionRows(file);
    if (!onDisk || !onDisk->scrambled)
        violated(kName, "a loaded definition is scrambled on disk");
    if (loaded->namesCorrected && !(onDisk->rows == holder.cells()))
        violated(kName, "a definition with corrected names is saved as corrected");
    if (!loaded->namesCorrected && !(onDisk->rows == rows->rows))
        violated(kName, "a definition without corrections keeps its rows on disk");
    if (!loaded->namesCorrected && !loaded->convertedToScrambled &&
        !sameBytes(getFile(file), bytes))
        violated(kName, "a scrambled file without corrections is left as it was");
    return 0;
}

} // namespace calvane::fuzz
