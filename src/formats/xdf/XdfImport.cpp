#include "XdfImport.h"

#include "XdfAddress.h"
#include "XdfEncoding.h"
#include "XdfEquation.h"
#include "XdfNames.h"
#include "XdfXml.h"

#include "image/BankLayout.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <charconv>
#include <map>
#include <optional>
#include <unordered_map>
#include <variant>

namespace calvane {

namespace {

// A cell holds at most 255 bytes; room is left for "_raw" and a "_NN" suffix.
constexpr std::size_t kMaxNameStem = 200;
constexpr std::size_t kMaxCell = 255;
constexpr std::uint32_t kFlagSigned = 0x01;
constexpr std::uint32_t kFlagLsbFirst = 0x02;
constexpr std::uint32_t kFlagColumnMajor = 0x04;
constexpr std::uint32_t kFlagFloat = 0x10000;
constexpr std::uint32_t kDefaultRegion = kFourBankLength;

// "0x1A" as hex, anything else as a decimal integer with an optional sign.
std::optional<std::int64_t> number(std::optional<std::string_view> text) {
    if (!text)
        return std::nullopt;
    std::string_view t = *text;
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    const bool negative = t.starts_with('-');
    if (negative)
        t.remove_prefix(1);
    int base = 10;
    if (t.starts_with("0x") || t.starts_with("0X")) {
        t.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value, base);
    if (t.empty() || error != std::errc() || end != t.data() + t.size() ||
        value > static_cast<std::uint64_t>(INT64_MAX))
        return std::nullopt;
    return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

std::string cellText(std::string_view utf8) {
    std::string text = utf8ToWindows1252(utf8);
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    if (text.size() > kMaxCell)
        text.resize(kMaxCell);
    return text;
}

std::string hexText(std::uint32_t value) {
    return strprintf("%04X", value);
}

struct Defaults {
    int bits = 8;
    bool isSigned = false;
    bool lsbFirst = true;
};

struct Header {
    XdfAddressMap addresses{0, false, kDefaultRegion};
    Defaults defaults;
    std::map<std::int64_t, std::string> categories;
};

Header readHeader(const XmlElement& root, std::vector<std::string>& notes) {
    Header header;
    const XmlElement* h = root.child("XDFHEADER");
    if (!h) {
        notes.push_back("no XDFHEADER: addresses are taken as image offsets");
        return header;
    }
    std::int64_t base = 0;
    bool subtract = false;
    if (const XmlElement* b = h->child("BASEOFFSET")) {
        base = number(b->attribute("offset")).value_or(0);
        subtract = number(b->attribute("subtract")).value_or(0) != 0;
    }
    std::uint32_t region = kDefaultRegion;
    const XmlElement* r = h->child("REGION");
    const auto size = r ? number(r->attribute("size")) : std::nullopt;
    if (size && *size > 0 && *size <= static_cast<std::int64_t>(kMaxLayoutFileLength))
        region = static_cast<std::uint32_t>(*size);
    else
        notes.push_back("no usable REGION size: addresses are taken as image offsets");
    header.addresses = XdfAddressMap(base, subtract, region);
    if (const std::string note = header.addresses.layoutNote(); !note.empty())
        notes.push_back(note);
    if (const XmlElement* d = h->child("DEFAULTS")) {
        header.defaults.bits = static_cast<int>(number(d->attribute("datasizeinbits")).value_or(8));
        header.defaults.isSigned = number(d->attribute("signed")).value_or(0) != 0;
        header.defaults.lsbFirst = number(d->attribute("lsbfirst")).value_or(1) != 0;
    }
    for (const XmlElement& c : h->children)
        if (c.name == "CATEGORY")
            if (const auto index = number(c.attribute("index")))
                header.categories[*index] = std::string(c.attribute("name").value_or(""));
    return header;
}

// The stored form of one axis or constant.
struct Embedded {
    std::optional<std::int64_t> address;
    int bytes = 1;
    bool isSigned = false;
    std::int64_t rowCount = 0; // 0 when not given
    std::int64_t colCount = 0;
    std::int64_t majorStrideBits = 0;
    std::int64_t minorStrideBits = 0;
    bool columnMajor = false;
};

// Why the element cannot be a definition cell, or the element.
std::variant<Embedded, std::string> readEmbedded(const XmlElement* e, const Defaults& defaults) {
    Embedded out;
    if (!e)
        return std::string("no EMBEDDEDDATA");
    out.address = number(e->attribute("mmedaddress"));
    const auto flags = number(e->attribute("mmedtypeflags"));
    const std::uint64_t f = flags ? static_cast<std::uint64_t>(*flags) : 0;
    const auto bits = number(e->attribute("mmedelementsizebits")).value_or(defaults.bits);
    if (f & kFlagFloat)
        return std::string("floating-point values; definitions hold 8- or 16-bit integers");
    if (bits != 8 && bits != 16)
        return "values " + std::to_string(bits) + " bits wide; definitions hold 8 or 16";
    const bool lsbFirst = flags ? (f & kFlagLsbFirst) != 0 : defaults.lsbFirst;
    if (bits == 16 && !lsbFirst)
        return std::string("16-bit values stored high byte first; definitions read low byte "
                           "first");
    out.bytes = static_cast<int>(bits / 8);
    out.isSigned = flags ? (f & kFlagSigned) != 0 : defaults.isSigned;
    out.columnMajor = (f & kFlagColumnMajor) != 0;
    out.rowCount = number(e->attribute("mmedrowcount")).value_or(0);
    out.colCount = number(e->attribute("mmedcolcount")).value_or(0);
    out.majorStrideBits = number(e->attribute("mmedmajorstridebits")).value_or(0);
    out.minorStrideBits = number(e->attribute("mmedminorstridebits")).value_or(0);
    return out;
}

const XmlElement* axis(const XmlElement& object, std::string_view id) {
    for (const XmlElement& c : object.children)
        if (c.name == "XDFAXIS" && c.attribute("id") == id)
            return &c;
    return nullptr;
}

std::string equationOf(const XmlElement* owner) {
    const XmlElement* math = owner ? owner->child("MATH") : nullptr;
    return math ? std::string(math->attribute("equation").value_or("X")) : std::string("X");
}

// One column group's scaling: linear, or raw with the equation kept for the report.
struct Scaling {
    LinearScale scale;
    bool raw = false;
};

Scaling scalingOf(const std::string& equation) {
    if (const auto scale = linearScale(equation))
        return {*scale, false};
    return {LinearScale{}, true};
}

using Row = TextGrid::Row;

struct Pending {
    Row cells;
    std::string title;
    std::string kind;
    std::string rawEquation;
    std::string category;
    std::string description;
    // Tables: the objects their x and y axes link to.
    std::optional<std::int64_t> xLink;
    std::optional<std::int64_t> yLink;
    // The image bytes the row covers: [start, start + length).
    std::uint32_t start = 0;
    std::uint64_t length = 0;
};

class Importer {
public:
    Importer(const XmlElement& root, XdfReport& report)
        : m_report(report), m_header(readHeader(root, report.notes)) {}

    void add(const XmlElement& object) {
        if (object.name == "XDFCONSTANT")
            collect(object, "constant", constant(object));
        else if (object.name == "XDFFUNCTION")
            collect(object, "function", function(object));
        else if (object.name == "XDFTABLE")
            collect(object, "table", table(object));
        else if (object.name != "XDFHEADER")
            ++m_otherKinds[object.name];
    }

    DefFile finish();

private:
    using Outcome = std::variant<Pending, std::string>;

    void collect(const XmlElement& object, const std::string& kind, Outcome outcome) {
        const std::string title(object.childText("title"));
        if (auto* reason = std::get_if<std::string>(&outcome)) {
            m_report.skipped.push_back({title, kind, *reason});
            return;
        }
        Pending p = std::get<Pending>(std::move(outcome));
        p.title = title;
        p.kind = kind;
        p.description = std::string(object.childText("description"));
        p.category = firstCategory(object);
        if (const auto id = number(object.attribute("uniqueid")))
            m_indexById[*id] = m_pending.size();
        m_pending.push_back(std::move(p));
    }

    std::string firstCategory(const XmlElement& object) const {
        // CATEGORYMEM numbers the header's categories from 1.
        for (const XmlElement& c : object.children)
            if (c.name == "CATEGORYMEM")
                if (const auto n = number(c.attribute("category"))) {
                    const auto it = m_header.categories.find(*n - 1);
                    if (it != m_header.categories.end())
                        return it->second;
                }
        return {};
    }

    // Places the bytes and fills ADDR, or says why not.
    std::optional<std::string> place(Pending& p, std::int64_t address, std::uint64_t extent) {
        const auto offset = m_header.addresses.imageOffset(address, extent);
        if (const auto* reason = std::get_if<std::string>(&offset))
            return *reason;
        p.start = std::get<std::uint32_t>(offset);
        p.length = extent;
        p.cells[colADDR] = hexText(p.start);
        return std::nullopt;
    }

    static Row emptyRow(std::string_view type) {
        Row cells(kDefColumnCount);
        cells[colTYPE] = std::string(type);
        cells[colXSIGN] = cells[colYSIGN] = "0";
        cells[colXBP] = cells[colYBP] = "0";
        cells[colXMULT] = cells[colYMULT] = "1";
        cells[colLEVEL] = "1";
        return cells;
    }

    static void setScaling(Row& cells, DefColumn bp, DefColumn mult, const Scaling& s) {
        cells[bp] = std::to_string(s.scale.bp);
        cells[mult] = multiplierText(s.scale.mult);
    }

    Outcome constant(const XmlElement& object) {
        auto e = readEmbedded(object.child("EMBEDDEDDATA"), m_header.defaults);
        if (auto* reason = std::get_if<std::string>(&e))
            return *reason;
        const Embedded& data = std::get<Embedded>(e);
        if (!data.address)
            return std::string("no address");
        Pending p;
        p.cells = emptyRow(kTypeScalar);
        if (auto reason = place(p, *data.address, static_cast<std::uint64_t>(data.bytes)))
            return *reason;
        p.cells[colSIZE] = std::to_string(data.bytes);
        p.cells[colXSIGN] = data.isSigned ? "1" : "0";
        p.cells[colROWS] = p.cells[colCOLS] = "1";
        p.cells[colROW_UNITS] = cellText(object.childText("units"));
        const std::string equation = equationOf(&object);
        const Scaling s = scalingOf(equation);
        setScaling(p.cells, colXBP, colXMULT, s);
        if (s.raw)
            p.rawEquation = equation;
        return p;
    }

    // The points of a function axis: its indexcount. The embedded data's own count is not
    // kept up to date when a function is resized (6 where 5 points are stored happens), so
    // it only stands in when there is no indexcount, and a disagreement is noted.
    std::int64_t pointsOf(const XmlElement& a, const Embedded& data, std::string_view which,
                          const std::string& title) {
        const bool byColumns = data.colCount > 0;
        const std::int64_t embedded = byColumns ? data.colCount : data.rowCount;
        const auto index = number(a.childText("indexcount"));
        if (!index)
            return embedded;
        if (embedded > 0 && embedded != *index)
            m_report.notes.push_back(
                strprintf("%s: the %s axis has indexcount %lld but %s %lld; %lld points imported",
                          title.c_str(), std::string(which).c_str(), static_cast<long long>(*index),
                          byColumns ? "mmedcolcount" : "mmedrowcount",
                          static_cast<long long>(embedded), static_cast<long long>(*index)));
        return *index;
    }
    // Elements of a one-dimensional axis and the distance between them in bits (0: packed).
    static std::int64_t strideBits(const Embedded& data) {
        // The sign of a stride only orders the other program's display; the values run
        // upward from the address either way.
        const std::int64_t s =
            data.majorStrideBits != 0 ? data.majorStrideBits : data.minorStrideBits;
        return s < 0 ? -s : s;
    }

    Outcome function(const XmlElement& object) {
        const XmlElement* xa = axis(object, "x");
        const XmlElement* ya = axis(object, "y");
        if (!xa || !ya)
            return std::string("no x or no y axis");
        auto xe = readEmbedded(xa->child("EMBEDDEDDATA"), m_header.defaults);
        if (auto* reason = std::get_if<std::string>(&xe))
            return "x: " + *reason;
        auto ye = readEmbedded(ya->child("EMBEDDEDDATA"), m_header.defaults);
        if (auto* reason = std::get_if<std::string>(&ye))
            return "y: " + *reason;
        const Embedded& x = std::get<Embedded>(xe);
        const Embedded& y = std::get<Embedded>(ye);
        if (!x.address || !y.address)
            return std::string("no address");
        if (x.bytes != y.bytes)
            return std::string("x and y differ in size; a definition row has one SIZE");
        const std::string title(object.childText("title"));
        const std::int64_t count = pointsOf(*xa, x, "x", title);
        const std::int64_t yCount = pointsOf(*ya, y, "y", title);
        if (count > static_cast<std::int64_t>(kFourBankLength))
            return std::to_string(count) + " points do not fit any image";
        if (count < 1 || yCount != count)
            return "x has " + std::to_string(count) + " points and y " + std::to_string(yCount);
        const std::int64_t pairBits = 16 * x.bytes;
        const bool interleaved =
            *y.address == *x.address + x.bytes &&
            (count == 1 || (strideBits(x) == pairBits && strideBits(y) == pairBits));
        if (!interleaved)
            return strprintf("x (0x%llX) and y (0x%llX) are not stored as x,y pairs %lld bits "
                             "apart, the only function layout a definition row holds",
                             static_cast<unsigned long long>(*x.address),
                             static_cast<unsigned long long>(*y.address),
                             static_cast<long long>(pairBits));
        Pending p;
        p.cells = emptyRow(kTypeFunction);
        if (auto reason =
                place(p, *x.address,
                      static_cast<std::uint64_t>(count) * 2u * static_cast<std::uint64_t>(x.bytes)))
            return *reason;
        p.cells[colSIZE] = std::to_string(x.bytes);
        p.cells[colXSIGN] = x.isSigned ? "1" : "0";
        p.cells[colYSIGN] = y.isSigned ? "1" : "0";
        p.cells[colROWS] = std::to_string(count);
        p.cells[colCOLS] = "2";
        p.cells[colROW_NAME] = p.cells[colROW_UNITS] = cellText(xa->childText("units"));
        p.cells[colCOL_NAME] = p.cells[colCOL_UNITS] = cellText(ya->childText("units"));
        const std::string xEquation = equationOf(xa);
        const std::string yEquation = equationOf(ya);
        const Scaling xs = scalingOf(xEquation);
        const Scaling ys = scalingOf(yEquation);
        setScaling(p.cells, colXBP, colXMULT, xs);
        setScaling(p.cells, colYBP, colYMULT, ys);
        if (xs.raw || ys.raw)
            p.rawEquation = "x: " + xEquation + ", y: " + yEquation;
        return p;
    }

    // The object a table axis links to, or a note about the labels it has instead.
    std::optional<std::int64_t> axisLink(const XmlElement* a, std::string_view which,
                                         const std::string& title) {
        if (!a)
            return std::nullopt;
        const XmlElement* info = a->child("embedinfo");
        const std::int64_t type = info ? number(info->attribute("type")).value_or(0) : 0;
        if (type == 2) {
            if (const auto link = number(info->attribute("linkobjid")))
                return link;
            m_report.notes.push_back(title + ": the " + std::string(which) +
                                     " axis is marked as linked but names no object; no label");
            return std::nullopt;
        }
        int labels = 0;
        for (const XmlElement& c : a->children)
            labels += c.name == "LABEL" ? 1 : 0;
        if (labels > 0 || type != 0)
            m_report.notes.push_back(
                title + ": the " + std::string(which) + " axis labels" +
                (labels > 0 ? " (" + std::to_string(labels) + " fixed)" : std::string()) +
                (type != 0 ? " (embedinfo type " + std::to_string(type) + ")" : std::string()) +
                " are not imported; a definition labels a table only from a linked function");
        return std::nullopt;
    }

    // A table's rows (y) or columns (x): the values' own count (mmedrowcount, mmedcolcount)
    // describes the bytes, so it decides; the axis indexcount stands in when it is absent,
    // and a disagreement is noted.
    std::int64_t tableCount(std::int64_t stored, const XmlElement* a, std::string_view which,
                            const std::string& title) {
        const auto index = a ? number(a->childText("indexcount")) : std::nullopt;
        if (stored <= 0)
            return index.value_or(1);
        if (index && *index != stored)
            m_report.notes.push_back(strprintf(
                "%s: the %s axis has indexcount %lld but the values %s %lld; %lld imported",
                title.c_str(), std::string(which).c_str(), static_cast<long long>(*index),
                which == "x" ? "mmedcolcount" : "mmedrowcount", static_cast<long long>(stored),
                static_cast<long long>(stored)));
        return stored;
    }

    Outcome table(const XmlElement& object) {
        const XmlElement* za = axis(object, "z");
        if (!za)
            return std::string("no z axis");
        auto ze = readEmbedded(za->child("EMBEDDEDDATA"), m_header.defaults);
        if (auto* reason = std::get_if<std::string>(&ze))
            return *reason;
        const Embedded& z = std::get<Embedded>(ze);
        if (!z.address)
            return std::string("no address");
        const XmlElement* xa = axis(object, "x");
        const XmlElement* ya = axis(object, "y");
        const std::string title(object.childText("title"));
        const std::int64_t rows = tableCount(z.rowCount, ya, "y", title);
        const std::int64_t cols = tableCount(z.colCount, xa, "x", title);
        if (rows < 1 || cols < 1)
            return strprintf("%lld rows by %lld columns", static_cast<long long>(rows),
                             static_cast<long long>(cols));
        if (z.columnMajor && rows > 1 && cols > 1)
            return std::string("stored column by column; a definition reads tables row by row");
        const std::int64_t bits = 8 * z.bytes;
        const auto minor = z.minorStrideBits < 0 ? -z.minorStrideBits : z.minorStrideBits;
        const auto major = z.majorStrideBits < 0 ? -z.majorStrideBits : z.majorStrideBits;
        if ((minor != 0 && minor != bits) || (major != 0 && major != bits * cols))
            return strprintf("strides of %lld (rows) and %lld (columns) bits, which a "
                             "definition cannot express (it packs the values row by row)",
                             static_cast<long long>(z.majorStrideBits),
                             static_cast<long long>(z.minorStrideBits));
        Pending p;
        p.cells = emptyRow(kTypeTable);
        if (rows > static_cast<std::int64_t>(kFourBankLength) ||
            cols > static_cast<std::int64_t>(kFourBankLength))
            return strprintf("%lld rows by %lld columns do not fit any image",
                             static_cast<long long>(rows), static_cast<long long>(cols));
        if (auto reason = place(p, *z.address, static_cast<std::uint64_t>(rows * cols * z.bytes)))
            return *reason;
        p.cells[colSIZE] = std::to_string(z.bytes);
        p.cells[colXSIGN] = z.isSigned ? "1" : "0";
        p.cells[colROWS] = std::to_string(rows);
        p.cells[colCOLS] = std::to_string(cols);
        // Chart titles: columns along the bottom (COL_NAME), rows in depth (ROW_NAME), values
        // up the side (ROW_UNITS).
        if (xa)
            p.cells[colCOL_NAME] = cellText(xa->childText("units"));
        if (ya)
            p.cells[colROW_NAME] = cellText(ya->childText("units"));
        p.cells[colROW_UNITS] = cellText(za->childText("units"));
        const std::string equation = equationOf(za);
        const Scaling s = scalingOf(equation);
        setScaling(p.cells, colXBP, colXMULT, s);
        if (s.raw)
            p.rawEquation = equation;
        p.xLink = axisLink(xa, "x", title);
        p.yLink = axisLink(ya, "y", title);
        return p;
    }

    // A label shows a function's x values; a link to anything else gives no label.
    std::string labelOf(std::size_t tableIndex, std::optional<std::int64_t> link,
                        std::string_view which) {
        if (!link)
            return {};
        const Pending& table = m_pending[tableIndex];
        const auto it = m_indexById.find(*link);
        std::string target;
        if (it == m_indexById.end())
            target = strprintf("object 0x%llX, which was not imported",
                               static_cast<unsigned long long>(*link));
        else if (it->second == tableIndex)
            target = "the table itself, not a function";
        else if (const Pending& linked = m_pending[it->second]; linked.kind != "function")
            target = linked.kind + " \"" + linked.title + "\", not a function";
        else
            return linked.cells[colADDR];
        m_report.notes.push_back(table.title + ": the " + std::string(which) + " axis links to " +
                                 target + "; no label");
        return {};
    }

    std::string nameOf(const Pending& p) {
        std::string stem = normalisedName(p.title);
        if (stem.empty())
            stem = p.kind;
        const std::string prefix = categoryPrefix(p.category);
        if (!stem.starts_with(prefix))
            stem = prefix + stem;
        if (stem.size() > kMaxNameStem)
            stem.resize(kMaxNameStem);
        // The corrections a load would make, made now, so the saved names load unchanged.
        stem = correctTagName(stem).first;
        if (!p.rawEquation.empty())
            stem += "_raw";
        return m_names.claim(stem);
    }

    // Every extent is the one the XDF declares, so every overlap is the XDF's own: kept, and
    // listed so that nobody types into one row unaware that it changes another.
    void listOverlaps() {
        std::vector<XdfExtent> extents;
        extents.reserve(m_pending.size());
        for (const Pending& p : m_pending)
            extents.push_back({p.cells[colNAME], p.start, p.length});
        XdfOverlaps found = findOverlaps(extents, kMaxListedOverlaps);
        m_report.overlaps = std::move(found.pairs);
        if (found.truncated)
            m_report.notes.push_back("more than " + std::to_string(kMaxListedOverlaps) +
                                     " pairs of rows share image bytes; the first " +
                                     std::to_string(kMaxListedOverlaps) + " are listed");
    }

    XdfReport& m_report;
    Header m_header;
    std::vector<Pending> m_pending;
    std::unordered_map<std::int64_t, std::size_t> m_indexById;
    std::map<std::string, int> m_otherKinds;
    UniqueNames m_names;
};

DefFile Importer::finish() {
    DefFile def;
    def.cells().resize(1, kDefColumnCount);
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        Pending& p = m_pending[i];
        if (p.cells[colTYPE] == kTypeTable) {
            p.cells[colROW_LABEL] = labelOf(i, p.xLink, "x");
            p.cells[colCOL_LABEL] = labelOf(i, p.yLink, "y");
        }
        p.cells[colNAME] = nameOf(p);
        if (p.kind == "constant")
            ++m_report.constants;
        else if (p.kind == "function")
            ++m_report.functions;
        else
            ++m_report.tables;
        if (!p.rawEquation.empty())
            m_report.raw.push_back({p.cells[colNAME], p.rawEquation});
        m_report.rows.push_back({p.cells[colNAME], p.category, p.description});
        def.cells().appendRow(p.cells);
    }
    listOverlaps();
    for (const auto& [kind, count] : m_otherKinds)
        m_report.notes.push_back(std::to_string(count) + " " + kind +
                                 (count == 1 ? " element is" : " elements are") + " not imported");
    def.rebuildIndexes();
    return def;
}

} // namespace

Result<XdfImport> importXdf(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    if (bytes.size() > kMaxXdfBytes)
        return Status::failure(fileName + " is larger than " + std::to_string(kMaxXdfBytes >> 20) +
                               " MB; no XDF definition is that large");
    auto root = parseXmlDocument(bytes, fileName);
    if (!root)
        return root.status();
    if (root->name != "XDFFORMAT")
        return Status::failure(fileName + " is not an XDF definition (its root element is " +
                               root->name + ", not XDFFORMAT)");
    XdfImport result;
    Importer importer(*root, result.report);
    for (const XmlElement& object : root->children)
        importer.add(object);
    result.definition = importer.finish();
    return result;
}

Result<XdfImport> importXdfFile(const std::filesystem::path& path) {
    if (const Status regular = checkRegularFile(path); !regular)
        return regular;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > kMaxXdfBytes)
        return Status::failure(path.filename().string() + " is larger than " +
                               std::to_string(kMaxXdfBytes >> 20) +
                               " MB; no XDF definition is that large");
    auto bytes = readFileBytes(path);
    if (!bytes)
        return bytes.status();
    return importXdf(*bytes, path.filename().string());
}

} // namespace calvane
