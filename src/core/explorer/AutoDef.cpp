#include "explorer/AutoDef.h"

#include "image/BinImage.h"
#include "util/Format.h"

#include <algorithm>
#include <functional>

namespace calvane::explorer {

namespace {

// The bytes searched for one tag and where the tag lies inside them.
struct Block {
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    std::uint64_t tagOffset = 0; // the tag's address minus start
};

std::uint64_t atLeastZero(int value) {
    return value > 0 ? std::uint64_t(value) : 0;
}

// None when the tag has no bytes or its block does not lie inside the bin.
std::optional<Block> blockOf(const TagDef& tag, const BlockSensitivity& sensitivity,
                             std::size_t binSize) {
    const std::uint64_t size = tag.size == 2 ? 2 : 1;
    const std::uint64_t rows = atLeastZero(tag.rows);
    const std::uint64_t cols = atLeastZero(tag.cols);
    Block block{tag.addr, rows * cols * size, 0};
    if (tag.type == kTypeScalar) {
        // The scalar with the bytes around it, centred on it. A scalar closer than half a block
        // to either end of the bin takes the block that starts or ends there instead, and the
        // address reported is the match plus the scalar's own place in that block (half the
        // block as usual, its address when the block starts at 0), so a bin compared with
        // itself finds every scalar at its own address.
        block.length *= std::uint64_t(std::max(1, sensitivity.scalar));
        const std::uint64_t half = block.length / 2;
        block.start = tag.addr >= half ? tag.addr - half : 0;
        if (block.start + block.length > binSize && block.length <= binSize)
            block.start = binSize - block.length;
        if (tag.addr < block.start)
            return std::nullopt;
        block.tagOffset = tag.addr - block.start;
    } else if (tag.type == kTypeFunction || tag.type == kTypeTable) {
        const int rowsSearched =
            tag.type == kTypeFunction ? sensitivity.function : sensitivity.table;
        block.length =
            std::min<std::uint64_t>(std::uint64_t(std::max(1, rowsSearched)), rows) * cols * size;
    }
    if (block.length == 0 || block.start + block.length > binSize)
        return std::nullopt;
    return block;
}

int sensitivityValue(const Settings& settings, std::string_view name) {
    return std::max(1, settings.readInt(SettingsKey::Main, kConfigurationSection, name));
}

std::string clockText(const std::tm& time) {
    return strprintf("%02d:%02d:%02d", time.tm_hour, time.tm_min, time.tm_sec);
}

} // namespace

BlockSensitivity blockSensitivity(const Settings& settings) {
    return {sensitivityValue(settings, "ScalarSens"), sensitivityValue(settings, "TableSens"),
            sensitivityValue(settings, "FunctionSens")};
}

PortedRows portByBlocks(ImageBytes bin, const std::filesystem::path& binPath, ImageBytes other,
                        const std::filesystem::path& otherPath, const DefFile& def,
                        const BlockSensitivity& sensitivity, const AutoDefProgress& progress) {
    PortedRows ported;
    ported.report =
        strprintf("File1=%s  \nFile2=%s\n\n", binPath.string().c_str(), otherPath.string().c_str());
    TextGrid& rows = ported.def.cells();
    rows.resize(1, kDefColumnCount);
    ported.def.setHeaderRow();

    const int total = def.tagCount();
    for (int r = 1; r <= total; ++r) {
        const TagDef tag = def.readTagFields(r);
        if (const auto block = blockOf(tag, sensitivity, bin.size())) {
            const auto bytes = bin.subspan(block->start, block->length);
            const std::boyer_moore_horspool_searcher searcher(bytes.begin(), bytes.end());
            for (auto from = other.begin();;) {
                const auto found = std::search(from, other.end(), searcher);
                if (found == other.end())
                    break;
                const auto moved = static_cast<std::uint32_t>(std::uint64_t(found - other.begin()) +
                                                              block->tagOffset);
                const bool higher = moved > tag.addr;
                ported.report +=
                    strprintf("%s   addr=%X  %X%s\n", tag.name.c_str(), moved,
                              higher ? moved - tag.addr : tag.addr - moved, higher ? "+" : "-");
                TextGrid::Row row = def.cells().row(r);
                row[colADDR] = hexAddr(moved);
                rows.appendRow(std::move(row));
                // The next match may begin only past this one and the byte after it.
                if (other.end() - found <= static_cast<std::ptrdiff_t>(block->length + 1))
                    break;
                from = found + static_cast<std::ptrdiff_t>(block->length + 1);
            }
        }
        if (progress && !progress(r, total)) {
            ported.cancelled = true;
            break;
        }
    }
    for (int r = 1; r < rows.rowCount(); ++r) {
        rows.setCell(r, colROW_LABEL, "");
        rows.setCell(r, colCOL_LABEL, "");
    }
    ported.def.rebuildIndexes();
    return ported;
}

std::string timeLines(std::time_t start, std::time_t end) {
    std::tm startTime{};
    std::tm endTime{};
    localtime_r(&start, &startTime);
    localtime_r(&end, &endTime);
    const long elapsed = std::max<long>(0, static_cast<long>(end - start));
    return "Start    : " + clockText(startTime) + "\n" + "End      : " + clockText(endTime) + "\n" +
           strprintf("Read Time: %02ld:%02ld:%02ld\n", elapsed / 3600, elapsed / 60 % 60,
                     elapsed % 60);
}

Result<AutoDefOutcome> runAutoDef(const std::filesystem::path& binPath,
                                  const std::filesystem::path& otherPath, const DefLinkList& links,
                                  const BlockSensitivity& sensitivity, int byteConfig,
                                  const AutoDefProgress& progress) {
    // A definition's addresses are offsets into the editor's image, so both bins are searched
    // as the editor holds them: in the slot layout, in the byte order set.
    auto bin = BinImage::load(binPath, byteConfig);
    if (!bin)
        return bin.status();
    auto other = BinImage::load(otherPath, byteConfig);
    if (!other)
        return other.status();
    const std::string linked = links.FindLinkedDef(binPath.string());
    if (linked == kNoLinkedDef)
        return Status::failure(binPath.string() + ": no definition file is linked to this bin.");
    auto def = readDefinitionFile(linked);
    if (!def)
        return def.status();

    AutoDefOutcome outcome;
    outcome.reportFile = std::filesystem::path(otherPath).replace_extension(".TXT");
    outcome.defFile = std::filesystem::path(linked).parent_path() / kAutoGenDefName;
    const std::time_t start = std::time(nullptr);
    PortedRows ported = portByBlocks(bin->filledBytes(), binPath, other->filledBytes(), otherPath,
                                     *def, sensitivity, progress);
    outcome.cancelled = ported.cancelled;
    outcome.def = std::move(ported.def);
    if (outcome.cancelled)
        return outcome; // nothing written: earlier files stay as they were

    const std::string report = ported.report + timeLines(start, std::time(nullptr));
    const Bytes reportBytes(report.begin(), report.end());
    if (const Status written = writeFileAtomic(outcome.reportFile, reportBytes); !written)
        return written;
    if (auto saved = SaveDefFile(outcome.def, outcome.defFile); !saved)
        return saved.status();
    return outcome;
}

} // namespace calvane::explorer
