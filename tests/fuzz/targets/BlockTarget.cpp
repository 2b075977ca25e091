// Data blocks (.blk): any bytes loaded over a tag, a fixed one or one whose row comes from
// the input.

#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "TagFixture.h"

#include "editor/DataBlock.h"

#include <algorithm>

namespace calvane::fuzz {

namespace {

// The tag a block is loaded over: the definition it comes from, the 1-based row to read it from,
// and the input left after the selector byte and any definition row, which is the block itself.
struct Choice {
    DefFile def;
    int row = 0;
    std::span<const std::uint8_t> rest;
};

// A first byte below 0xC0 picks a fixed tag; otherwise the text up to the first newline is
// a definition row of its own.
Choice chooseTag(std::span<const std::uint8_t> input) {
    // Empty input loads an empty block over the fixture's first tag.
    if (input.empty())
        return {fixtureDefinition(), 1, input};
    const std::uint8_t selector = input[0];
    input = input.subspan(1);
    if (selector < 0xC0)
        return {fixtureDefinition(), 1 + selector % kFixtureTagCount, input};
    const SplitInput split = splitAtNewline(input);
    DefFile def = definitionWithRow(split.head);
    // The tag is read from the definition's last row, as counted by tagCount().
    const int row = def.tagCount();
    return {std::move(def), row, split.rest};
}

} // namespace

int fuzzBlock(const std::uint8_t* data, std::size_t size) {
    constexpr std::string_view kName = "block";
    Choice choice = chooseTag({data, size});
    const std::span<const std::uint8_t> block = choice.rest;
    const TagDef tag = choice.def.readTag(choice.row);
    BinImage image = fixtureImage();
    // A copy of the working bytes before the load, against which every byte after it is checked.
    const Bytes before = image.working();
    TextGrid grid;

    const EditResult result = loadBlockBytes(image, choice.def, tag, grid, block);
    const ByteRange range = tagRange(image.imageLength(), tag);
    // The result's snapshot must equal the tag's range of the bytes before the load, with the
    // range worked out from the image length and the tag.
    if (!sameBytes(result.before.bytes,
                   std::span<const std::uint8_t>(before).subspan(range.first, range.count)))
        violated(kName, "the snapshot holds the tag's bytes before the load");
    // A refused load is checked only for leaving the image unchanged.
    if (!result.refused.empty()) {
        if (image.working() != before)
            violated(kName, "a refused block changes nothing");
        return 0;
    }
    // At most the range's length is written, e.g. a 10-byte block over a 4-byte range writes 4
    // bytes, and a 2-byte block writes 2 and leaves the range's other 2 as they were.
    const std::size_t copied = std::min(block.size(), range.count);
    const Bytes& after = image.working();
    if (after.size() != before.size())
        violated(kName, "a block never changes the image's length");
    // Each byte inside [range.first, range.first + copied) must come from the block and every
    // other byte from the copy taken before.
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool inside = i >= range.first && i < range.first + copied;
        const std::uint8_t wanted = inside ? block[i - range.first] : before[i];
        if (after[i] != wanted)
            violated(kName, "a block is copied over the start of its tag and nowhere else");
    }
    // The size messages are judged against the tag's extent, not the range the bytes were clipped
    // to.
    const std::uint64_t extent = tag.extent();
    const bool smaller = block.size() < extent;
    const bool larger = block.size() > extent;
    // Only the first message is looked at; a block exactly the extent's size must begin with
    // neither message.
    const bool saysSmaller = !result.messages.empty() && result.messages[0] == kBlockSmaller1;
    const bool saysLarger = !result.messages.empty() && result.messages[0] == kBlockLarger1;
    if (smaller != saysSmaller || larger != saysLarger)
        violated(kName, "a block of another size than the tag says so");
    return 0;
}

} // namespace calvane::fuzz
