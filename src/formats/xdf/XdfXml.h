#pragma once

#include "util/Status.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvane {

// An element of a parsed document: attributes and text in UTF-8, whatever the file's
// encoding was. Text is the element's own character data (not its children's).
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<XmlElement> children;

    const XmlElement* child(std::string_view childName) const;
    std::optional<std::string_view> attribute(std::string_view attributeName) const;
    // The text of the first child element so named, empty when there is none.
    std::string_view childText(std::string_view childName) const;
};

// Parses XML bytes with libxml2 in the encoding xdfParserEncoding chooses: no network, no
// external DTD, entities left unexpanded. Damaged XML is refused as "NAME line N: message".
Result<XmlElement> parseXmlDocument(std::span<const std::uint8_t> bytes,
                                    const std::string& fileName);

} // namespace calvane
