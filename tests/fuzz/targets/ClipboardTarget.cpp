// Clipboard text read as values, and pasted into a tag's cells.

#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "TagFixture.h"

#include "editor/Clipboard.h"
#include "editor/TagGrid.h"

namespace calvane::fuzz {

// The input needs the two control bytes and at least one byte of text.
int fuzzClipboard(const std::uint8_t* data, std::size_t size) {
    constexpr std::string_view kName = "clipboard";
    if (size < 3)
        return 0;
    // Two bytes choose the tag, the selection and the order; the rest is the text.
    const std::uint8_t tagByte = data[0];
    const std::uint8_t selectionByte = data[1];
    const std::string_view text = asText({data + 2, size - 2});

    // The values joined one per line must read back as the same list, e.g. the values 1 and 2 are
    // joined as "1\n2\n".
    const auto values = clipboardValues(text, false);
    std::string joined;
    for (const std::string& value : values)
        joined += value + "\n";
    if (clipboardValues(joined, false) != values)
        violated(kName, "values read from the clipboard read again the same");
    // The second argument of clipboardValues may change the result only for text with more than
    // one line.
    const auto flipped = clipboardValues(text, true);
    if (text.find('\n') == std::string_view::npos && flipped != values)
        violated(kName, "a single line reads the same in either order");
    if (values.size() > text.size())
        violated(kName, "every value takes at least one character");

    const DefFile def = fixtureDefinition();
    // tagByte's value modulo the fixture's tag count picks the row, and its top bit is passed as
    // pasteText's last flag.
    const TagDef tag = def.readTag(1 + tagByte % kFixtureTagCount);
    BinImage image = fixtureImage();
    TextGrid grid;
    FillTagGrid(grid, image.imageBytes(), def, tag.name);
    const Bytes before = image.working();
    // The selection: the whole grid, or a rectangle anywhere, even outside it.
    GridRect selection{0, 0, grid.colCount() - 1, grid.rowCount() - 1};
    // With the top bit set, bit fields of selectionByte give the rectangle, e.g. 0xB5 gives {3, 1,
    // 1, 2}; the fields can reach past the grid.
    if (selectionByte & 0x80)
        selection = {(selectionByte >> 4) & 7, (selectionByte >> 2) & 3, selectionByte & 3,
                     (selectionByte >> 1) & 7};
    const EditResult result =
        pasteText(image, def, tag, grid, selection, text, (tagByte & 0x80) != 0);
    const ByteRange range = tagRange(image.imageLength(), tag);
    const Bytes& after = image.working();
    if (after.size() != before.size())
        violated(kName, "a paste never changes the image's length");
    // A changed byte must lie inside the tag's range, and no byte may change when the paste is
    // refused.
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool inside = i >= range.first && i < range.first + range.count;
        if (after[i] != before[i] && (!inside || !result.refused.empty()))
            violated(kName, "a paste writes only its tag's bytes, and nothing when refused");
    }
    return 0;
}

} // namespace calvane::fuzz
