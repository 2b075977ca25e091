/*
 * Parses a definition file's bytes with libxml2 into a tree of XmlElement values that own their
 * strings, so no libxml2 memory is kept after the parse. parseXmlDocument picks the encoding,
 * routes parser errors to a FirstError for the length of the call, reads the document, and
 * converts the root element recursively. The lookup methods then search that tree by name.
 */
#include "XdfXml.h"

#include "XdfEncoding.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <memory>

namespace calvane {

// Linear search that returns the first child with that name; the pointer stays valid only while
// children is not changed.
const XmlElement* XmlElement::child(std::string_view childName) const {
    for (const XmlElement& c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

// Returns the first attribute of that name, as a view into this element's own storage.
std::optional<std::string_view> XmlElement::attribute(std::string_view attributeName) const {
    for (const auto& [key, value] : attributes)
        if (key == attributeName)
            return value;
    return std::nullopt;
}

std::string_view XmlElement::childText(std::string_view childName) const {
    const XmlElement* c = child(childName);
    return c ? std::string_view(c->text) : std::string_view();
}

namespace {

const char* text(const xmlChar* s) {
    return s ? reinterpret_cast<const char*>(s) : "";
}

// Copies one element and, recursively, its element children. Comments, processing instructions and
// entity reference nodes are left out. Every text or CDATA child is appended to text, including
// whitespace between child elements.
XmlElement convert(const xmlNode* node) {
    XmlElement element;
    element.name = text(node->name);
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        std::string value;
        // Attribute values are text nodes; entity references are never expanded.
        for (const xmlNode* v = a->children; v; v = v->next)
            if (v->type == XML_TEXT_NODE)
                value += text(v->content);
        element.attributes.emplace_back(text(a->name), std::move(value));
    }
    for (const xmlNode* c = node->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE)
            element.children.push_back(convert(c));
        else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
            element.text += text(c->content);
    }
    return element;
}

// Strips trailing newlines and spaces so the message can end a one-line report.
std::string trimmed(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

// The first error of a parse: later ones only follow from it ("Premature end of data" after
// a mismatched tag).
struct FirstError {
    bool seen = false;
    int line = 0;
    std::string message;
};

void keepFirstError(void* data, xmlErrorPtr error) {
    auto* first = static_cast<FirstError*>(data);
    // Warnings are ignored, and only the first error or fatal error is kept, with its line.
    if (first->seen || !error || error->level < XML_ERR_ERROR)
        return;
    first->seen = true;
    first->line = error->line;
    first->message = error->message ? trimmed(error->message) : std::string("not readable");
}

// Routes this thread's libxml2 errors to a FirstError while it lives.
class ErrorCapture {
public:
    explicit ErrorCapture(FirstError& first) { xmlSetStructuredErrorFunc(&first, keepFirstError); }
    // Clearing the handler here means first is never written after this object is gone.
    ~ErrorCapture() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
};

struct ContextFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

} // namespace

Result<XmlElement> parseXmlDocument(std::span<const std::uint8_t> bytes,
                                    const std::string& fileName) {
    // xmlCtxtReadMemory takes an int length, so larger inputs are refused before the cast.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return Status::failure(fileName + " is too large to be a definition");
    auto encoding = xdfParserEncoding(bytes, fileName);
    if (!encoding)
        return encoding.status();
    FirstError first;
    // Declared before the context and document, so it is destroyed after them, and first outlives
    // it; errors from the whole read land in first.
    const ErrorCapture capture(first);
    std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
    if (!context)
        return Status::failure(fileName + ": out of memory");
    // NONET: never fetch anything; no NOENT or DTDLOAD, so no entity is expanded and no
    // external file is read. Errors come to `first` instead of being printed.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // An empty encoding passes null, which leaves libxml2 to detect the encoding from the bytes
    // and the declaration.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlCtxtReadMemory(
        context.get(), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
        nullptr, encoding->empty() ? nullptr : encoding->c_str(), options));
    // A document that came back is still refused unless the context marks it well formed; the
    // first error supplies the reported line and message.
    if (!doc || !context->wellFormed) {
        if (!first.seen)
            return Status::failure(fileName + ": not readable as XML");
        return Status::failure(fileName + " line " + std::to_string(first.line) + ": " +
                               first.message);
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root)
        return Status::failure(fileName + ": the document has no element");
    return convert(root);
}

} // namespace calvane
