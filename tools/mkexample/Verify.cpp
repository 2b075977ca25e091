/*
 * Checks a built example against the core's bank search, bank layout, strategy identification and
 * definition reading, stopping at the first failure and prefixing each message with the file name.
 * The banks are checked first in the raw file. The normalised image built by checkLayout is then
 * reused by checkTags, while identification works on the raw file.
 */
#include "Verify.h"

#include "image/BankLayout.h"
#include "image/Strategy.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane::examples {

namespace {

Status failure(const Example& ex, const std::string& what) {
    return Status::failure(ex.fileName + ": " + what);
}

Status checkBanksFound(const Example& ex) {
    const std::span<const std::uint8_t> file(ex.file);
    if (ex.bankCount == 1) {
        // No signature may be present, or a multi-bank rule would take the file.
        const std::pair<int, int> searches[] = {{0, 4}, {1, 4}, {8, 4}, {8, 2}, {9, 4}};
        for (const auto& [bank, count] : searches)
            if (FindBank(file, bank, count) >= 0)
                return failure(ex, strprintf("an unintended signature of bank %d", bank));
        return Status::success();
    }
    for (const BankPlacement& b : ex.banks) {
        // Each placement is searched with the example's bankCount; a negative result (not found)
        // also fails the offset comparison.
        const long found = FindBank(file, b.bank, ex.bankCount);
        if (found != static_cast<long>(b.fileOffset))
            return failure(
                ex, strprintf("bank %d found at %ld instead of %zu", b.bank, found, b.fileOffset));
    }
    return Status::success();
}

Status checkLayout(const Example& ex, NormalizedImage& normalized) {
    const int banks = CountBanks(std::span<const std::uint8_t>(ex.file));
    if (banks != ex.countBanks)
        return failure(ex, strprintf("CountBanks gives %d instead of %d", banks, ex.countBanks));
    normalized = NormalizeBanks(ex.file);
    // The image must be rearranged and have the expected length before each bank's bytes are
    // compared at its slot offset.
    if (!normalized.rearranged || normalized.imageLength != ex.imageLength)
        return failure(ex, strprintf("normalised to %X bytes instead of %X", normalized.imageLength,
                                     ex.imageLength));
    for (const BankPlacement& b : ex.banks) {
        const auto slot = normalized.image.begin() + b.slotOffset;
        if (!std::equal(b.bytes.begin(), b.bytes.end(), slot))
            return failure(ex, strprintf("bank %d is not in the slot at %X", b.bank, b.slotOffset));
    }
    return Status::success();
}

// The name must come from the intended words or text: spoiling them must lose it.
Status checkIdentification(const Example& ex) {
    const std::string name = IdentifyStrategy(std::span<const std::uint8_t>(ex.file));
    if (name != ex.strategy)
        return failure(ex, "identified as \"" + name + "\" instead of " + ex.strategy);
    // For hex text, one byte is blanked to a space; for other routes, two bytes are zeroed. If the
    // strategy is still identified afterwards, the name came from somewhere other than the
    // intended route.
    Bytes spoiled = ex.file;
    if (ex.route == IdRoute::HexText) {
        spoiled[ex.routeOffset] = ' ';
    } else {
        spoiled[ex.routeOffset] = 0;
        spoiled[ex.routeOffset + 1] = 0;
    }
    if (IdentifyStrategy(std::span<const std::uint8_t>(spoiled)) == ex.strategy)
        return failure(ex, "the strategy is not recognised by the intended route");
    return Status::success();
}

Status checkTags(const Example& ex, const NormalizedImage& normalized) {
    if (static_cast<std::size_t>(ex.definition.tagCount()) != ex.tags.size())
        return failure(ex, "the definition and the written tags differ in number");
    for (std::size_t i = 0; i < ex.tags.size(); ++i) {
        const WrittenTag& tag = ex.tags[i];
        // Definition rows are numbered from 1, so tag i is checked against row i + 1; ADDR must
        // equal the tag's offset in the normalised image, and the extent must equal its byte
        // count.
        const TagDef def = ex.definition.readTag(static_cast<int>(i) + 1);
        if (def.name != tag.name || def.addr != tag.imageOffset || def.extent() != tag.raw.size())
            return failure(ex, tag.name + ": its definition row does not describe it");
        if (tag.imageOffset + tag.raw.size() > ex.imageLength)
            return failure(ex, tag.name + ": beyond the image");
        if (!std::equal(tag.raw.begin(), tag.raw.end(), normalized.image.begin() + tag.imageOffset))
            return failure(ex, tag.name + ": its bytes are not at its ADDR");
        // rfind(prefix, 0) == 0 is a prefix test: a table's row label must begin with x_, and its
        // column label with y_.
        if (def.isTable() &&
            (def.rowLabelName.rfind("x_", 0) != 0 || def.colLabelName.rfind("y_", 0) != 0))
            return failure(ex, tag.name + ": its labels do not name normalizers");
    }
    return Status::success();
}

} // namespace

Status verifyExample(const Example& ex) {
    if (Status s = checkBanksFound(ex); !s)
        return s;
    NormalizedImage normalized;
    if (Status s = checkLayout(ex, normalized); !s)
        return s;
    if (Status s = checkIdentification(ex); !s)
        return s;
    return checkTags(ex, normalized);
}

} // namespace calvane::examples
