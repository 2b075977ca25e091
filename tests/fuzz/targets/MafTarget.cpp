// The MAF editor's readers: ".MAF" words, the tuner's ".EEC" text, a MAF calculator's ".txt"
// export and the clipboard paste, then the table's own operations on what was read.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "maf/MafAdjust.h"
#include "maf/MafBuild.h"
#include "maf/MafClipboard.h"
#include "maf/MafFiles.h"
#include "maf/MafImage.h"
#include "util/Format.h"

namespace calvane::fuzz {

namespace {

constexpr std::string_view kName = "maf";

using maf::MafTable;

Status readAs(std::uint8_t reader, MafTable& table, std::span<const std::uint8_t> input) {
    switch (reader % 4) {
    case 0:
        return maf::readMafBytes(table, input);
    case 1:
        return maf::readEecText(table, asText(input));
    case 2:
        return maf::readCalculatorText(table, asText(input));
    default:
        return maf::pasteClipboardText(table, asText(input));
    }
}

// What is written as ".MAF" and read back are the same rows to the word: their raw columns
// hold the words written, and writing them again gives the same file.
void checkMafRoundTrip(const MafTable& table) {
    const Bytes written = maf::mafFileBytes(table);
    if (written.size() != 4 * static_cast<std::size_t>(table.count()))
        violated(kName, "a .MAF file holds four bytes a row");
    MafTable back;
    if (!maf::readMafBytes(back, written).ok())
        violated(kName, "a written .MAF file reads back");
    if (back.count() != table.count())
        violated(kName, "a .MAF file reads back with its row count");
    for (int row = 1; row <= back.count(); ++row) {
        const std::size_t at = 4 * static_cast<std::size_t>(row - 1);
        const unsigned x = written[at] | written[at + 1] << 8;
        const unsigned y = written[at + 2] | written[at + 3] << 8;
        if (scanHex(back.grid().cell(row, maf::colRawX)) != x ||
            scanHex(back.grid().cell(row, maf::colRawY)) != y)
            violated(kName, "rows read from a .MAF file hold the words written");
    }
    if (maf::mafFileBytes(back) != written)
        violated(kName, "rows read from a .MAF file write the same file again");
}

} // namespace

int fuzzMaf(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first byte chooses the reader and the adjustment; the rest is the file or text.
    const std::uint8_t choice = data[0];
    const std::span<const std::uint8_t> input(data + 1, size - 1);

    MafTable table;
    table.resetRows(maf::kMafRows);
    const TextGrid before = table.grid();
    const Status read = readAs(choice, table, input);
    if (!read.ok()) {
        if (table.grid() != before)
            violated(kName, "a refused file leaves the table as it was");
        return 0;
    }
    if (table.count() > maf::kMaxMafRows || table.count() > table.rowCount())
        violated(kName, "a table holds at most 501 rows, all in the grid");
    checkMafRoundTrip(table);

    MafTable eec;
    if (!maf::readEecText(eec, maf::eecText(table)).ok() || eec.count() != table.count())
        violated(kName, "the .EEC text of a table reads back with its row count");

    // The table's operations on whatever was read.
    table.enter();
    checkMafRoundTrip(table);
    maf::adjustFlows(table, static_cast<maf::AdjustRange>((choice >> 2) % 3), (choice >> 4) - 8.0);
    maf::AssistantSettings settings;
    settings.enabled = false;
    if (maf::build30PointCurve(table, settings).built) {
        if (table.count() != maf::kMafRows)
            violated(kName, "a built table has 30 rows");
        Bytes image(0x200, 0xA5);
        const std::size_t offset = choice % 0x100;
        const Status written = maf::writeTableIntoImage(table, image, offset, table.scales(),
                                                        maf::TopRowRule::VoltsAbove52);
        for (std::size_t i = 0; i < image.size(); ++i)
            if (image[i] != 0xA5 && (i < offset || i >= offset + maf::kMafTableBytes))
                violated(kName, "a table is written only into its 120 bytes");
        if (written.ok() != (offset + maf::kMafTableBytes <= image.size()))
            violated(kName, "a built table is written exactly when it fits in the image");
    }
    return 0;
}

} // namespace calvane::fuzz
