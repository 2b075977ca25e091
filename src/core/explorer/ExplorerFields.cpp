/*
 * Turns the explorer's text fields into values: the element kind from the type text, little-endian
 * elements read from the image, the start address, reals and clamped integers. fieldsForTag goes
 * the other way, filling fields from a tag definition. The searches and LOAD all read fields
 * through these functions.
 */
#include "explorer/ExplorerFields.h"

#include "graph/GraphData.h"
#include "util/Format.h"

#include <string>

namespace calvane::explorer {

// Any text holding a '2' anywhere is 2 bytes: "2 Unsigned Bytes" gives size 2, unsigned; "1 Signed
// Byte" gives size 1, signed.
ElementKind elementKind(std::string_view dataTypeText) {
    return {dataTypeText.find('2') != std::string_view::npos ? 2 : 1,
            dataTypeText.find("Unsigned") == std::string_view::npos};
}

std::int32_t readElement(ImageBytes image, std::size_t at, ElementKind kind) {
    if (kind.size == 2) {
        // Low byte first: bytes 34 12 give 0x1234, and when signed, FF FF gives -1 through the
        // int16_t cast.
        const auto word = static_cast<std::uint16_t>(image[at] | image[at + 1] << 8);
        return kind.isSigned ? std::int32_t{static_cast<std::int16_t>(word)} : std::int32_t{word};
    }
    return kind.isSigned ? std::int32_t{static_cast<std::int8_t>(image[at])}
                         : std::int32_t{image[at]};
}

std::uint32_t addressOf(const ExplorerFields& fields) {
    return scanHex32(fields.address);
}

double fieldReal(std::string_view text) {
    // Single precision would show a multiplier of 0.01 as 0.00999999977648258 in every cell,
    // so the fields are read as the graphs read values: C-style, in double precision.
    return graphReal(text);
}

int fieldInt(std::string_view text, int low, int high) {
    const long value = scanInt(text);
    // The clamp is done in long before narrowing, so "40000" with a high of 32767 gives 32767.
    return value < low ? low : value > high ? high : static_cast<int>(value);
}

ExplorerFields fieldsForTag(const TagDef& tag) {
    ExplorerFields fields;
    fields.address = strprintf("%06X", tag.addr);
    fields.rows = std::to_string(tag.rows);
    fields.cols = std::to_string(tag.cols);
    fields.xbp = std::to_string(tag.xbp);
    fields.ybp = std::to_string(tag.ybp);
    // Any XSIGN or YSIGN other than 1 picks the unsigned item.
    const bool xSigned = tag.xsign == 1;
    if (tag.size == 2)
        fields.data_type = xSigned ? kDataTypeItems[2] : kDataTypeItems[3];
    else
        fields.data_type = xSigned ? kDataTypeItems[0] : kDataTypeItems[1];
    fields.data_type2 = tag.ysign == 1 ? kDataType2Items[0] : kDataType2Items[1];
    return fields;
}

} // namespace calvane::explorer
