// The plain container read by definitions and the link list, with and without a required
// column count.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "defs/PlainContainer.h"
#include "defs/TagDef.h"

namespace calvane::fuzz {

int fuzzContainer(const std::uint8_t* data, std::size_t size) {
    constexpr std::string_view kName = "container";
    const std::span<const std::uint8_t> bytes(data, size);
    const auto any = decodeContainer(bytes, "fuzz");
    const auto definition = decodeContainer(bytes, "fuzz", kDefColumnCount, "definition file");
    const auto links = decodeContainer(bytes, "fuzz", 2, "link list");
    if (!any) {
        if (definition || links)
            violated(kName, "a container refused as such is accepted with a column count");
        if (any.message().empty())
            violated(kName, "a refusal says what is wrong");
        return 0;
    }
    if (definition.ok() != (any->colCount() == kDefColumnCount) ||
        links.ok() != (any->colCount() == 2))
        violated(kName, "a required column count is accepted exactly when it is the file's");
    if ((definition && !(*definition == *any)) || (links && !(*links == *any)))
        violated(kName, "the same container reads the same with a required column count");

    // Bytes after the last cell are ignored, so what is read writes back as a prefix of
    // the input, and that prefix reads back as the same grid.
    const Bytes written = encodeContainer(*any);
    if (written.size() > size || !sameBytes(written, bytes.first(written.size())))
        violated(kName, "a container read and written again gives the bytes read");
    const auto again = decodeContainer(written, "fuzz");
    if (!again || !(*again == *any))
        violated(kName, "a written container reads back as the grid written");
    return 0;
}

} // namespace calvane::fuzz
